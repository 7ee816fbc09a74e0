// Every GTK/WebKitGTK version difference the shell cares about, in one place.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace orvanta::platform {

/// Runs a script in the page's main world without waiting for its result.
inline void evaluate_script(WebKitWebView* view, const std::string& script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
#else
    webkit_web_view_run_javascript(view, script.c_str(), nullptr, nullptr, nullptr);
#endif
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

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "The page bridge needs script message handlers with reply (WebKitGTK 2.40 or newer)"
#endif

}  // namespace orvanta::platform
