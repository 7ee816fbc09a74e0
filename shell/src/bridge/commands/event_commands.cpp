// event.*: page listeners and events sent between pages and windows (one window, "main").
#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {
namespace {

// Event names stay in a plain alphabet, as the page-side library requires.
void check_event_name(const call& c, const std::string& name) {
    // Length is checked first, from 1 to 256 bytes, then every character. The cast to unsigned
    // char keeps isalnum defined for bytes above 127. For example, "app:ready/v2" passes, while "a
    // b" is refused at the space.
    if (name.empty() || name.size() > 256) c.fail("'event' must be 1 to 256 characters");
    for (char ch : name) {
        bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '/' ||
                  ch == ':' || ch == '_';
        if (!ok) c.fail("'event' may hold only letters, digits, '-', '/', ':' and '_'");
    }
}

}  // namespace

void register_events(router& r, app::shell& s) {
    r.add("event.listen", [&s](const call_ptr& c) {
        std::string event = c->string_arg("event");
        check_event_name(*c, event);
        std::int64_t handler = c->int_arg("handler");
        // With no target given, the listener is stored under the calling window's name.
        std::string target = c->optional_string("target").value_or(c->window());
        // The id comes from a shell-wide counter that only increases. event.unlisten needs this id
        // together with the event name.
        std::int64_t id = s.next_listener++;
        s.listeners.push_back({id, handler, std::move(event), std::move(target)});
        c->resolve(id);
    });
    r.add("event.unlisten", [&s](const call_ptr& c) {
        std::string event = c->string_arg("event");
        std::int64_t id = c->int_arg("eventId");
        // Removes only entries whose id and event both match. An unknown pair still resolves
        // without error.
        std::erase_if(s.listeners,
                      [&](const app::listener& l) { return l.id == id && l.event == event; });
        c->resolve();
    });
    r.add("event.emit", [&s](const call_ptr& c) {
        std::string event = c->string_arg("event");
        check_event_name(*c, event);
        // A missing payload is sent as a JSON null.
        const auto* payload = c->find("payload");
        s.emit(event, payload ? *payload : boost::json::value());
        c->resolve();
    });
    r.add("event.emit_to", [&s](const call_ptr& c) {
        std::string event = c->string_arg("event");
        check_event_name(*c, event);
        std::string target = c->string_arg("target");
        const auto* payload = c->find("payload");
        // Same as event.emit, but the target string is passed on to the shell.
        s.emit(event, payload ? *payload : boost::json::value(), target);
        c->resolve();
    });
}

}  // namespace orvanta::bridge::commands
