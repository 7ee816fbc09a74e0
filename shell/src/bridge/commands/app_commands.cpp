// app.*: identity of the program and of the web-view shell; app-level listeners; resources.close.
#include <cstdlib>
#include <filesystem>

#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {
namespace {

// How this copy was installed, from where it runs; null when run from a build tree.
boost::json::value bundle_type() {
    if (std::getenv("APPIMAGE")) return "appimage";
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && self.string().starts_with("/usr/")) return "deb";
    return nullptr;
}

}  // namespace

void register_app(router& r, app::shell& s) {
    r.add("app.version", [&s](const call_ptr& c) { c->resolve(s.config.app.version.c_str()); });
    r.add("app.name", [&s](const call_ptr& c) { c->resolve(s.config.app.product_name.c_str()); });
    r.add("app.identifier",
          [&s](const call_ptr& c) { c->resolve(s.config.app.identifier.c_str()); });
    r.add("app.bundle_type", [](const call_ptr& c) { c->resolve(bundle_type()); });
    r.add("app.shell_version", [](const call_ptr& c) {
        c->resolve(boost::json::string(std::to_string(webkit_get_major_version()) + "." +
                                       std::to_string(webkit_get_minor_version()) + "." +
                                       std::to_string(webkit_get_micro_version())));
    });
    // App-level listeners share the event table; nothing on Linux raises app-level events today,
    // but a listener registered here is real and is reached by event.emit of the same name.
    r.add("app.register_listener", [&s](const call_ptr& c) {
        std::string event = c->string_arg("event");
        std::int64_t handler = c->int_arg("handler");
        std::int64_t id = s.next_listener++;
        s.listeners.push_back({id, handler, "app:" + event, c->window()});
        c->resolve(id);
    });
    r.add("app.remove_listener", [&s](const call_ptr& c) {
        std::string event = "app:" + c->string_arg("event");
        std::int64_t id = c->int_arg("id");
        auto removed = std::erase_if(
            s.listeners, [&](const app::listener& l) { return l.id == id && l.event == event; });
        if (!removed) c->fail("no listener " + std::to_string(id) + " for that event");
        c->resolve();
    });
    r.add("resources.close", [&s](const call_ptr& c) {
        std::int64_t rid = c->int_arg("rid");
        if (rid <= 0 || rid > UINT32_MAX || !s.resources.close(static_cast<std::uint32_t>(rid))) {
            c->fail("no resource with id " + std::to_string(rid));
        }
        c->resolve();
    });
}

}  // namespace orvanta::bridge::commands
