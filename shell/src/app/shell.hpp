// The running shell's state shared by the command sets: the configuration, the program's own
// folders, the main window and its web view, the table of native resources handed to pages (images,
// menus, trays) and the page event listeners. Lives on the main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/call.hpp"
#include "config/app_config.hpp"
#include "platform/confined_files.hpp"

namespace orvanta::app {

/// A native object a page holds by resource id.
class resource {
  public:
    virtual ~resource() = default;
    virtual std::string_view kind() const = 0;
};

class resource_table {
  public:
    std::uint32_t add(std::shared_ptr<resource> item);
    bool close(std::uint32_t rid);

    /// The resource `rid` as a T; refuses the call when it is missing or of another kind.
    template <class T>
    std::shared_ptr<T> get(const bridge::call& c, std::int64_t rid) const {
        auto found = rid > 0 && rid <= UINT32_MAX ? m_items.find(static_cast<std::uint32_t>(rid))
                                                  : m_items.end();
        if (found == m_items.end()) c.fail("no resource with id " + std::to_string(rid));
        auto typed = std::dynamic_pointer_cast<T>(found->second);
        if (!typed)
            c.fail("resource " + std::to_string(rid) + " is a " +
                   std::string(found->second->kind()));
        return typed;
    }

    /// The resource `rid` as a T, or nullptr.
    template <class T>
    std::shared_ptr<T> find(std::uint32_t rid) const {
        auto found = m_items.find(rid);
        return found == m_items.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
    }

  private:
    std::map<std::uint32_t, std::shared_ptr<resource>> m_items;
    std::uint32_t m_next = 1;
};

struct listener {
    std::int64_t id;
    std::int64_t handler;  ///< page callback id
    std::string event;
    std::string target;  ///< window label the listener belongs to
};

class shell {
  public:
    shell(const config::app_config& config, platform::confined_folders folders)
        : config(config), folders(std::move(folders)) {}
    shell(const shell&) = delete;
    shell& operator=(const shell&) = delete;

    const config::app_config& config;
    /// The program's own folders: the only places a page's paths may reach.
    const platform::confined_folders folders;
    GtkWindow* window = nullptr;
    GtkBox* layout = nullptr;  ///< holds an optional menu bar above the web view
    WebKitWebView* view = nullptr;
    GtkWidget* menu_bar = nullptr;
    resource_table resources;
    std::vector<listener> listeners;
    std::int64_t next_listener = 1;
    std::shared_ptr<resource> window_menu;  ///< the menu shown as the window's menu bar
    std::map<std::string, std::uint32_t, std::less<>> tray_ids;  ///< tray id → resource id
    /// Called after any menu changes, so every place that shows a menu rebuilds it.
    std::vector<std::function<void()>> menu_watchers;

    /// Calls the page callback `handler` with `payload`.
    void run_callback(std::int64_t handler, const boost::json::value& payload) const;

    /// Delivers an event to the listeners of `event` (those of window `target` only, if given).
    void emit(std::string_view event, const boost::json::value& payload,
              const std::optional<std::string>& target = std::nullopt) const;

    /// The window labelled `label` (only "main" exists); refuses the call otherwise.
    GtkWindow* window_for(const bridge::call& c) const;
};

}  // namespace orvanta::app
