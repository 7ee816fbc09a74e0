// Builds the main window: the web context (persistent data, private scheme, automation,
// downloads), the content manager (bridge scripts and their message handlers), the view with its
// navigation policy, and the window.
#include "platform/web_view.hpp"

#include <spdlog/spdlog.h>

#include "bridge/origin.hpp"
#include "bridge/page_script.hpp"
#include "platform/compat.hpp"
#include "platform/navigation.hpp"
#include "platform/scheme.hpp"

// The icon pixels are linked in as C data; window_icon reads 32 * 32 * 4 = 4,096 bytes of RGBA
// from here.
extern "C" const unsigned char orvanta_window_icon[];

namespace orvanta::platform {
namespace {

// Carries the shell and the router to on_call through its one gpointer. One is allocated per
// connection and deleted by that connection's destroy notify.
struct bridge_link {
    app::shell* shell;
    const bridge::router* router;
};

// Device permissions go to the window's document of the program's own origin only.
bool from_own_origin(WebKitWebView* view, const std::string& origin) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri &&
           (std::string_view(uri) == origin || std::string_view(uri).starts_with(origin + "/"));
}

// Answers a bridge call whose reply may come after this handler returns, so the reply gets an
// extra reference here and finish releases it.
gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer data) {
    auto* link = static_cast<bridge_link*>(data);
    webkit_script_message_reply_ref(reply);
    // On success the payload goes back as a JavaScript string made in a fresh JSC context. On
    // failure it goes back as the error message. Both paths drop the reference, so finish must run
    // exactly once.
    auto finish = [reply](bool ok, std::string payload) {
        if (ok) {
            JSCContext* context = jsc_context_new();
            JSCValue* result = jsc_value_new_string(context, payload.c_str());
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
            g_object_unref(context);
        } else {
            webkit_script_message_reply_return_error_message(reply, payload.c_str());
        }
        webkit_script_message_reply_unref(reply);
    };
    // Non-string messages are answered with an error at once. TRUE tells WebKit that this handler
    // owns the reply.
    if (!jsc_value_is_string(value)) {
        finish(false, "malformed bridge message: expected JSON text");
        return TRUE;
    }
    gchar* text = jsc_value_to_string(value);
    // A null conversion becomes an empty string, so the splitter always gets text.
    std::string relayed(text ? text : "");
    g_free(text);
    // The handler exists in the relay's world only, so the origin in front of the call is the
    // sending frame's, as that frame's relay read it; the permission table judges it.
    auto [origin, message] = bridge::split_relayed(relayed);
    // The sender carries the first configured window's label, since this is the only window
    // opened.
    const bridge::sender from{link->shell->config.windows.front().label, std::string(origin)};
    // The router takes finish and answers through it. Returning TRUE keeps WebKit from answering
    // the message itself.
    link->router->handle(message, from, std::move(finish));
    return TRUE;
}

// Writes each console message relayed by the page to the debug log. A null conversion is logged as
// empty.
void on_console(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    gchar* text = jsc_value_to_string(value);
    spdlog::debug("[page console] {}", text ? text : "");
    g_free(text);
}

// Only notification, device-info and audio-only media requests are wanted. A request for
// microphone and camera has video true, so wanted stays false and it is denied, as is any other
// kind. A wanted request is allowed only while the view shows the own origin. Returning TRUE stops
// WebKit's default handling.
gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const auto* shell = static_cast<app::shell*>(data);
    bool wanted = false;
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) wanted = true;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        wanted = webkit_user_media_permission_is_for_audio_device(media) &&
                 !webkit_user_media_permission_is_for_video_device(media);
    }
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) wanted = true;
    if (wanted && from_own_origin(view, shell->config.origin)) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// Pages of the own origin may notify without asking at a click first.
void on_initialize_notifications(WebKitWebContext* context, gpointer data) {
    const auto* shell = static_cast<app::shell*>(data);
    // The origin is built from the configured origin plus "/". The allow list holds only it, and
    // the disallow list is null.
    WebKitSecurityOrigin* origin =
        webkit_security_origin_new_for_uri((shell->config.origin + "/").c_str());
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    // Both the list and the origin are released once WebKit has read them.
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* shell = static_cast<app::shell*>(data);
    // Names the automation session after the configured product name.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->config.app.product_name.c_str());
    webkit_application_info_set_version(info, 0, 2, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The driver gets the one window there is; the program never opens another.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                         // Every driver request for a new view gets the existing one. After the
                         // window is destroyed this is null, because the destroy handler clears
                         // it.
                         return static_cast<app::shell*>(d)->view;
                     }),
                     shell);
}

// Start-up time is worth a record: the first frame painted once the entry page has loaded.
void log_first_paint(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only a finished load counts.
    if (event != WEBKIT_LOAD_FINISHED) return;
    // The handler disconnects itself, so only the first finished load leads to a record.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(log_first_paint),
                                         nullptr);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    // Without a frame clock, for instance while the view is not realized, nothing is logged.
    if (!clock) return;
    // The paint handler is tagged with data value 1, so it can find and disconnect itself by that
    // tag after the first paint.
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer) {
                         g_signal_handlers_disconnect_matched(c, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                              nullptr,
                                                              reinterpret_cast<gpointer>(1));
                         spdlog::info("entry page painted");
                     }),
                     reinterpret_cast<gpointer>(1));
    // Queues a draw so that a paint follows even when nothing else changes.
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

