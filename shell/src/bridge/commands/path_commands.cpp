// path.*: the user's and the application's folders, and path text operations (POSIX rules).
#include <glib.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {
namespace {

namespace fs = std::filesystem;

// Normalizes lexically, without touching the disk, then drops one trailing slash unless the text
// is just "/". For example, "a/b/../c/" becomes "a/c". An empty result, as from normalizing "",
// becomes ".", so callers never get empty text.
std::string lexical(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    if (text.size() > 1 && text.ends_with('/')) text.pop_back();
    return text.empty() ? "." : text;
}

// g_get_user_special_dir yields null when the user has no such folder set. That becomes nullopt,
// which path.resolve_directory reports as an unset directory.
std::optional<fs::path> special(GUserDirectory which) {
    const char* dir = g_get_user_special_dir(which);
    return dir ? std::optional<fs::path>(dir) : std::nullopt;
}

// Maps a directory name from the page to a folder; an unknown name gives nullopt. The app names
// append the configured identifier to the matching XDG base folder, so "appLog" is the user data
// folder, then the identifier, then "logs".
std::optional<fs::path> directory(const std::string& name, const std::string& identifier) {
    const fs::path home = g_get_home_dir();
    if (name == "home") return home;
    if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
    if (name == "cache") return fs::path(g_get_user_cache_dir());
    if (name == "config") return fs::path(g_get_user_config_dir());
    if (name == "data" || name == "localData") return fs::path(g_get_user_data_dir());
    if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
    if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
    if (name == "public") return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    if (name == "template") return special(G_USER_DIRECTORY_TEMPLATES);
    if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
    if (name == "font") return fs::path(g_get_user_data_dir()) / "fonts";
    // Only the environment is read for the runtime folder: when XDG_RUNTIME_DIR is unset there is
    // no answer, not a fallback.
    if (name == "runtime") {
        const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        return runtime ? std::optional<fs::path>(runtime) : std::nullopt;
    }
    if (name == "temp") return fs::path(g_get_tmp_dir());
    // read_symlink can throw fs::filesystem_error, which path.resolve_directory catches and turns
    // into a failed call carrying its message.
    if (name == "executable") return fs::read_symlink("/proc/self/exe").parent_path();
    // The program carries its resources inside the executable: its folder stands for them.
    if (name == "resource") return fs::read_symlink("/proc/self/exe").parent_path();
    if (name == "appConfig") return fs::path(g_get_user_config_dir()) / identifier;
    if (name == "appData" || name == "appLocalData")
        return fs::path(g_get_user_data_dir()) / identifier;
    if (name == "appCache") return fs::path(g_get_user_cache_dir()) / identifier;
    if (name == "appLog") return fs::path(g_get_user_data_dir()) / identifier / "logs";
    return std::nullopt;
}

// Collects an array argument as strings. The first element that is not a string fails the call
// with a message naming the argument.
std::vector<std::string> string_list(const call& c, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& item : c.array_arg(name)) {
        if (!item.is_string()) c.fail("'" + std::string(name) + "' must hold strings only");
        out.emplace_back(item.get_string());
    }
    return out;
}

}  // namespace

void register_paths(router& r, app::shell& s) {
    r.add("path.resolve_directory", [&s](const call_ptr& c) {
        std::string name = c->string_arg("directory");
        fs::path base;
        try {
            auto found = directory(name, s.config.app.identifier);
            if (!found) c->fail("unknown or unset directory '" + name + "'");
            base = *found;
        } catch (const fs::filesystem_error& error) {
            c->fail(error.what());
        }
        // An absolute "path" is refused, since appending it would replace the folder. A relative
        // one is appended and the whole normalized, so "a/../x" under "/c" gives "/c/x".
        if (auto rest = c->optional_string("path")) {
            fs::path relative(*rest);
            if (relative.is_absolute()) c->fail("'path' must be relative");
            base /= relative;
        }
        c->resolve(boost::json::string(lexical(base)));
    });
    r.add("path.resolve", [](const call_ptr& c) {
        // Starts from the process's working folder. With working folder "/home/u" and parts ["a",
        // "/etc", "b"], the result is "/etc/b".
        fs::path result = fs::current_path();
        for (const auto& part : string_list(*c, "paths")) result /= part;  // absolute parts restart
        c->resolve(boost::json::string(lexical(result)));
    });
    r.add("path.normalize", [](const call_ptr& c) {
        c->resolve(boost::json::string(lexical(c->string_arg("path"))));
    });
    r.add("path.join", [](const call_ptr& c) {
        fs::path result;
        for (const auto& part : string_list(*c, "paths")) {
            // Joining keeps appending, even after an absolute part, as path text joins do.
            result = result.empty() ? fs::path(part) : fs::path(result.string() + "/" + part);
        }
        // Lexical normalization collapses the doubled slash, so ["a", "/b"] joins to "a//b" and
        // resolves "a/b". An empty list resolves ".".
        c->resolve(boost::json::string(lexical(result)));
    });
    r.add("path.dirname", [](const call_ptr& c) {
        // "/a/b/" normalizes to "/a/b" with parent "/a". Both "/" and a bare name such as "a" have
        // no parent and fail the call.
        fs::path path = lexical(c->string_arg("path"));
        if (path == "/" || !path.has_parent_path()) c->fail("path has no parent");
        c->resolve(boost::json::string(path.parent_path().string()));
    });
    r.add("path.extname", [](const call_ptr& c) {
        // Gives the extension of the last part without its dot, so "x.tar.gz" gives "gz". A name
        // with no dot, or a dot-file such as ".bashrc", has no extension and fails the call.
        std::string ext = fs::path(lexical(c->string_arg("path"))).extension().string();
        if (ext.empty()) c->fail("path has no extension");
        c->resolve(boost::json::string(ext.substr(1)));
    });
    r.add("path.basename", [](const call_ptr& c) {
        std::string name = fs::path(lexical(c->string_arg("path"))).filename().string();
        // The "ext" suffix is cut only when it ends the name and is not the whole name. So
        // "notes.txt" with ".txt" gives "notes", while ".txt" with ".txt" stays ".txt".
        if (auto ext = c->optional_string("ext"); ext && name.ends_with(*ext) && name != *ext) {
            name.resize(name.size() - ext->size());
        }
        c->resolve(boost::json::string(name));
    });
    // Checks the text as given, without normalizing; under POSIX rules only a leading "/" makes it
    // absolute.
    r.add("path.is_absolute",
          [](const call_ptr& c) { c->resolve(fs::path(c->string_arg("path")).is_absolute()); });
}

}  // namespace orvanta::bridge::commands
