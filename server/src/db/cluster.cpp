// initdb / pg_ctl driving, including the drop to an unprivileged user when run as root.
#include "db/cluster.hpp"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace orvanta::db {
namespace fs = std::filesystem;

namespace {

// The system account that owns the cluster when the service runs as root; start() creates it if
// absent, while stop() only looks it up.
constexpr const char* k_pg_user = "orvanta-pg";

struct RunAs {
    uid_t uid;
    gid_t gid;
};

/// Runs argv[0] with arguments, as `as` when given, and waits; returns the exit status.
/// stdout/stderr go to `log_path` (appended) so the service's own output stays readable.
int run(const std::vector<std::string>& argv, std::optional<RunAs> as,
        const std::string& log_path) {
    // The child redirects its output, drops privileges if asked and execs; execv does not search
    // PATH, so argv[0] must be a path to the program, not a bare name.
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Opened before privileges are dropped, so the child can still append to a log that only
        // root may write.
        int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        if (as) {
            // setgroups and setgid must come before setuid, since an unprivileged uid may no
            // longer change groups; a failed drop exits 126, a failed execv 127, and the parent
            // sees both as exit statuses.
            if (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0)
                _exit(126);
        }
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // Retried only when a signal interrupted the wait; a child killed by a signal reports -1, like
    // a failed fork.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string find_bindir() {
    if (const char* env = std::getenv("ORVANTA_PG_BINDIR")) return env;
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "initdb")) found.push_back((e.path() / "bin").string());
    // Shorter paths sort first, so the last one is the folder with the largest number: .../9/bin
    // sorts before .../14/bin and 14 is chosen, where plain string order would pick 9.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found.empty() ? std::string() : found.back();
}

std::optional<RunAs> ensure_pg_user(std::string& error) {
    // Returns nullopt both when not root (no switch needed) and on failure; only `error` tells the
    // two apart, which is why start() checks it rather than the result.
    if (::geteuid() != 0) return std::nullopt;
    passwd* pw = ::getpwnam(k_pg_user);
    if (!pw) {
        spdlog::info("creating system user {} to own the managed PostgreSQL cluster", k_pg_user);
        int rc = run({"/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                      "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin", k_pg_user},
                     std::nullopt, "/dev/null");
        // Looked up again after useradd; both its exit status and this lookup must succeed.
        pw = ::getpwnam(k_pg_user);
        if (rc != 0 || !pw) {
            error = "cannot create the system user orvanta-pg (useradd failed)";
            return std::nullopt;
        }
    }
    return RunAs{pw->pw_uid, pw->pw_gid};
}

/// True when every ancestor of `dir` lets others search it (the cluster user is "others").
bool traversable_by_others(const fs::path& dir) {
    // Walks from the absolute path up to the root, e.g. /root/app/data fails when /root is 0700
    // because others lack the search bit there; a component that cannot be stat'ed also fails.
    for (fs::path p = fs::absolute(dir);; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) return true;
    }
}

void chown_tree(const fs::path& p, const RunAs& as) {
    ::lchown(p.c_str(), as.uid, as.gid);
    std::error_code ec;
    if (fs::is_directory(p, ec) && !fs::is_symlink(p, ec))
        for (const auto& e : fs::recursive_directory_iterator(p, ec))
            ::lchown(e.path().c_str(), as.uid, as.gid);
}

}  // namespace

