// Menu data → GTK widgets, with activation reported to the page and predefined items wired to
// the web view's editing commands and the window.
#include "bridge/commands/menu_model.hpp"

#include <algorithm>

#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {
namespace {

// Does nothing while there is no window. Editing commands go to the web view when one exists.
// close_window and quit both close the main window.
void run_predefined(app::shell& s, const std::string& what) {
    if (!s.window) return;
    auto edit = [&s](const char* command) {
        if (s.view) webkit_web_view_execute_editing_command(s.view, command);
    };
    if (what == "copy")
        edit(WEBKIT_EDITING_COMMAND_COPY);
    else if (what == "cut")
        edit(WEBKIT_EDITING_COMMAND_CUT);
    else if (what == "paste")
        edit(WEBKIT_EDITING_COMMAND_PASTE);
    else if (what == "select_all")
        edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    else if (what == "undo")
        edit(WEBKIT_EDITING_COMMAND_UNDO);
    else if (what == "redo")
        edit(WEBKIT_EDITING_COMMAND_REDO);
    else if (what == "minimize")
        gtk_window_iconify(s.window);
    else if (what == "maximize") {
        // Maximize toggles: a maximized window is restored, any other window is maximized.
        gtk_window_is_maximized(s.window) ? gtk_window_unmaximize(s.window)
                                          : gtk_window_maximize(s.window);
    } else if (what == "fullscreen") {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(s.window));
        // The state is read from the GdkWindow; a window not yet realized counts as not
        // fullscreen.
        bool full = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
        full ? gtk_window_unfullscreen(s.window) : gtk_window_fullscreen(s.window);
    } else if (what == "close_window" || what == "quit") {
        gtk_window_close(s.window);
    } else if (what == "about") {
        gtk_show_about_dialog(s.window, "program-name", "Orvanta", "version",
                              s.config.app.version.c_str(), nullptr);
    }
}

// Signal data for one menu widget. A weak_ptr keeps the widget from holding a removed node alive,
// and the closure notify set in item_widget frees the struct.
struct activation {
    app::shell* shell;
    std::weak_ptr<menu_node> node;
};

// Check items copy GTK's toggled state back into the node before reporting. Predefined items act
// natively and are not reported. Other items call the page handler with their id, if one is set,
// then emit menu-event.
void on_activate(GtkMenuItem* item, gpointer data) {
    auto* a = static_cast<activation*>(data);
    auto node = a->node.lock();
    if (!node) return;
    if (node->item_kind == "Check")
        node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
    if (node->item_kind == "Predefined") {
        run_predefined(*a->shell, node->predefined);
        return;
    }
    if (node->handler) a->shell->run_callback(node->handler, boost::json::string(node->id));
    a->shell->emit("menu-event", {{"id", node->id}});
}

GtkWidget* item_widget(app::shell& s, const std::shared_ptr<menu_node>& node,
                       GtkAccelGroup* accelerators) {
    // Separators get no label, accelerator or activate handler.
    if (node->item_kind == "Predefined" && node->predefined == "separator") {
        return gtk_separator_menu_item_new();
    }
    GtkWidget* item = nullptr;
    if (node->item_kind == "Check") {
        item = gtk_check_menu_item_new_with_mnemonic(node->text.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
    } else if (node->item_kind == "Icon" && node->icon) {
        item = gtk_menu_item_new();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
        // The icon is scaled to 16 × 16 on every build. The image widget keeps its own reference,
        // so the local one is dropped.
        GdkPixbuf* small =
            gdk_pixbuf_scale_simple(node->icon->pixbuf(), 16, 16, GDK_INTERP_BILINEAR);
        gtk_container_add(GTK_CONTAINER(box), gtk_image_new_from_pixbuf(small));
        g_object_unref(small);
        GtkWidget* label = gtk_accel_label_new(node->text.c_str());
        gtk_label_set_use_underline(GTK_LABEL(label), TRUE);
        // Binding the label to the item makes the item's accelerator show beside the text.
        gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(label), item);
        gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(item), box);
    } else {
        item = gtk_menu_item_new_with_mnemonic(node->text.c_str());
    }
    gtk_widget_set_sensitive(item, node->enabled);
    guint key = 0;
    GdkModifierType modifiers{};
    // Accelerators are added only when a group is given, which happens for the menu bar. Strings
    // that fail to parse are skipped without error.
    if (accelerators && parse_accelerator(node->accelerator, key, modifiers)) {
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers,
                                   GTK_ACCEL_VISIBLE);
    }
    // Submenus get no activate handler; their children are built recursively with the same
    // accelerator group.
    if (node->item_kind == "Submenu") {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item),
                                  build_gtk_menu(s, node, false, accelerators));
    } else {
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_activate), new activation{&s, node},
            [](gpointer d, GClosure*) { delete static_cast<activation*>(d); }, GConnectFlags(0));
    }
    return item;
}

}  // namespace

// Builds new widgets from the node tree on every call. show_all lets the caller pack or pop up the
// result directly.
GtkWidget* build_gtk_menu(app::shell& s, const std::shared_ptr<menu_node>& node, bool bar,
                          GtkAccelGroup* accelerators) {
    GtkWidget* menu = bar ? gtk_menu_bar_new() : gtk_menu_new();
    for (const auto& child : node->items) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item_widget(s, child, accelerators));
    }
    gtk_widget_show_all(menu);
    return menu;
}

// Turns "Mod+Mod+Key" text into GTK's syntax. For example, "CmdOrCtrl+Shift+S" becomes
// "<Control><Shift>s". For "Ctrl++", the last part is empty, gains a "+", and becomes
// "<Control>plus". One-character keys are lowercased; longer names such as "F5" are kept as given.
bool parse_accelerator(const std::string& text, guint& key, GdkModifierType& modifiers) {
    if (text.empty()) return false;
    std::string gtk;
    std::size_t start = 0;
    while (true) {
        std::size_t plus = text.find('+', start);
        std::string part =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        // This is the key part: either no '+' remains, or the '+' found is the last character.
        if (plus == std::string::npos || plus + 1 == text.size()) {
            if (plus != std::string::npos) part += "+";  // the key itself is '+'
            std::string lower = part;
            std::ranges::transform(lower, lower.begin(), ::tolower);
            gtk += lower == "+" ? "plus" : part.size() == 1 ? lower : part;
            break;
        }
        std::string lower = part;
        std::ranges::transform(lower, lower.begin(), ::tolower);
        if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" ||
            lower == "control" || lower == "cmd" || lower == "command") {
            gtk += "<Control>";
        } else if (lower == "shift") {
            gtk += "<Shift>";
        } else if (lower == "alt" || lower == "option") {
            gtk += "<Alt>";
        } else if (lower == "super" || lower == "meta") {
            gtk += "<Super>";
        } else {
            // An unknown modifier rejects the whole string.
            return false;
        }
        start = plus + 1;
    }
    gtk_accelerator_parse(gtk.c_str(), &key, &modifiers);
    // GTK leaves the key at 0 when it cannot parse the string.
    return key != 0;
}

// Runs every registered watcher, in the order they were added.
void menus_changed(app::shell& s) {
    for (auto& watcher : s.menu_watchers) watcher();
}

}  // namespace orvanta::bridge::commands
