// Menus as plain data a page builds and edits by resource id; GTK widgets are made from the data
// each time a menu is shown (a widget can have one parent, a menu may be shown in several places).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell.hpp"
#include "bridge/commands/image_resource.hpp"

namespace orvanta::bridge::commands {

struct menu_node : app::resource {
    std::string item_kind;  ///< Menu, Submenu, MenuItem, Check, Icon, Predefined
    std::string id;
    std::uint32_t rid = 0;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::string accelerator;  ///< as written by the page, e.g. "CmdOrCtrl+Shift+K"
    std::shared_ptr<image_resource> icon;
    std::string predefined;    ///< for Predefined: separator, copy, paste, quit ...
    std::int64_t handler = 0;  ///< page callback for activation
    std::vector<std::shared_ptr<menu_node>> items;

    std::string_view kind() const override { return "menu"; }
    bool is_container() const { return item_kind == "Menu" || item_kind == "Submenu"; }
};

/// A GtkMenu (or GtkMenuBar when `bar`) for `node`'s items; floating reference.
GtkWidget* build_gtk_menu(app::shell& s, const std::shared_ptr<menu_node>& node, bool bar,
                          GtkAccelGroup* accelerators);

/// "CmdOrCtrl+Shift+K" → key and modifiers; false when the text is not an accelerator.
bool parse_accelerator(const std::string& text, guint& key, GdkModifierType& modifiers);

/// Rebuilds every shown copy of the menus after a change.
void menus_changed(app::shell& s);

}  // namespace orvanta::bridge::commands
