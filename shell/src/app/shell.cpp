// Resource ids, page callbacks and event delivery.
#include "app/shell.hpp"

#include "bridge/page_script.hpp"
#include "platform/compat.hpp"

namespace orvanta::app {

std::uint32_t resource_table::add(std::shared_ptr<resource> item) {
    std::uint32_t rid = m_next++;
    m_items.emplace(rid, std::move(item));
    return rid;
}

bool resource_table::close(std::uint32_t rid) { return m_items.erase(rid) > 0; }

void shell::run_callback(std::int64_t handler, const boost::json::value& payload) const {
    if (!view) return;
    // The payload goes in as JSON text inside a string literal, so nothing in it runs as code. It
    // goes through the relay, present only in the top frame of the program's own pages.
    boost::json::value text =
        boost::json::string(boost::json::serialize(boost::json::array{handler, payload}));
    platform::evaluate_script(view,
                              "window.__orvantaRelay && window.__orvantaRelay.deliver(" +
                                  boost::json::serialize(text) + ");",
                              bridge::k_bridge_world);
}

void shell::emit(std::string_view event, const boost::json::value& payload,
                 const std::optional<std::string>& target) const {
    for (const auto& l : listeners) {
        if (l.event != event || (target && l.target != *target)) continue;
        run_callback(l.handler, {{"event", event}, {"id", l.id}, {"payload", payload}});
    }
}

GtkWindow* shell::window_for(const bridge::call& c) const {
    std::string label = c.optional_string("label").value_or(c.window());
    for (const auto& settings : config.windows) {
        if (settings.label == label && window) return window;
    }
    c.fail("no window labelled '" + label + "'");
}

}  // namespace orvanta::app
