// dialog.*: the native save dialog. `dialog.save_file` asks the user where to put a file the page
// made (an export), with the page's suggested name, writes the bytes there and answers "saved",
// or "cancelled" when the user closed the dialog. The page proposes only a name; the place is
// the user's choice.
#include <gtk/gtk.h>

#include <fstream>
#include <memory>

#include "bridge/commands/commands.hpp"
#include "bridge/commands/save_payload.hpp"

namespace orvanta::bridge::commands {
namespace {

// Heap state for one open save dialog, passed to on_response as signal data. It holds the page's
// call until the user answers, the bytes to write and the dialog, which on_response releases.
struct pending_save {
    call_ptr c;
    std::string bytes;
    GtkFileChooserNative* dialog;
};

// close() flushes the stream, so the state check after it catches both a failed open and a failed
// write or flush. The code after each fail call relies on fail not returning; its command_error is
// caught in on_response.
void write_file(const call& c, const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) c.fail("could not write '" + path + "'");
}

// The unique_ptr takes back ownership, so the pending_save is freed on every path, including a
// rejected call. Any response other than accept, such as cancel or closing the dialog, resolves
// "cancelled" rather than rejecting.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<pending_save> save(static_cast<pending_save*>(data));
    try {
        if (response != GTK_RESPONSE_ACCEPT) {
            save->c->resolve(boost::json::string("cancelled"));
        } else {
            // GTK returns a newly allocated local path, or null when the chosen place has no local
            // path. The path is copied before g_free, and an empty result is refused before any
            // write.
            gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            std::string chosen = path ? path : "";
            g_free(path);
            if (chosen.empty()) save->c->fail("the chosen place is not a local file");
            write_file(*save->c, chosen, save->bytes);
            save->c->resolve(boost::json::string("saved"));
        }
    } catch (const command_error& error) {
        // Write failures become a rejection of the page's call instead of escaping into the GTK
        // main loop.
        save->c->reject(error.what());
    }
    // Drops the reference taken by gtk_file_chooser_native_new, which is held until the answer
    // arrives.
    g_object_unref(save->dialog);
}

}  // namespace

void register_dialogs(router& r, app::shell& s) {
    r.add("dialog.save_file", [&s](const call_ptr& c) {
        // The page's name goes through plain_file_name and is only proposed; the folder is the
        // user's pick.
        std::string name = plain_file_name(c->string_arg("name"));
        std::string data = c->string_arg("data");
        // Without an encoding, data is written exactly as given. With "base64" it is decoded
        // first, and any other value is refused.
        std::string encoding = c->optional_string("encoding").value_or("text");
        std::string bytes;
        if (encoding == "base64") {
            auto decoded = decode_base64(data);
            if (!decoded) c->fail("'data' is not base64");
            bytes = std::move(*decoded);
        } else if (encoding == "text") {
            bytes = std::move(data);
        } else {
            c->fail("'encoding' must be \"text\" or \"base64\"");
        }
        GtkFileChooserNative* dialog =
            gtk_file_chooser_native_new("Enregistrer le fichier", s.window_for(*c),
                                        GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer", "_Annuler");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // An existing file is replaced only after the user confirms in the dialog.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        // Starts in the user's download folder when the platform reports one; otherwise GTK's
        // default folder is used.
        if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
            gtk_file_chooser_set_current_folder(chooser, downloads);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        // Ownership passes to on_response. This handler returns without resolving, so the call
        // stays pending until the dialog answers.
        auto* save = new pending_save{c, std::move(bytes), dialog};
        g_signal_connect(dialog, "response", G_CALLBACK(on_response), save);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
}

}  // namespace orvanta::bridge::commands
