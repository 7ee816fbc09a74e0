// tray.*: status-area icons through libayatana-appindicator (StatusNotifierItem). An indicator
// shows its menu on any click and has no tooltip, so the commands for those are refused here, as
// is the macOS template-icon mode.
#include <libayatana-appindicator/app-indicator.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bridge/commands/commands.hpp"
#include "bridge/commands/confined.hpp"
#include "bridge/commands/menu_model.hpp"

namespace orvanta::bridge::commands {
namespace {

namespace fs = std::filesystem;

// Owns one indicator and the PNG icon files written for it. Destroying it hides the indicator,
// drops the reference and deletes those files.
class tray_resource : public app::resource {
  public:
    // The indicator is created with the tray id and an empty icon name, then made active at once
    // so it shows.
    explicit tray_resource(std::string id)
        : m_id(std::move(id)),
          m_indicator(
              app_indicator_new(m_id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)) {
        app_indicator_set_status(m_indicator, APP_INDICATOR_STATUS_ACTIVE);
    }
    ~tray_resource() override {
        app_indicator_set_status(m_indicator, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(m_indicator);
        remove_icon_files();
    }
    tray_resource(const tray_resource&) = delete;
    tray_resource& operator=(const tray_resource&) = delete;
    std::string_view kind() const override { return "tray"; }

    const std::string& id() const { return m_id; }
    AppIndicator* indicator() const { return m_indicator; }
    // The page menu this tray shows, or null, in which case show_menu attaches an empty menu.
    std::shared_ptr<menu_node> menu;

    // The icon folder lies inside the program's own folders; it is made here and kept open, so
    // the icons are written into the folder that was checked, whatever happens to its path.
    void set_icon_folder(const call& c, const app::shell& s, const std::string& folder) {
        // The open runs through confined with the call. Each call replaces the held handle and
        // path, while icons already written keep, in m_icon_files, the handle they were written
        // through.
        m_folder = std::make_shared<platform::unique_fd>(
            confined(c, [&] { return s.folders.open_folder(folder, true); }));
        m_folder_path = folder;
    }

    // Indicators take icons by file name from a theme folder: each image becomes a PNG there.
    void set_icon(const call& c, GdkPixbuf* pixbuf) {
        // A fresh name for every icon, counting from 1 per tray: the third icon of tray "tray-1"
        // is "orvanta-tray-tray-1-3". So an earlier file is never overwritten.
        std::string name = "orvanta-tray-" + m_id + "-" + std::to_string(++m_icon_count);
        gchar* png = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        // An encoding failure fails the call before any file is made; the message is copied out
        // before the GError is freed.
        if (!gdk_pixbuf_save_to_buffer(pixbuf, &png, &size, "png", &error, nullptr)) {
            std::string message = error ? error->message : "unknown error";
            if (error) g_error_free(error);
            c.fail("cannot encode the tray icon: " + message);
        }
        std::string file = name + ".png";
        // Opened relative to the held folder handle, not its path. O_NOFOLLOW refuses a symbolic
        // link as the file name, O_TRUNC empties an existing file, and the mode lets only the
        // owner read it.
        int fd = ::openat(m_folder->get(), file.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A short write counts as a failure, like a failed open. errno is kept before close, which
        // may change it, so the message names the open or write error.
        bool written = fd >= 0 && ::write(fd, png, size) == static_cast<ssize_t>(size);
        int error_number = errno;
        if (fd >= 0) ::close(fd);
        g_free(png);
        if (!written) c.fail("cannot write the tray icon: " + std::string(strerror(error_number)));
        // The shared handle is stored with the name, so the destructor removes the file from the
        // folder it went into, even after set_icon_folder has moved on.
        m_icon_files.emplace_back(m_folder, file);
        // The theme path is pointed at the folder before the name is set, since the indicator
        // looks the name up there; the tray id goes along as the icon description.
        app_indicator_set_icon_theme_path(m_indicator, m_folder_path.c_str());
        app_indicator_set_icon_full(m_indicator, name.c_str(), m_id.c_str());
    }

  private:
    // Errors from unlinkat are ignored, so a file already gone does not stop the others.
    void remove_icon_files() {
        for (const auto& [folder, file] : m_icon_files) ::unlinkat(folder->get(), file.c_str(), 0);
    }

    std::string m_id;
    AppIndicator* m_indicator;
    std::shared_ptr<platform::unique_fd> m_folder;
    std::string m_folder_path;
    std::vector<std::pair<std::shared_ptr<platform::unique_fd>, std::string>> m_icon_files;
    int m_icon_count = 0;
};

// Builds a fresh GTK menu on each call, as a plain menu (not a bar) with no accelerator group, and
// hands it to the indicator.
void show_menu(app::shell& s, tray_resource& tray) {
    // An indicator is only shown with a menu: an empty one stands in until the page sets one.
    GtkWidget* menu = tray.menu ? build_gtk_menu(s, tray.menu, false, nullptr) : gtk_menu_new();
    app_indicator_set_menu(tray.indicator(), GTK_MENU(menu));
}

// The tray named by the "rid" argument, looked up in the shell's resources as a tray_resource.
std::shared_ptr<tray_resource> tray_arg(const call& c, app::shell& s) {
    return s.resources.get<tray_resource>(c, c.int_arg("rid"));
}

// The user cache folder, then the app identifier, then "tray"; used when a page names no icon
// folder.
std::string default_icon_folder(const app::shell& s) {
    return (fs::path(g_get_user_cache_dir()) / s.config.app.identifier / "tray").string();
}

}  // namespace

void register_tray(router& r, app::shell& s) {
    // On a menu change, rebuilds the menu of each tray still registered by id whose resource is
    // alive; ids whose tray was closed are skipped.
    s.menu_watchers.push_back([&s] {
        for (const auto& [id, rid] : s.tray_ids) {
            if (auto tray = s.resources.find<tray_resource>(rid)) show_menu(s, *tray);
        }
    });
    r.add("tray.new", [&s](const call_ptr& c) {
        const auto* options = c->find("options");
        if (options && !options->is_object()) c->fail("'options' must be an object");
        boost::json::object o = options ? options->get_object() : boost::json::object{};
        // The default id counts the known ids, so with two registered it is "tray-3". A clash with
        // a live tray fails the call, as a given id would.
        std::string id = "tray-" + std::to_string(s.tray_ids.size() + 1);
        if (auto* given = o.if_contains("id"); given && given->is_string())
            id = given->get_string();
        // The id becomes part of the icon file names, so it must be non-empty and hold no slash.
        if (id.empty() || id.find('/') != std::string::npos) c->fail("'id' must be a plain name");
        // An id left by a closed tray is dropped so it can be used again; an id whose tray is
        // still alive is refused.
        if (auto known = s.tray_ids.find(id); known != s.tray_ids.end()) {
            if (s.resources.find<tray_resource>(known->second))
                c->fail("a tray with id '" + id + "' exists");
            s.tray_ids.erase(known);
        }
        auto tray = std::make_shared<tray_resource>(id);
        // Wraps the options object as a call of its own, so the usual argument readers work on its
        // fields.
        bridge::call options_call(c->command(), o, c->window(), nullptr);
        // The folder is set before the icon, because set_icon writes into it.
        tray->set_icon_folder(
            *c, s, options_call.optional_string("tempDirPath").value_or(default_icon_folder(s)));
        if (o.contains("icon")) tray->set_icon(*c, image_arg(options_call, s, "icon")->pixbuf());
        if (auto* menu = o.if_contains("menu"); menu && menu->is_number()) {
            tray->menu = s.resources.get<menu_node>(*c, menu->to_number<std::int64_t>());
        }
        if (auto title = options_call.optional_string("title")) {
            app_indicator_set_title(tray->indicator(), title->c_str());
        }
        // The menu is attached before the tray is registered; the page then receives both the rid
        // and the id.
        show_menu(s, *tray);
        std::uint32_t rid = s.resources.add(tray);
        s.tray_ids[id] = rid;
        c->resolve({rid, boost::json::string(id)});
    });
    r.add("tray.get_by_id", [&s](const call_ptr& c) {
        auto found = s.tray_ids.find(c->string_arg("id"));
        // A tray closed through resources.close is gone too.
        if (found != s.tray_ids.end() && !s.resources.find<tray_resource>(found->second)) {
            s.tray_ids.erase(found);
            found = s.tray_ids.end();
        }
        c->resolve(found == s.tray_ids.end() ? boost::json::value(nullptr)
                                             : boost::json::value(found->second));
    });
    // An unknown id resolves false. A known one has its resource closed and its id forgotten, then
    // resolves true.
    r.add("tray.remove_by_id", [&s](const call_ptr& c) {
        auto found = s.tray_ids.find(c->string_arg("id"));
        if (found == s.tray_ids.end()) {
            c->resolve(false);
            return;
        }
        s.resources.close(found->second);
        s.tray_ids.erase(found);
        c->resolve(true);
    });
    r.add("tray.set_icon", [&s](const call_ptr& c) {
        auto tray = tray_arg(*c, s);
        // With no "icon", the indicator gets an empty icon name; files written earlier stay until
        // the tray is destroyed.
        if (!c->find("icon")) {
            app_indicator_set_icon_full(tray->indicator(), "", tray->id().c_str());
        } else {
            tray->set_icon(*c, image_arg(*c, s, "icon")->pixbuf());
        }
        c->resolve();
    });
    r.add("tray.set_menu", [&s](const call_ptr& c) {
        auto tray = tray_arg(*c, s);
        auto menu = c->optional_int("menu");
        // An absent "menu" clears the tray's menu, and show_menu attaches an empty one.
        tray->menu = menu ? s.resources.get<menu_node>(*c, *menu) : nullptr;
        show_menu(s, *tray);
        c->resolve();
    });
    r.add("tray.set_title", [&s](const call_ptr& c) {
        auto tray = tray_arg(*c, s);
        // A missing title is set as empty text.
        app_indicator_set_title(tray->indicator(),
                                c->optional_string("title").value_or("").c_str());
        c->resolve();
    });
    r.add("tray.set_visible", [&s](const call_ptr& c) {
        auto tray = tray_arg(*c, s);
        app_indicator_set_status(tray->indicator(), c->bool_arg("visible")
                                                        ? APP_INDICATOR_STATUS_ACTIVE
                                                        : APP_INDICATOR_STATUS_PASSIVE);
        c->resolve();
    });
    r.add("tray.set_temp_dir_path", [&s](const call_ptr& c) {
        auto tray = tray_arg(*c, s);
        // Only later icons go to the new folder; earlier ones stay in the old folder until the
        // tray is destroyed.
        tray->set_icon_folder(*c, s, c->optional_string("path").value_or(default_icon_folder(s)));
        c->resolve();
    });
    r.add("tray.set_show_menu_on_left_click", [&s](const call_ptr& c) {
        // The tray is still looked up so that a bad rid fails first. Only true, which matches how
        // an indicator already behaves, is accepted.
        tray_arg(*c, s);
        if (!c->bool_arg("onLeft")) {
            c->reject(
                "command 'tray.set_show_menu_on_left_click' not available on Linux: the menu "
                "always opens on click");
            return;
        }
        c->resolve();
    });
    // Both commands are always rejected, after the rid check.
    for (const char* name : {"tray.set_tooltip", "tray.set_icon_as_template"}) {
        r.add(name, [&s](const call_ptr& c) {
            tray_arg(*c, s);
            c->reject("command '" + c->command() + "' not available on Linux");
        });
    }
}

}  // namespace orvanta::bridge::commands
