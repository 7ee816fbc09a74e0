// menu.*: pages build menus as resources, show them as the window's menu bar or as a popup,
// and edit them; every shown copy is rebuilt after a change. The macOS-only commands are refused.
#include "bridge/commands/commands.hpp"
#include "bridge/commands/menu_model.hpp"

namespace orvanta::bridge::commands {
namespace {

using node_ptr = std::shared_ptr<menu_node>;

// The kind strings make_node accepts. std::less<> lets lookups use other string types without
// building a temporary.
const std::set<std::string, std::less<>> k_kinds{"Menu",  "Submenu", "MenuItem",
                                                 "Check", "Icon",    "Predefined"};
// The predefined names run_predefined acts on; "separator" becomes a separator widget instead.
const std::set<std::string, std::less<>> k_predefined{
    "separator", "copy",     "cut",        "paste",        "select_all", "undo", "redo",
    "minimize",  "maximize", "fullscreen", "close_window", "quit",       "about"};

// Declared ahead because make_node and items_from call each other for nested option objects.
node_ptr make_node(const call& c, app::shell& s, const std::string& kind,
                   const boost::json::object& options, std::int64_t handler);

node_ptr node_arg(const call& c, app::shell& s, std::int64_t rid) {
    return s.resources.get<menu_node>(c, rid);
}

// Items given to a menu: resource ids of existing items, or option objects made on the spot.
std::vector<node_ptr> items_from(const call& c, app::shell& s, const boost::json::array& list) {
    std::vector<node_ptr> out;
    for (const auto& entry : list) {
        if (entry.is_number()) {
            auto rid = entry.to_number<std::int64_t>();
            out.push_back(node_arg(c, s, rid));
        } else if (entry.is_object()) {
            const auto& o = entry.get_object();
            const auto* kind = o.if_contains("kind");
            if (!kind || !kind->is_string()) c.fail("each new item needs a 'kind'");
            // Items built inline from options get no handler, so they report only through the
            // menu-event event. Each one becomes its own resource.
            out.push_back(make_node(c, s, std::string(kind->get_string()), o, 0));
        } else {
            c.fail("'items' must hold resource ids or item options");
        }
    }
    return out;
}

// The kind is checked first, then the text fields, flags, predefined name, icon and items. The
// node is added as a resource only after its own checks pass, but nested items built by items_from
// are already resources by then.
node_ptr make_node(const call& c, app::shell& s, const std::string& kind,
                   const boost::json::object& options, std::int64_t handler) {
    if (!k_kinds.contains(kind)) c.fail("unknown menu item kind '" + kind + "'");
    auto node = std::make_shared<menu_node>();
    node->item_kind = kind;
    node->handler = handler;
    // An absent or null key gives an empty string; any other non-string value is refused.
    auto text = [&](const char* key) -> std::string {
        const auto* v = options.if_contains(key);
        if (!v || v->is_null()) return {};
        if (!v->is_string()) c.fail(std::string("'") + key + "' must be a string");
        return std::string(v->get_string());
    };
    // An absent or null key gives the fallback; any other non-boolean value is refused.
    auto flag = [&](const char* key, bool fallback) {
        const auto* v = options.if_contains(key);
        if (!v || v->is_null()) return fallback;
        if (!v->is_bool()) c.fail(std::string("'") + key + "' must be true or false");
        return v->get_bool();
    };
    node->text = text("text");
    node->accelerator = text("accelerator");
    node->enabled = flag("enabled", true);
    node->checked = flag("checked", false);
    if (kind == "Predefined") {
        node->predefined = text("item");
        if (!k_predefined.contains(node->predefined)) {
            c.fail("unknown predefined item '" + node->predefined + "'");
        }
        // A predefined item without text shows its name, for example "copy".
        if (node->text.empty()) node->text = node->predefined;
    }
    // An icon is taken only when given as a number; other values are ignored. It is stored for any
    // kind, but item_widget draws it only for Icon items.
    if (const auto* icon = options.if_contains("icon"); icon && icon->is_number()) {
        node->icon = s.resources.get<image_resource>(c, icon->to_number<std::int64_t>());
    }
    if (const auto* items = options.if_contains("items"); items && !items->is_null()) {
        if (!node->is_container()) c.fail("only Menu and Submenu hold items");
        if (!items->is_array()) c.fail("'items' must be an array");
        node->items = items_from(c, s, items->get_array());
    }
    // The id is read after the node is added so the fallback can use the new resource id; for
    // example, rid 7 gives id "7".
    node->rid = s.resources.add(node);
    node->id = text("id");
    if (node->id.empty()) node->id = std::to_string(node->rid);
    return node;
}

// Whether `target` is `node` or sits anywhere below it: adding such an item would make a cycle.
bool reaches(const node_ptr& node, const node_ptr& target) {
    // Depth-first search. If submenu B already sits inside menu A, appending A to B finds B below
    // A, and the append is refused.
    if (node == target) return true;
    return std::ranges::any_of(node->items,
                               [&](const node_ptr& child) { return reaches(child, target); });
}

// Answered as a [rid, id, kind] triple by menu.remove_at, menu.items and menu.get.
boost::json::array describe(const node_ptr& node) {
    return {node->rid, boost::json::string(node->id), boost::json::string(node->item_kind)};
}

node_ptr container_arg(const call& c, app::shell& s) {
    auto node = node_arg(c, s, c.int_arg("rid"));
    if (!node->is_container()) c.fail("resource is a menu item, not a menu");
    return node;
}

// Depth-first in item order, so the first match wins; the starting node itself is never compared.
// Ids come from the page and can repeat.
node_ptr find_by_id(const node_ptr& node, const std::string& id) {
    for (const auto& child : node->items) {
        if (child->id == id) return child;
        if (auto found = child->is_container() ? find_by_id(child, id) : nullptr) return found;
    }
    return nullptr;
}

// Rebuilds the menu bar from scratch. The old bar is destroyed even when the window menu is being
// cleared.
void show_window_menu(app::shell& s) {
    if (!s.layout) return;
    if (s.menu_bar) gtk_widget_destroy(s.menu_bar);
    s.menu_bar = nullptr;
    auto node = std::static_pointer_cast<menu_node>(s.window_menu);
    if (!node) return;
    // One accelerator group for the whole process. The previous group is removed before a new one
    // is added so old shortcuts stop firing. The window keeps its own reference, which is why the
    // local one is dropped.
    static GtkAccelGroup* accelerators = nullptr;
    if (accelerators) gtk_window_remove_accel_group(s.window, accelerators);
    accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(s.window, accelerators);
    g_object_unref(accelerators);
    s.menu_bar = build_gtk_menu(s, node, true, accelerators);
    gtk_box_pack_start(s.layout, s.menu_bar, FALSE, FALSE, 0);
}

// File, Edit, Window and Help submenus made only of predefined items. Each nested option object
// becomes its own resource through make_node.
node_ptr default_menu(const call& c, app::shell& s) {
    auto predefined = [&](const char* what) {
        return boost::json::object{{"kind", "Predefined"}, {"item", what}};
    };
    auto submenu = [&](const char* text, boost::json::array items) {
        return boost::json::object{
            {"kind", "Submenu"}, {"text", text}, {"items", std::move(items)}};
    };
    boost::json::object options{
        {"items",
         {submenu("_File", {predefined("close_window")}),
          submenu("_Edit", {predefined("undo"), predefined("redo"), predefined("separator"),
                            predefined("cut"), predefined("copy"), predefined("paste"),
                            predefined("select_all")}),
          submenu("_Window", {predefined("minimize"), predefined("maximize"),
                              predefined("separator"), predefined("close_window")}),
          submenu("_Help", {predefined("about")})}}};
    return make_node(c, s, "Menu", options, 0);
}

// Registers a command that edits one item and rebuilds shown menus.
template <class Edit>
void edit(router& r, app::shell& s, const char* name, Edit change) {
    // change may refuse the call before menus_changed runs, so a refused edit rebuilds nothing.
    r.add(name, [&s, change](const call_ptr& c) {
        auto node = node_arg(*c, s, c->int_arg("rid"));
        change(*c, *node);
        menus_changed(s);
        c->resolve();
    });
}

}  // namespace

void register_menus(router& r, app::shell& s) {
    // Registered once, so every menus_changed call rebuilds the window's menu bar.
    s.menu_watchers.push_back([&s] { show_window_menu(s); });

    // 'options' is optional; a handler of 0 means no page callback. The answer is [rid, id].
    r.add("menu.new", [&s](const call_ptr& c) {
        const auto* options = c->find("options");
        if (options && !options->is_object()) c->fail("'options' must be an object");
        auto node = make_node(*c, s, c->string_arg("kind"),
                              options ? options->get_object() : boost::json::object{},
                              c->optional_int("handler").value_or(0));
        c->resolve({node->rid, boost::json::string(node->id)});
    });
    // Every item is checked for a cycle before anything is inserted, so a refused list leaves the
    // menu unchanged. The position is clamped, so SIZE_MAX appends, and position 10 in a 3-item
    // menu also appends.
    auto add_items = [&s](const call& c, std::size_t position) {
        auto menu = container_arg(c, s);
        auto items = items_from(c, s, c.array_arg("items"));
        for (const auto& item : items) {
            if (reaches(item, menu)) c.fail("a menu cannot hold itself");
        }
        position = std::min(position, menu->items.size());
        menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(position),
                           items.begin(), items.end());
        menus_changed(s);
    };
    r.add("menu.append", [&s, add_items](const call_ptr& c) {
        add_items(*c, SIZE_MAX);
        c->resolve();
    });
    r.add("menu.prepend", [add_items](const call_ptr& c) {
        add_items(*c, 0);
        c->resolve();
    });
    r.add("menu.insert", [add_items](const call_ptr& c) {
        std::int64_t position = c->int_arg("position");
        if (position < 0) c->fail("'position' must not be negative");
        add_items(*c, static_cast<std::size_t>(position));
        c->resolve();
    });
    r.add("menu.remove", [&s](const call_ptr& c) {
        auto menu = container_arg(*c, s);
        auto item = node_arg(*c, s, c->int_arg("item"));
        // std::erase removes every occurrence of the item and returns how many it removed; zero is
        // refused.
        if (!std::erase(menu->items, item)) c->fail("the item is not in this menu");
        menus_changed(s);
        c->resolve();
    });
    r.add("menu.remove_at", [&s](const call_ptr& c) {
        auto menu = container_arg(*c, s);
        std::int64_t position = c->int_arg("position");
        // An out-of-range position answers null instead of refusing.
        if (position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) {
            c->resolve(nullptr);
            return;
        }
        auto removed = menu->items[static_cast<std::size_t>(position)];
        menu->items.erase(menu->items.begin() + position);
        menus_changed(s);
        c->resolve(describe(removed));
    });
    r.add("menu.items", [&s](const call_ptr& c) {
        boost::json::array list;
        for (const auto& item : container_arg(*c, s)->items) list.push_back(describe(item));
        c->resolve(list);
    });
    r.add("menu.get", [&s](const call_ptr& c) {
        auto found = find_by_id(container_arg(*c, s), c->string_arg("id"));
        c->resolve(found ? boost::json::value(describe(found)) : boost::json::value(nullptr));
    });
    // The result of window_for is unused; the call is made for its own checks. A popup gets no
    // accelerator group, so its shortcuts are not active.
    r.add("menu.popup", [&s](const call_ptr& c) {
        auto menu = container_arg(*c, s);
        s.window_for(*c);
        GtkWidget* popup = build_gtk_menu(s, menu, false, nullptr);
        gtk_menu_attach_to_widget(GTK_MENU(popup), GTK_WIDGET(s.view), nullptr);
        // The menu frees itself once it has been shown and closed.
        g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                             // Destruction waits for an idle callback, so the menu still exists
                             // while GTK finishes the click that closed it.
                             g_idle_add(
                                 [](gpointer m) {
                                     gtk_widget_destroy(GTK_WIDGET(m));
                                     return G_SOURCE_REMOVE;
                                 },
                                 w);
                         }),
                         nullptr);
        // When 'at' is an object, the menu opens at a 1 × 1 rectangle at x, y in the view's
        // window, with fractions truncated. Otherwise it opens at the pointer; a non-object 'at'
        // is ignored.
        if (const auto* at = c->find("at"); at && at->is_object()) {
            const auto& o = at->get_object();
            const auto* x = o.if_contains("x");
            const auto* y = o.if_contains("y");
            if (!x || !y || !x->is_number() || !y->is_number()) c->fail("'at' must be {x, y}");
            GdkRectangle point{static_cast<int>(x->to_number<double>()),
                               static_cast<int>(y->to_number<double>()), 1, 1};
            gtk_menu_popup_at_rect(GTK_MENU(popup), gtk_widget_get_window(GTK_WIDGET(s.view)),
                                   &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
        } else {
            gtk_menu_popup_at_pointer(GTK_MENU(popup), nullptr);
        }
        c->resolve();
    });
    r.add("menu.create_default", [&s](const call_ptr& c) {
        auto node = default_menu(*c, s);
        c->resolve({node->rid, boost::json::string(node->id)});
    });
    // Linux has no application-wide menu: the application menu is the main window's menu bar.
    auto set_window_menu = [&s](const call_ptr& c) {
        // Answers the previous window menu as [rid, id], or null when there was none.
        auto menu = container_arg(*c, s);
        auto previous = std::static_pointer_cast<menu_node>(s.window_menu);
        s.window_menu = menu;
        show_window_menu(s);
        c->resolve(previous ? boost::json::value({previous->rid, boost::json::string(previous->id)})
                            : boost::json::value(nullptr));
    };
    // The app menu skips the window check that menu.set_as_window_menu makes.
    r.add("menu.set_as_app_menu", set_window_menu);
    r.add("menu.set_as_window_menu", [&s, set_window_menu](const call_ptr& c) {
        s.window_for(*c);
        set_window_menu(c);
    });
    for (const char* name :
         {"menu.set_as_windows_menu_for_nsapp", "menu.set_as_help_menu_for_nsapp"}) {
        r.add(name, [](const call_ptr& c) {
            c->reject("command '" + c->command() + "' not available on Linux (macOS only)");
        });
    }
    r.add("menu.text", [&s](const call_ptr& c) {
        c->resolve(boost::json::string(node_arg(*c, s, c->int_arg("rid"))->text));
    });
    r.add("menu.is_enabled",
          [&s](const call_ptr& c) { c->resolve(node_arg(*c, s, c->int_arg("rid"))->enabled); });
    r.add("menu.is_checked", [&s](const call_ptr& c) {
        auto node = node_arg(*c, s, c->int_arg("rid"));
        // Reading the checked state is allowed only on Check items; other kinds are refused.
        if (node->item_kind != "Check") c->fail("only Check items have a checked state");
        c->resolve(node->checked);
    });
    edit(r, s, "menu.set_text", [](const call& c, menu_node& n) { n.text = c.string_arg("text"); });
    edit(r, s, "menu.set_enabled",
         [](const call& c, menu_node& n) { n.enabled = c.bool_arg("enabled"); });
    edit(r, s, "menu.set_checked", [](const call& c, menu_node& n) {
        if (n.item_kind != "Check") c.fail("only Check items have a checked state");
        n.checked = c.bool_arg("checked");
    });
    edit(r, s, "menu.set_accelerator", [](const call& c, menu_node& n) {
        // A missing accelerator clears the shortcut. A given one, such as "CmdOrCtrl+S", must
        // parse before it is stored.
        std::string accelerator = c.optional_string("accelerator").value_or("");
        guint key = 0;
        GdkModifierType modifiers{};
        if (!accelerator.empty() && !parse_accelerator(accelerator, key, modifiers)) {
            c.fail("'" + accelerator + "' is not an accelerator");
        }
        n.accelerator = accelerator;
    });
    edit(r, s, "menu.set_icon", [&s](const call& c, menu_node& n) {
        if (n.item_kind != "Icon") c.fail("only Icon items have an icon");
        // Without 'icon' the icon is cleared; otherwise it is a resource id or a path inside the
        // confined folders.
        n.icon = c.find("icon") ? image_arg(c, s, "icon") : nullptr;
    });
}

}  // namespace orvanta::bridge::commands
