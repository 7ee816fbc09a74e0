// Benchmark floor: the least a GTK 3 + WebKitGTK 4.1 window needs to show the front end. It
// serves the same export folder straight from disk under its own scheme (same page resolution,
// no compression, no bridge, no persistent data) and prints "entry page painted" like orvanta.
//
//   orvanta_bench_floor_window DIST_FOLDER
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/asset_paths.hpp"

namespace {

// Root of the export folder. main sets it once before any page loads, and serve reads it for every
// request.
std::filesystem::path g_root;

void serve(WebKitURISchemeRequest* request, gpointer) {
    for (const auto& key :
         orvanta::assets::candidate_keys(webkit_uri_scheme_request_get_uri(request))) {
        // Keys begin with '/', which substr(1) drops; joining an absolute key would replace g_root
        // instead of extending it.
        std::filesystem::path file = g_root / key.substr(1);
        gchar* data = nullptr;
        gsize size = 0;
        // Directories, missing files and unreadable files fall through to the next candidate key.
        if (!std::filesystem::is_regular_file(file) ||
            !g_file_get_contents(file.c_str(), &data, &size, nullptr)) {
            continue;
        }
        // The stream owns data from here and frees it with g_free when it is done.
        GInputStream* stream =
            g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
        std::string type(orvanta::assets::content_type(key));
        webkit_uri_scheme_response_set_content_type(response, type.c_str());
        // The type is set both on the response and as an HTTP header.
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", type.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        // After finishing, only this function's own references are dropped; the response still
        // holds the stream.
        g_object_unref(response);
        g_object_unref(stream);
        return;
    }
    // No candidate matched, so the request ends with a not-found error.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // Disconnecting on the first finished load means later loads never add another paint handler.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load), nullptr);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    // The handler is connected with data 1, so it can remove itself by matching that data and
    // print only once.
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer) {
                         g_signal_handlers_disconnect_matched(c, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                              nullptr,
                                                              reinterpret_cast<gpointer>(1));
                         std::printf("entry page painted\n");
                         std::fflush(stdout);
                     }),
                     reinterpret_cast<gpointer>(1));
    // Queues a redraw so that a paint, and with it after-paint, happens even when nothing else
    // changes.
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted; a usage error exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta_bench_floor_window DIST_FOLDER\n");
        return 2;
    }
    g_root = argv[1];
    gtk_init(nullptr, nullptr);
    // An ephemeral data manager keeps no persistent data between runs.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
    // Registering "floor" as secure lets the page run as it would under the program's own scheme.
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(context), "floor");
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orvanta");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(view, "floor://localhost/index.html");
    gtk_widget_show_all(window);
    // Runs until the window is destroyed, which quits the main loop.
    gtk_main();
    return 0;
}
