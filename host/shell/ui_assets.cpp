/*
 * Looks up UI files in the embedded table, decompresses them in memory and names their content
 * type. Each call to load_ui_file decompresses afresh and returns its own copy, as nothing is
 * cached here.
 */
#include "shell/ui_assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace lumvar {

std::optional<std::string> load_ui_file(std::string_view path) {
  const auto& files = embedded_ui_files();
  // The binary search needs the table sorted by path in byte order; an entry out of order could be
  // missed.
  const auto found =
      std::ranges::lower_bound(files, path, {}, [](const EmbeddedFile& file) { return std::string_view(file.path); });
  if (found == files.end() || found->path != path) return std::nullopt;
  std::string out(found->original_size, '\0');
  std::size_t out_size = out.size();
  const auto status =
      BrotliDecoderDecompress(found->size, found->data, &out_size, reinterpret_cast<uint8_t*>(out.data()));
  // On entry out_size is the buffer's capacity, afterwards the bytes written, so output shorter
  // than recorded also counts as damage.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != found->original_size) return std::nullopt;
  return out;
}

const char* ui_content_type(std::string_view path) {
  struct Type {
    std::string_view extension;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
      {".woff", "font/woff"}, {".ttf", "font/ttf"},          {".map", "application/json"},
  };
  // Matching is case-sensitive and looks at the very end, so "/app.js.map" gets the ".map" type.
  for (const Type& type : kTypes) {
    if (path.ends_with(type.extension)) return type.type;
  }
  return "application/octet-stream";
}

}  // namespace lumvar
