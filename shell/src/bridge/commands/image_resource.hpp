// An image a page holds by resource id (used by image.*, menu icons and tray icons).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "app/shell.hpp"

namespace orvanta::bridge::commands {

class image_resource : public app::resource {
  public:
    explicit image_resource(GdkPixbuf* pixbuf) : m_pixbuf(pixbuf) {}  // takes the reference
    ~image_resource() override { g_object_unref(m_pixbuf); }
    image_resource(const image_resource&) = delete;
    image_resource& operator=(const image_resource&) = delete;
    std::string_view kind() const override { return "image"; }
    GdkPixbuf* pixbuf() const { return m_pixbuf; }

  private:
    GdkPixbuf* m_pixbuf;
};

/// Reads an image argument: a resource id, or the path of an image file inside the program's own
/// folders.
std::shared_ptr<image_resource> image_arg(const call& c, app::shell& s, std::string_view name);

/// Reads `name` as an array of byte values 0..255.
std::string bytes_arg(const call& c, std::string_view name);

}  // namespace orvanta::bridge::commands
