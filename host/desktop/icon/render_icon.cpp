// Build-time tool: draws the application's SVG icon at the size the window
// and the About box show it, and writes a C++ source holding the PNG bytes.
// At run time the icon is then a PNG, which GdkPixbuf decodes with its
// built-in loader; drawing the SVG there would load librsvg into the host
// at every start for one small picture.
//   lumvar_render_icon ICON.svg SIZE OUT.cpp
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gobject_ptr.h"

namespace {

std::string byte_list(const guchar* bytes, gsize size) {
  std::string out;
  out.reserve(size * 6);
  char cell[8];
  for (gsize i = 0; i < size; ++i) {
    std::snprintf(cell, sizeof cell, "0x%02x,", static_cast<unsigned>(bytes[i]));
    out += cell;
    if (i % 16 == 15) out += '\n';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ICON.svg SIZE OUT.cpp\n", argv[0]);
    return EXIT_FAILURE;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "SIZE must be a whole number of pixels, 16 to 1024: %s\n", argv[2]);
    return EXIT_FAILURE;
  }
  GError* error = nullptr;
  const auto pixbuf = lumvar::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file_at_size(argv[1], static_cast<int>(size), static_cast<int>(size), &error));
  gchar* png_bytes = nullptr;
  gsize png_size = 0;
  const bool saved =
      pixbuf && gdk_pixbuf_save_to_buffer(pixbuf.get(), &png_bytes, &png_size, "png", &error, nullptr) != FALSE;
  const lumvar::GCharPtr png(png_bytes);
  const lumvar::GErrorPtr failure(error);
  if (!saved) {
    std::fprintf(stderr, "cannot draw %s: %s\n", argv[1], failure ? failure->message : "unknown error");
    return EXIT_FAILURE;
  }
  std::ofstream out(argv[3], std::ios::trunc);
  out << "// Generated from packaging/ by lumvar_render_icon at build time; edit the SVG there instead.\n"
      << "#include <span>\n\nnamespace lumvar {\n"
      << "namespace {\nconst unsigned char kPng[] = {\n"
      << byte_list(reinterpret_cast<const guchar*>(png.get()), png_size) << "};\n}  // namespace\n"
      << "extern const std::span<const unsigned char> kAppIconPng;\n"
      << "const std::span<const unsigned char> kAppIconPng(kPng);\n"
      << "}  // namespace lumvar\n";
  return out ? EXIT_SUCCESS : EXIT_FAILURE;
}
