// window.* and webview.*: state of the main window and its web view, read from GTK. Sizes and
// positions are physical pixels (logical times the scale factor); monitors describe GDK monitors.
#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {
namespace {

// Builds a two-member JSON object from two names and values, such as {"x": 10, "y": 20}.
boost::json::object pair(const char* a, int x, const char* b, int y) { return {{a, x}, {b, y}}; }

// A null monitor gives JSON null. GDK geometry is logical, so each number is multiplied by the
// monitor's own scale. For example, a monitor at x 1920, 1280 wide, at scale 2 reports x 3840 and
// width 2560. A missing model gives a null name.
boost::json::value monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? boost::json::value(model) : boost::json::value(nullptr)},
            {"position", pair("x", area.x * scale, "y", area.y * scale)},
            {"size", pair("width", area.width * scale, "height", area.height * scale)},
            {"scaleFactor", scale}};
}

// A window not yet realized has no GdkWindow; it then reports no state bits, so each state query
// answers false.
GdkWindowState state_of(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

using window_query = boost::json::value (*)(GtkWindow*);

// Registers "window.<name>" to run the query on the window the call targets and resolve with its
// value.
void add_query(router& r, app::shell& s, const char* name, window_query query) {
    r.add(std::string("window.") + name,
          [&s, query](const call_ptr& c) { c->resolve(query(s.window_for(*c))); });
}

}  // namespace

