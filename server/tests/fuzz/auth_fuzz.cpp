// Fuzz entry for the auth endpoints' inputs: any bytes as an endpoint's query string and body
// must be read into a request that keeps the endpoint's rules (a valid address, a password of
// allowed length, a known grant) or give a clean 4xx; never a crash. The first line of the
// input names the endpoint and carries the query ("token?grant_type=password"), the rest is
// the body. Every redirect_to met is put through the allow-list, whose answer must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "auth/redirects.hpp"
#include "auth/requests.hpp"

using namespace orvanta;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void check_error(const auth::AuthError& e) { require(e.status >= 400 && e.status < 500); }

void check_redirect(const std::string& requested) {
    static const auth::RedirectPolicy policy({"http://127.0.0.1:54321", "orvanta://localhost"},
                                             "http://127.0.0.1:54321");
    auto allowed = policy.check(requested);
    // What was allowed once stays allowed, unchanged: the normalised form is a fixed point.
    if (allowed) require(policy.check(*allowed) == allowed);
}

void check_credentials(const auth::Credentials& c) {
    require(auth::valid_email(c.email));
    require(c.password.size() >= 6 && c.password.size() <= 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto nl = input.find('\n');
    std::string head = input.substr(0, nl);
    http::Request req;
    req.body = nl == std::string::npos ? "" : input.substr(nl + 1);
    auto q = head.find('?');
    std::string endpoint = head.substr(0, q);
    req.query = q == std::string::npos ? "" : head.substr(q + 1);

    if (endpoint == "signup") {
        auto r = auth::read_signup(req);
        if (!r) return check_error(r.error()), 0;
        check_credentials(r->credentials);
        require(r->data.is_object());
        check_redirect(r->redirect_to);
    } else if (endpoint == "token") {
        auto r = auth::read_grant(req);
        if (!r) return check_error(r.error()), 0;
    } else if (endpoint == "verify") {
        check_redirect(auth::read_verify(req).redirect_to);
    } else if (endpoint == "resend") {
        auto r = auth::read_resend(req);
        if (!r) return check_error(r.error()), 0;
        require(auth::valid_email(r->email));
        require(r->challenge.code.empty() || !r->challenge.method.empty());
    } else if (endpoint == "user") {
        auto r = auth::read_user_update(req);
        if (!r) return check_error(r.error()), 0;
        if (r->password) require(r->password->size() >= 6 && r->password->size() <= 1024);
    } else {
        check_redirect(head);
    }
    return 0;
}