Expected<std::string, std::string> ManagedCluster::start() {
    m_bindir = find_bindir();
    if (m_bindir.empty())
        return unexpected(std::string("PostgreSQL server binaries not found (install postgresql)"));
    std::string error;
    auto as = ensure_pg_user(error);
    if (!error.empty()) return unexpected(error);

    fs::path data = fs::absolute(m_data_dir);
    fs::path root = data;
    if (as) {
        // The data folder itself stays private to root (its secrets); the cluster user only
        // needs to pass through it. If an ancestor (e.g. /root) is closed to other users, the
        // cluster lives under /var/lib instead, in a folder named after the data folder.
        ::chmod(data.c_str(), 0711);
        if (!traversable_by_others(data)) {
            // Each data path gets its own folder, named by hashing the absolute path string; the
            // parents are made search-only 0711 so the cluster user can pass through them.
            root = fs::path("/var/lib/orvanta-server/clusters") /
                   std::to_string(std::hash<std::string>{}(data.string()));
            fs::create_directories(root);
            ::chmod("/var/lib/orvanta-server", 0711);
            ::chmod("/var/lib/orvanta-server/clusters", 0711);
            ::chmod(root.c_str(), 0711);
            spdlog::info("cluster folder: {} ({} is not reachable by {})", root.string(),
                         data.string(), k_pg_user);
        }
    }
    m_cluster_root = root.string();
    fs::path pg = root / "pg", run_dir = root / "pg-run", log = root / "pg.log";
    // A run folder path longer than 84 characters is refused, e.g. 90 + 16 = 106 exceeds 100.
    if ((run_dir.string().size() + 16) > 100)
        return unexpected("socket folder path too long for a Unix socket: " + run_dir.string());
    std::error_code ec;
    fs::create_directories(run_dir, ec);
    ::chmod(run_dir.c_str(), 0700);
    if (as) {
        chown_tree(run_dir, *as);
        // Created and handed to the cluster user here because pg_ctl -l later opens this log as
        // that user.
        std::ofstream(log, std::ios::app).close();
        ::chown(log.c_str(), as->uid, as->gid);
        ::chmod(log.c_str(), 0600);
    }

    // PG_VERSION marks an initialised cluster, so initdb runs only once, and the include line
    // below is appended only then and never repeated.
    if (!fs::exists(pg / "PG_VERSION")) {
        fs::create_directories(pg, ec);
        ::chmod(pg.c_str(), 0700);
        if (as) chown_tree(pg, *as);
        spdlog::info("initialising PostgreSQL cluster in {}", pg.string());
        // Local socket connections are trusted: the socket folder is mode 0700, so only the
        // cluster's owner (and root) can reach it. TCP is switched off entirely below.
        int rc = run(
            {m_bindir + "/initdb", "-D", pg.string(), "-U", "postgres", "-E", "UTF8",
             "--locale=C.UTF-8", "--auth-local=trust", "--auth-host=reject", "--no-instructions"},
            as, log.string());
        if (rc != 0) return unexpected("initdb failed (see " + log.string() + ")");
        std::ofstream conf(pg / "postgresql.conf", std::ios::app);
        conf << "\ninclude_if_exists = 'orvanta.conf'\n";
    }
    {
        // Truncated and rewritten on every start, so a moved socket folder takes effect;
        // postgresql.conf picks it up through the include line.
        std::ofstream conf(pg / "orvanta.conf", std::ios::trunc);
        conf << "# Written by orvanta-server at each start.\n"
             << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << run_dir.string() << "'\n"
             << "unix_socket_permissions = 0700\n"
             << "max_connections = 100\n"
             << "shared_buffers = 128MB\n";
    }
    // Both files were written by root in this process; the server, running as the cluster user,
    // must be able to read them.
    if (as) {
        ::chown((pg / "orvanta.conf").c_str(), as->uid, as->gid);
        ::chown((pg / "postgresql.conf").c_str(), as->uid, as->gid);
    }

    // Exit status 0 means a server already runs on this data folder; it is reused rather than
    // started a second time.
    int status = run({m_bindir + "/pg_ctl", "-D", pg.string(), "status"}, as, "/dev/null");
    if (status == 0) {
        spdlog::warn("PostgreSQL in {} is already running; reusing it", pg.string());
    } else {
        int rc = run({m_bindir + "/pg_ctl", "-D", pg.string(), "-l", log.string(), "-w", "-t", "60",
                      "start"},
                     as, log.string());
        if (rc != 0) return unexpected("pg_ctl start failed (see " + log.string() + ")");
    }
    m_started = true;
    // Naming the socket folder as host makes libpq connect over the Unix socket, where the trust
    // rule set at initdb admits user postgres.
    return "host=" + run_dir.string() + " user=postgres dbname=postgres";
}

void ManagedCluster::stop() {
    // Cleared first, so the destructor's call after an explicit stop() does nothing.
    if (!m_started) return;
    m_started = false;
    std::optional<RunAs> as;
    // The cluster user is only looked up here, not created; when not root, pg_ctl runs as this
    // process.
    if (::geteuid() == 0)
        if (passwd* pw = ::getpwnam(k_pg_user)) as = RunAs{pw->pw_uid, pw->pw_gid};
    fs::path pg = fs::path(m_cluster_root) / "pg";
    spdlog::info("stopping PostgreSQL");
    run({m_bindir + "/pg_ctl", "-D", pg.string(), "-m", "fast", "-w", "-t", "60", "stop"}, as,
        (fs::path(m_cluster_root) / "pg.log").string());
}

}  // namespace orvanta::db