void register_windows(router& r, app::shell& s) {
    r.add("window.get_all_windows", [&s](const call_ptr& c) {
        boost::json::array labels;
        // Only one window exists: the list holds "main" when it is there and is empty otherwise.
        if (s.window) labels.emplace_back("main");
        c->resolve(labels);
    });
    add_query(r, s, "scale_factor", [](GtkWindow* w) -> boost::json::value {
        return gtk_widget_get_scale_factor(GTK_WIDGET(w));
    });
    add_query(r, s, "inner_position", [](GtkWindow* w) -> boost::json::value {
        // The window's origin on screen, or 0,0 while it is not realized, times the window's scale
        // factor.
        int x = 0, y = 0, scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
            gdk_window_get_origin(gdk, &x, &y);
        return pair("x", x * scale, "y", y * scale);
    });
    add_query(r, s, "outer_position", [](GtkWindow* w) -> boost::json::value {
        // The frame extents include the decorations, so this is the outer corner; an unrealized
        // window gives the zeroed rectangle.
        GdkRectangle frame{};
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
            gdk_window_get_frame_extents(gdk, &frame);
        return pair("x", frame.x * scale, "y", frame.y * scale);
    });
    add_query(r, s, "inner_size", [](GtkWindow* w) -> boost::json::value {
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        // The allocation is the widget's own area, without decorations.
        int width = gtk_widget_get_allocated_width(GTK_WIDGET(w));
        int height = gtk_widget_get_allocated_height(GTK_WIDGET(w));
        return pair("width", width * scale, "height", height * scale);
    });
    add_query(r, s, "outer_size", [](GtkWindow* w) -> boost::json::value {
        GdkRectangle frame{};
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
            gdk_window_get_frame_extents(gdk, &frame);
        return pair("width", frame.width * scale, "height", frame.height * scale);
    });
    add_query(r, s, "is_fullscreen", [](GtkWindow* w) -> boost::json::value {
        return (state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    });
    add_query(r, s, "is_minimized", [](GtkWindow* w) -> boost::json::value {
        return (state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    });
    add_query(r, s, "is_maximized", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_is_maximized(w) != FALSE;
    });
    add_query(r, s, "is_focused", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_has_toplevel_focus(w) != FALSE;
    });
    add_query(r, s, "is_decorated", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_get_decorated(w) != FALSE;
    });
    add_query(r, s, "is_resizable", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_get_resizable(w) != FALSE;
    });
    // GTK 3 offers no per-button switches: a resizable window can be maximized, and a window
    // with decorations can be minimized and closed.
    add_query(r, s, "is_maximizable", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_get_resizable(w) != FALSE;
    });
    add_query(r, s, "is_minimizable", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_get_decorated(w) != FALSE;
    });
    // GTK's deletable flag, which governs the close button, answers is_closable.
    add_query(r, s, "is_closable", [](GtkWindow* w) -> boost::json::value {
        return gtk_window_get_deletable(w) != FALSE;
    });
    add_query(r, s, "is_visible", [](GtkWindow* w) -> boost::json::value {
        return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
    });
    add_query(r, s, "is_enabled", [](GtkWindow* w) -> boost::json::value {
        return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE;
    });
    add_query(r, s, "title", [](GtkWindow* w) -> boost::json::value {
        const char* title = gtk_window_get_title(w);
        // A window without a title reports "".
        return title ? title : "";
    });
    add_query(r, s, "current_monitor", [](GtkWindow* w) -> boost::json::value {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
        // An unrealized window has no monitor yet and resolves null.
        if (!gdk) return nullptr;
        return monitor_json(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
    });
    add_query(r, s, "primary_monitor", [](GtkWindow* w) -> boost::json::value {
        // When the display has no primary monitor, monitor_json turns the null into JSON null.
        return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w))));
    });
    add_query(r, s, "available_monitors", [](GtkWindow* w) -> boost::json::value {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        boost::json::array monitors;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        }
        return monitors;
    });
    add_query(r, s, "cursor_position", [](GtkWindow* w) -> boost::json::value {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        // Reads the pointer of the display's default seat in logical screen coordinates, scaled by
        // the window's factor rather than by the factor of the monitor under the pointer.
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        return pair("x", x * scale, "y", y * scale);
    });
    add_query(r, s, "theme", [](GtkWindow* w) -> boost::json::value {
        gboolean prefer_dark = FALSE;
        gchar* theme = nullptr;
        g_object_get(gtk_widget_get_settings(GTK_WIDGET(w)), "gtk-application-prefer-dark-theme",
                     &prefer_dark, "gtk-theme-name", &theme, nullptr);
        // Dark when the application prefers a dark theme or the theme name ends in "-dark". The
        // name string from g_object_get is owned here and freed.
        bool dark = prefer_dark || (theme && g_str_has_suffix(theme, "-dark"));
        g_free(theme);
        return dark ? "dark" : "light";
    });
    add_query(r, s, "is_always_on_top", [](GtkWindow* w) -> boost::json::value {
        // Read from the window state, so an unrealized window answers false.
        return (state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0;
    });
    r.add("window.monitor_from_point", [&s](const call_ptr& c) {
        GtkWindow* w = s.window_for(*c);
        int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        // The physical point is divided by the window's scale to match the logical monitor
        // geometry. Integer division truncates, so x 3841 at scale 2 becomes 1920.
        int x = static_cast<int>(c->number_arg("x")) / scale;
        int y = static_cast<int>(c->number_arg("y")) / scale;
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle area;
            gdk_monitor_get_geometry(monitor, &area);
            // Right and bottom edges are excluded, so a point on a shared edge belongs to the
            // monitor that starts there. A point on no monitor resolves null.
            if (x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height) {
                c->resolve(monitor_json(monitor));
                return;
            }
        }
        c->resolve(nullptr);
    });
    r.add("window.internal_toggle_maximize", [&s](const call_ptr& c) {
        GtkWindow* w = s.window_for(*c);
        // A window that cannot be resized is left as it is, and the call still resolves.
        if (gtk_window_get_resizable(w)) {
            gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
        }
        c->resolve();
    });

    r.add("webview.get_all_webviews", [&s](const call_ptr& c) {
        boost::json::array views;
        // One web view, labelled "main" in window "main", when it exists.
        if (s.view) views.push_back({{"windowLabel", "main"}, {"label", "main"}});
        c->resolve(views);
    });
    r.add("webview.webview_position", [&s](const call_ptr& c) {
        GtkWidget* view = GTK_WIDGET(s.view);
        int x = 0, y = 0, scale = gtk_widget_get_scale_factor(view);
        // The view's top-left corner in window coordinates, so any space above or left of the view
        // counts, times the view's scale.
        gtk_widget_translate_coordinates(view, GTK_WIDGET(s.window), 0, 0, &x, &y);
        c->resolve(pair("x", x * scale, "y", y * scale));
    });
    r.add("webview.webview_size", [&s](const call_ptr& c) {
        GtkWidget* view = GTK_WIDGET(s.view);
        int scale = gtk_widget_get_scale_factor(view);
        c->resolve(pair("width", gtk_widget_get_allocated_width(view) * scale, "height",
                        gtk_widget_get_allocated_height(view) * scale));
    });
    r.add("webview.internal_toggle_devtools", [&s](const call_ptr& c) {
        // Developer extras are switched on only once a page asks for the inspector.
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(s.view), TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(s.view);
        // A non-null inspector web view is taken as an open inspector, which is closed; otherwise
        // the inspector is shown. So repeated calls toggle it.
        if (webkit_web_inspector_get_web_view(inspector)) {
            webkit_web_inspector_close(inspector);
        } else {
            webkit_web_inspector_show(inspector);
        }
        c->resolve();
    });
}

}  // namespace orvanta::bridge::commands
