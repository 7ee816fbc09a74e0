// Creation and loading of DATA/secrets.json.
#include "config/secrets.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "auth/jwt.hpp"

namespace orvanta::config {
namespace json = boost::json;
namespace fs = std::filesystem;

// Fills n bytes from libsodium's random generator, which needs sodium_init to have run first, as
// load_or_create_secrets does.
static std::string random_bytes(std::size_t n) {
    std::string out(n, '\0');
    randombytes_buf(out.data(), n);
    return out;
}

// sodium_bin2hex writes two digits per byte plus a terminating NUL, hence the extra byte that is
// dropped afterwards: 32 bytes give 64 digits.
static std::string to_hex(std::string_view bytes) {
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    out.pop_back();
    return out;
}

// Signs a token for the role with the JWT secret. It expires 10 × 365 days, that is 315,360,000
// seconds, after iat.
static std::string api_key(const std::string& role, const std::string& secret, std::int64_t iat) {
    json::object claims{
        {"iss", "orvanta"}, {"role", role}, {"iat", iat}, {"exp", iat + 10LL * 365 * 24 * 3600}};
    return auth::sign_jwt(claims, secret);
}

Expected<Secrets, std::string> load_or_create_secrets(const std::string& data_dir) {
    if (sodium_init() < 0) return unexpected(std::string("libsodium failed to initialise"));
    std::error_code ec;
    // Permissions are tightened only on a folder this call creates; an existing folder keeps its
    // mode.
    if (!fs::exists(data_dir)) {
        fs::create_directories(data_dir, ec);
        if (ec) return unexpected("cannot create " + data_dir + ": " + ec.message());
        ::chmod(data_dir.c_str(), 0700);
    }
    fs::path file = fs::path(data_dir) / "secrets.json";
    // Existing secrets are never regenerated, so keys handed out earlier stay valid for as long as
    // the file remains.
    if (!fs::exists(file)) {
        auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        // Both API keys are signed with these raw bytes, and the file stores the same bytes
        // base64url-encoded.
        std::string secret = random_bytes(64);
        json::object doc{{"jwt_secret", auth::base64url_encode(secret)},
                         {"encryption_key", to_hex(random_bytes(32))},
                         {"anon_key", api_key("anon", secret, now)},
                         {"service_role_key", api_key("service_role", secret, now)}};
        std::string text = json::serialize(doc) + "\n";
        // Written to a private temporary name, then renamed, so a crash never leaves half a file
        // and the secret is never readable by others even for a moment.
        fs::path tmp = file;
        tmp += ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return unexpected("cannot write " + tmp.string());
        // A short write counts as failure. fsync runs before the rename so the contents reach the
        // disk before the final name points at them.
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
        if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0)
            return unexpected("cannot write " + file.string());
    }
    std::ifstream in(file);
    std::stringstream buf;
    buf << in.rdbuf();
    // The error_code overload reports bad JSON through ec instead of throwing.
    json::value v = json::parse(buf.str(), ec);
    if (ec || !v.is_object()) return unexpected(file.string() + " is not valid JSON");
    auto& o = v.as_object();
    Secrets s;
    // at() throws for a missing key and value_to throws for a value that is not a string; both
    // lead to the same message.
    try {
        std::string encoded = json::value_to<std::string>(o.at("jwt_secret"));
        // The decoded secret must be at least 32 bytes long.
        if (!auth::base64url_decode(encoded, s.jwt_secret) || s.jwt_secret.size() < 32)
            return unexpected(file.string() + ": bad jwt_secret");
        s.encryption_key = json::value_to<std::string>(o.at("encryption_key"));
        s.anon_key = json::value_to<std::string>(o.at("anon_key"));
        s.service_role_key = json::value_to<std::string>(o.at("service_role_key"));
    } catch (const std::exception&) {
        return unexpected(file.string() + " misses a field");
    }
    return s;
}

}  // namespace orvanta::config
