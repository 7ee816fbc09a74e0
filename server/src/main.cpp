// orvanta-server entry: parses the settings, prints keys (`keys`), or serves: secrets, the
// managed PostgreSQL (or --database-url), migrations, catalogue (reloaded on notice), then HTTP
// until SIGTERM/SIGINT, after which the listener stops and the managed cluster is shut down.
#include <sodium.h>
#include <spdlog/spdlog.h>

#include <boost/asio.hpp>
#include <boost/json.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "ai/providers/settings.hpp"
#include "api/service.hpp"
#include "app/logging.hpp"
#include "app/router.hpp"
#include "auth/mailer.hpp"
#include "auth/service.hpp"
#include "config/options.hpp"
#include "config/secrets.hpp"
#include "db/catalog.hpp"
#include "db/catalog_reload.hpp"
#include "db/cluster.hpp"
#include "db/migrations.hpp"
#include "db/pool.hpp"
#include "http/listener.hpp"
#include "realtime/hub.hpp"
#include "storage/service.hpp"
#include "web/static_site.hpp"

using namespace orvanta;

namespace {

// Prints the public URL and both API keys as one JSON line, then returns 0.
int print_keys(const config::Options& o, const config::Secrets& s) {
    boost::json::object out{
        {"url", o.public_url}, {"anon_key", s.anon_key}, {"service_role_key", s.service_role_key}};
    std::cout << boost::json::serialize(out) << std::endl;
    return 0;
}

// Startup runs in order: database ready and migrated, pool and catalogue, services, then the
// listener. Any startup failure returns 1. Returns 0 after a signal-driven shutdown.
int serve(const config::Options& o, const config::Secrets& secrets) {
    std::unique_ptr<db::ManagedCluster> cluster;
    std::string conninfo = o.database_url;
    // An empty database URL starts the managed cluster under data_dir, and its connection string
    // is used for everything below.
    if (conninfo.empty()) {
        cluster = std::make_unique<db::ManagedCluster>(o.data_dir);
        auto started = cluster->start();
        if (!started) {
            spdlog::critical("{}", started.error());
            return 1;
        }
        conninfo = *started;
    }
    {
        // This connection exists only for the migrations and is closed at the end of the block,
        // before the pool opens.
        auto conn = db::connect(conninfo);
        if (!conn) {
            spdlog::critical("cannot connect to PostgreSQL: {}", conn.error().message);
            return 1;
        }
        auto applied = db::migrate(**conn);
        if (!applied) {
            spdlog::critical("migration failed: {}", applied.error());
            return 1;
        }
        // Nothing is logged when no migration was pending.
        if (*applied) spdlog::info("{} migration(s) applied", *applied);
    }
    // Quick handlers wait on the database from their loop, so there are more loops than cores
    // to keep the cores busy meanwhile; each thread (loop or blocking) may hold one connection.
    const std::size_t threads = o.threads > 0
                                    ? static_cast<std::size_t>(o.threads)
                                    : std::max(4u, std::thread::hardware_concurrency() * 2);
    // Without a threads option, the count is twice the reported cores, at least 4. Eight cores
    // give 16 threads, and zero reported cores give 4. The pool gets threads * 2 connections, 32
    // for 16 threads.
    http::IoLoops loops(threads, threads);
    db::Pool pool(conninfo, threads * 2);
    std::unique_ptr<db::CatalogStore> catalogs;
    {
        // The lease is scoped to this block, so its connection returns to the pool before serving
        // begins.
        auto lease = pool.acquire();
        if (!lease) {
            spdlog::critical("cannot connect to PostgreSQL: {}", lease.error().message);
            return 1;
        }
        auto cache = db::load_schema_cache(**lease, o.db_schemas);
        if (!cache) {
            spdlog::critical("cannot read the catalogue: {}", cache.error().message);
            return 1;
        }
        for (const auto& [name, cat] : cache->schemas)
            spdlog::info("catalogue: {} relations, {} functions in schema {}", cat.relations.size(),
                         cat.functions.size(), name);
        // `catalogs` must outlive the reloader that is given it next. The reloader is stopped
        // before serve returns.
        catalogs = std::make_unique<db::CatalogStore>(std::move(*cache));
    }
    db::CatalogReloader reloader(conninfo, o.db_schemas, *catalogs);
    reloader.start();
    // `site` stays null without a web root, and the context receives that null pointer.
    std::unique_ptr<web::StaticSite> site;
    if (!o.web_root.empty()) {
        site = std::make_unique<web::StaticSite>(o.web_root);
        spdlog::info("serving {} files from {}", site->size(), o.web_root);
    }
    // Mail files go under data_dir/mail.
    auth::Mailer mailer(o.smtp, o.data_dir + "/mail");
    auth::AuthService auth_service(pool, o, secrets, mailer);
    api::ApiService api_service(pool, secrets,
                                ai::providers::settings_from_environment(
                                    [](const char* n) -> const char* { return std::getenv(n); }));
    storage::StorageContext file_store{pool, secrets.jwt_secret, secrets.encryption_key,
                                       std::filesystem::path(o.data_dir) / "storage"};
    // The context and services refer to these locals, which stay alive until serve returns, after
    // the loops have stopped.
    app::AppContext ctx{o,           secrets,    pool,      *catalogs, auth_service,
                        api_service, file_store, site.get()};

    realtime::Hub realtime_hub(pool, *catalogs, secrets, loops.queries());
    try {
        // make_address parses only numeric addresses, so "localhost" is turned into the IPv4
        // loopback. Any other name, or any exception from start_listener, ends startup with 1.
        auto address = boost::asio::ip::make_address(o.listen_host == "localhost" ? "127.0.0.1"
                                                                                  : o.listen_host);
        http::start_listener(
            loops, {address, o.listen_port},
            [&ctx](const http::Request& r) { return app::handle_request(r, ctx); },
            app::server_settings(ctx), realtime_hub.upgrade_hook());
    } catch (const std::exception& e) {
        spdlog::critical("cannot listen on {}:{}: {}", o.listen_host, o.listen_port, e.what());
        return 1;
    }
    // The signal handler runs on the first loop and stops all loops, which makes run() return.
    boost::asio::signal_set signals(loops.first(), SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int sig) {
        spdlog::info("signal {} received, shutting down", sig);
        loops.stop();
    });
    spdlog::info("orvanta-server listening on {} (public URL {})",
                 o.listen_host + ":" + std::to_string(o.listen_port), o.public_url);
    // Blocks until the loops are stopped.
    loops.run();
    // On shutdown, the hub and reloader stop first, then the pool's connections are closed, and
    // the managed cluster, if any, stops last.
    realtime_hub.stop();
    reloader.stop();
    pool.close_all();
    if (cluster) cluster->stop();
    spdlog::info("stopped");
    return 0;
}

}  // namespace

// Exits with 2 on bad arguments and 1 when the secrets cannot be loaded.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options =
        config::parse_options(args, [](const char* n) -> const char* { return std::getenv(n); });
    if (!options) {
        // The error "help" stands for a help request: usage goes to stdout and the exit code is 0.
        if (options.error() == "help") {
            std::cout << config::usage();
            return 0;
        }
        std::cerr << "orvanta-server: " << options.error() << "\n" << config::usage();
        return 2;
    }
    // Mail files and secrets are private to the service's user.
    ::umask(077);
    auto secrets = config::load_or_create_secrets(options->data_dir);
    if (!secrets) {
        std::cerr << "orvanta-server: " << secrets.error() << "\n";
        return 1;
    }
    // The keys command prints and exits before logging is configured. It may create the secrets on
    // its first run.
    if (options->command == "keys") return print_keys(*options, *secrets);
    app::configure_logging();
    return serve(*options, *secrets);
}
