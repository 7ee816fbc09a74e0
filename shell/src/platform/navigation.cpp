// decide-policy for the main window. WebKitGTK's navigation decisions do not say which frame
// navigates, its response decisions do (is_main_frame_main_resource): frames may load any web
// address, and the main frame's document is checked when its response arrives. The one load of
// another origin the main frame accepts is the one the program itself asked for (the web view's
// address is set to it before the decision, unlike a page's own navigation): that is how the
// automation driver opens an address, as a user's system would hand one over.
#include "platform/navigation.hpp"

#include <spdlog/spdlog.h>

#include "bridge/origin.hpp"
#include "platform/compat.hpp"

namespace orvanta::platform {
namespace {

struct navigation_state {
    app::shell* shell;
    std::string program_load;  ///< address of another origin the program itself is loading
};

bool has_scheme(std::string_view address, std::string_view scheme) {
    return address.size() > scheme.size() && address[scheme.size()] == ':' &&
           g_ascii_strncasecmp(address.data(), scheme.data(), scheme.size()) == 0;
}

bool is_web(std::string_view address) {
    return has_scheme(address, "http") || has_scheme(address, "https");
}

// Documents made in place (blank, inline, script-made) take their origin from their maker or have
// none; the scripts of the bridge are never injected into them.
bool is_local_document(std::string_view address) {
    return has_scheme(address, "about") || has_scheme(address, "data") ||
           has_scheme(address, "blob");
}

// Only addresses a browser or a mail program is for leave the program; nothing else is launched.
void open_outside(const app::shell& shell, const std::string& address) {
    if (!is_web(address) && !has_scheme(address, "mailto")) {
        spdlog::info("ignored a navigation to '{}'", address);
        return;
    }
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(shell.window, address.c_str(), GDK_CURRENT_TIME, &error)) {
        spdlog::warn("cannot open '{}' outside the program: {}", address,
                     error ? error->message : "unknown error");
    }
    if (error) g_error_free(error);
}

std::string request_address(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

void decide_navigation(WebKitWebView* view, WebKitNavigationPolicyDecision* decision,
                       navigation_state& state) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    const std::string target = request_address(webkit_navigation_action_get_request(action));
    auto* policy = WEBKIT_POLICY_DECISION(decision);
    if (bridge::origin_of(target) == state.shell->config.origin || is_local_document(target)) {
        webkit_policy_decision_use(policy);
        return;
    }
    if (is_web(target)) {
        const char* shown = webkit_web_view_get_uri(view);
        if (!webkit_navigation_action_is_redirect(action) && shown && target == shown) {
            state.program_load = target;
        }
        webkit_policy_decision_use(policy);
        return;
    }
    webkit_policy_decision_ignore(policy);
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
        open_outside(*state.shell, target);
}

void decide_response(WebKitResponsePolicyDecision* decision, navigation_state& state) {
    auto* policy = WEBKIT_POLICY_DECISION(decision);
    if (is_main_frame_document(decision)) {
        const std::string address =
            request_address(webkit_response_policy_decision_get_request(decision));
        const bool own = bridge::origin_of(address) == state.shell->config.origin;
        const bool asked = !own && !state.program_load.empty() && address == state.program_load;
        if (!own) state.program_load.clear();
        if (!own && !asked) {
            webkit_policy_decision_ignore(policy);
            open_outside(*state.shell, address);
            return;
        }
    }
    if (webkit_response_policy_decision_is_mime_type_supported(decision)) {
        webkit_policy_decision_use(policy);
    } else {
        webkit_policy_decision_download(policy);
    }
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto& state = *static_cast<navigation_state*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            decide_navigation(view, WEBKIT_NAVIGATION_POLICY_DECISION(decision), state);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            // The program has one window: what a page wants opened beside it opens outside.
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            std::string target = request_address(webkit_navigation_action_get_request(action));
            webkit_policy_decision_ignore(decision);
            if (bridge::origin_of(target) != state.shell->config.origin)
                open_outside(*state.shell, target);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision), state);
            return TRUE;
    }
    return FALSE;
}

// window.open() asks for a view straight away, with no new-window decision before it.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto& state = *static_cast<navigation_state*>(data);
    const std::string target = request_address(webkit_navigation_action_get_request(action));
    if (bridge::origin_of(target) != state.shell->config.origin) open_outside(*state.shell, target);
    return nullptr;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto* shell = static_cast<app::shell*>(data);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("Enregistrer le fichier", shell->window,
                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer", "_Annuler");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (suggested && *suggested) gtk_file_chooser_set_current_name(chooser, suggested);
    g_object_ref(download);
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer d) {
                         auto* dl = static_cast<WebKitDownload*>(d);
                         gchar* path = response == GTK_RESPONSE_ACCEPT
                                           ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))
                                           : nullptr;
                         if (path) {
                             // The dialog has already asked before replacing a file.
                             webkit_download_set_allow_overwrite(dl, TRUE);
                             set_download_destination(dl, path);
                             g_free(path);
                         } else {
                             webkit_download_cancel(dl);
                         }
                         g_object_unref(dl);
                         g_object_unref(native);
                     }),
                     download);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return TRUE;
}

}  // namespace

void install_navigation_policy(app::shell& shell) {
    auto* state = new navigation_state{&shell, {}};
    g_signal_connect_data(
        shell.view, "decide-policy", G_CALLBACK(on_decide_policy), state,
        [](gpointer d, GClosure*) { delete static_cast<navigation_state*>(d); }, GConnectFlags(0));
    g_signal_connect(shell.view, "create", G_CALLBACK(on_create), state);
}

void install_downloads(WebKitWebContext* context, app::shell& shell) {
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer d) {
                         g_signal_connect(download, "decide-destination",
                                          G_CALLBACK(on_decide_destination), d);
                     }),
                     &shell);
}

}  // namespace orvanta::platform
