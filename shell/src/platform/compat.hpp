// Every GTK/WebKitGTK version difference the shell cares about, in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvanta::platform {

/// Runs a script in the top frame's script world `world` without waiting for its result.
inline void evaluate_script(WebKitWebView* view, const std::string& script, const char* world) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        world, nullptr, nullptr, nullptr, nullptr);
}

/// Whether a response decision is about the main frame's document, the one that decides the
/// window's origin.
inline bool is_main_frame_document(WebKitResponsePolicyDecision* decision) {
    return webkit_response_policy_decision_is_main_frame_main_resource(decision);
}

/// Where a download goes: this API generation takes a file URI.
inline void set_download_destination(WebKitDownload* download, const char* path) {
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    webkit_download_set_destination(download, uri);
    g_free(uri);
}

/// Turns on a runtime web feature by id (for example "MediaRecorder"); false when unknown.
inline bool enable_feature(WebKitSettings* settings, const char* id) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), id) == 0) {
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
            found = true;
        }
    }
    webkit_feature_list_unref(features);
    return found;
#else
    (void)settings;
    (void)id;
    return false;
#endif
}

// Script message handlers with reply in a script world of their own, evaluation in that world,
// the main-frame test of response decisions and asynchronous download destinations all arrived
// in 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "The page bridge needs WebKitGTK 2.40 or newer"
#endif

}  // namespace orvanta::platform