GdkPixbuf* window_icon() {
    // Wraps the linked bytes as 8-bit RGB with alpha, 32x32, with 32 * 4 = 128 bytes per row. The
    // null destroy function leaves the static data alone.
    return gdk_pixbuf_new_from_data(orvanta_window_icon, GDK_COLORSPACE_RGB, TRUE, 8, 32, 32,
                                    32 * 4, nullptr, nullptr);
}

}  // namespace

void open_main_window(app::shell& shell, const bridge::router& router,
                      const web_view_options& options) {
    // Only the first configured window's settings are used.
    const config::window_settings& settings = shell.config.windows.front();

    // Website data and caches are kept in the two given folders. The context keeps its own
    // reference to the manager, so this one is dropped.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", options.data_folder.c_str(), "base-cache-directory",
        options.cache_folder.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // The scheme and the downloads are set up on the context before any view can use it.
    register_scheme(context, shell.config);
    install_downloads(context, shell);
    g_signal_connect(context, "initialize-notification-permissions",
                     G_CALLBACK(on_initialize_notifications), &shell);
    // The context accepts automation sessions only when the options ask for it.
    if (options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // WebKitGTK does not tell a script message's sending frame to its handler. So the handlers are
    // registered in a script world of the bridge's own, which page scripts cannot enter, and the
    // scripts of both worlds are injected only into the top frame of the program's own pages
    // (top-frame injection with an allow list): no other frame and no page of another origin
    // holds anything that reaches them.
    const std::string own_pages = shell.config.origin + "/*";
    const gchar* const allow[] = {own_pages.c_str(), nullptr};
    // The relay runs in the bridge world. The bridge and console scripts have a null world, so
    // they run in the page's own world.
    const std::pair<const char*, const char*> scripts[] = {
        {bridge::k_relay_script, bridge::k_bridge_world},
        {bridge::k_bridge_script, nullptr},
        {bridge::k_console_script, nullptr},
    };
    for (const auto& [source, world] : scripts) {
        WebKitUserScript* script =
            world ? webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                     world, allow, nullptr)
                  : webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow,
                                           nullptr);
        webkit_user_content_manager_add_script(content, script);
        // The content manager keeps its own reference to each added script.
        webkit_user_script_unref(script);
    }
    // The detailed signal name selects only messages sent to the call handler. The bridge_link is
    // deleted by the destroy notify when the connection ends.
    g_signal_connect_data(
        content,
        (std::string("script-message-with-reply-received::") + bridge::k_call_handler).c_str(),
        G_CALLBACK(on_call), new bridge_link{&shell, &router},
        [](gpointer d, GClosure*) { delete static_cast<bridge_link*>(d); }, GConnectFlags(0));
    // Registered in the bridge world, so only the relay script there can post calls.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, bridge::k_call_handler, bridge::k_bridge_world);
    g_signal_connect(content,
                     (std::string("script-message-received::") + bridge::k_console_handler).c_str(),
                     G_CALLBACK(on_console), nullptr);
    // The console handler also lives in the bridge world, and is reached through the relay.
    webkit_user_content_manager_register_script_message_handler_in_world(
        content, bridge::k_console_handler, bridge::k_bridge_world);

    WebKitSettings* web_settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(web_settings, TRUE);
    webkit_settings_set_enable_media_stream(web_settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
    enable_feature(web_settings, "MediaRecorder");

    // The view is built with the context, the content manager and the settings, and it keeps
    // references to them, so the local ones are dropped. is-controlled-by-automation follows the
    // same option that allows sessions.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
        web_settings, "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(web_settings);
    g_object_unref(content);
    g_object_unref(context);
    // shell.view is set before install_navigation_policy receives the shell.
    shell.view = view;
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), &shell);
    g_signal_connect(view, "load-changed", G_CALLBACK(log_first_paint), nullptr);
    install_navigation_policy(shell);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) throw std::runtime_error("the main window cannot be created");
    shell.window = GTK_WINDOW(window);
    gtk_window_set_title(shell.window, settings.title.c_str());
    // The default size applies to the window's inner area, given by the inner width and height
    // settings.
    gtk_window_set_default_size(shell.window, settings.inner_width, settings.inner_height);
    gtk_window_set_resizable(shell.window, settings.resizable);
    gtk_window_set_decorated(shell.window, settings.decorations);
    gtk_window_set_deletable(shell.window, settings.closable);
    GdkPixbuf* icon = window_icon();
    gtk_window_set_icon(shell.window, icon);
    // The window keeps its own reference to the icon.
    g_object_unref(icon);
    shell.layout = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    // The view is packed at the end of a vertical box, expanding and filling it.
    gtk_box_pack_end(shell.layout, GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.layout));
    // window.close() from the page (or the driver ending its session) closes the window.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    // Clears the shell's view and window pointers so that later users see null, then ends the GTK
    // main loop.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                         auto* s = static_cast<app::shell*>(d);
                         s->view = nullptr;
                         s->window = nullptr;
                         gtk_main_quit();
                     }),
                     &shell);

    // Loading starts before the window is shown. The entry address is derived from the config and
    // the window settings.
    webkit_web_view_load_uri(view, config::entry_address(shell.config, settings).c_str());
    if (settings.visible) gtk_widget_show_all(window);
    // Present raises the window and gives it focus.
    if (settings.focused) gtk_window_present(shell.window);
}

}  // namespace orvanta::platform
