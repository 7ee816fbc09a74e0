// image.*: images made from raw RGBA, from encoded bytes (PNG, ICO, ...) or from a file.
#include "bridge/commands/commands.hpp"
#include "bridge/commands/confined.hpp"
#include "bridge/commands/image_resource.hpp"

namespace orvanta::bridge::commands {
namespace {

// Large enough for any icon or picture a page would hand over; bounds the allocation.
constexpr std::int64_t k_max_side = 8192;
// 64 MiB cap on image files read through the confined folders.
constexpr std::size_t k_max_file_bytes = 64 * 1024 * 1024;

// Width and height are bounded before the byte count is checked. This keeps width * height * 4 at
// most 8192 * 8192 * 4 = 268,435,456, well inside int64, and keeps the row stride 8192 * 4 =
// 32,768 inside int. For example, a 2 × 1 image needs exactly 8 bytes.
std::shared_ptr<image_resource> from_rgba(const call& c, std::string rgba, std::int64_t width,
                                          std::int64_t height) {
    if (width <= 0 || height <= 0 || width > k_max_side || height > k_max_side) {
        c.fail("image size must be between 1 and 8192 pixels");
    }
    if (static_cast<std::int64_t>(rgba.size()) != width * height * 4) {
        c.fail("'rgba' must hold width * height * 4 bytes");
    }
    // The pixel string is moved to the heap and handed to GBytes with a free function. The pixbuf
    // keeps its own reference to the bytes, so the unref below leaves the data alive as long as
    // the pixbuf is.
    auto* owned = new std::string(std::move(rgba));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    // Alpha channel on, 8 bits per sample, rows of exactly width * 4 bytes with no padding.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                  static_cast<int>(height), static_cast<int>(width * 4));
    g_bytes_unref(bytes);
    // image_resource takes over the pixbuf's reference.
    return std::make_shared<image_resource>(pixbuf);
}

// The whole buffer is written in one step, then the loader is closed; gdk-pixbuf picks the format
// from the bytes themselves.
std::shared_ptr<image_resource> decode(const call& c, const std::string& encoded) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(encoded.data()),
                                      encoded.size(), &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    // The pixbuf belongs to the loader, so an extra reference is taken before the loader is
    // unreffed.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    // Because of the && short-circuit, close may not have run when a write failed. Closing again
    // here with no error lets the loader finish before it is freed.
    if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    // The message is copied before the GError is freed. A load that reports success but yields no
    // pixbuf is refused as "unknown image format".
    std::string message = error ? error->message : "unknown image format";
    if (error) g_error_free(error);
    if (!pixbuf) c.fail("cannot decode image: " + message);
    return std::make_shared<image_resource>(pixbuf);
}

// Straight RGBA rows without padding, whatever the pixbuf's own layout.
boost::json::array rgba_of(GdkPixbuf* pixbuf) {
    // A pixbuf without alpha gets a copy with an alpha channel added, with no colour made
    // transparent. The other branch takes a reference, so the single unref at the end covers both
    // cases.
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf)
                          ? g_object_ref(pixbuf)
                          : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(rgba), height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* data = gdk_pixbuf_read_pixels(rgba);
    boost::json::array out;
    // The row stride can exceed width * 4, so each row is read from row * stride and the padding
    // is dropped. The result is a flat array of width * height * 4 numbers.
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        for (int i = 0; i < width * 4; ++i) out.push_back(data[row * stride + i]);
    }
    g_object_unref(rgba);
    return out;
}

}  // namespace

// Each element must be a JSON int64 from 0 to 255. Doubles such as 1.0, strings and out-of-range
// values are all refused.
std::string bytes_arg(const call& c, std::string_view name) {
    std::string out;
    const auto& items = c.array_arg(name);
    out.reserve(items.size());
    for (const auto& item : items) {
        if (!item.is_int64() || item.get_int64() < 0 || item.get_int64() > 255) {
            c.fail("'" + std::string(name) + "' must hold byte values 0 to 255");
        }
        out.push_back(static_cast<char>(item.get_int64()));
    }
    return out;
}

// A number is looked up as an existing image resource. A string is read as a file through the
// confined folders and decoded. Anything else is refused. confined turns a confinement refusal
// into a refusal naming the command.
std::shared_ptr<image_resource> image_arg(const call& c, app::shell& s, std::string_view name) {
    const auto* value = c.find(name);
    if (!value) c.fail("'" + std::string(name) + "' is required");
    if (value->is_number()) return s.resources.get<image_resource>(c, c.int_arg(name));
    if (value->is_string()) {
        // Image files are read from the program's own folders only.
        std::string path(value->get_string());
        return decode(c, confined(c, [&] { return s.folders.read_file(path, k_max_file_bytes); }));
    }
    c.fail("'" + std::string(name) + "' must be an image resource id or a file path");
}

void register_images(router& r, app::shell& s) {
    r.add("image.new", [&s](const call_ptr& c) {
        auto image =
            from_rgba(*c, bytes_arg(*c, "rgba"), c->int_arg("width"), c->int_arg("height"));
        c->resolve(s.resources.add(image));
    });
    r.add("image.from_bytes", [&s](const call_ptr& c) {
        c->resolve(s.resources.add(decode(*c, bytes_arg(*c, "bytes"))));
    });
    r.add("image.from_path", [&s](const call_ptr& c) {
        // Called only to check the type, so that a number given as 'path' is refused instead of
        // being taken as a resource id by image_arg.
        c->string_arg("path");
        c->resolve(s.resources.add(image_arg(*c, s, "path")));
    });
    r.add("image.rgba", [&s](const call_ptr& c) {
        // Answers the image's pixels as a flat RGBA byte array.
        c->resolve(rgba_of(s.resources.get<image_resource>(*c, c->int_arg("rid"))->pixbuf()));
    });
    r.add("image.size", [&s](const call_ptr& c) {
        GdkPixbuf* pixbuf = s.resources.get<image_resource>(*c, c->int_arg("rid"))->pixbuf();
        c->resolve(
            {{"width", gdk_pixbuf_get_width(pixbuf)}, {"height", gdk_pixbuf_get_height(pixbuf)}});
    });
}

}  // namespace orvanta::bridge::commands
