#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumvar {

// One UI file as linked into the executable: Brotli-compressed bytes.
struct EmbeddedFile {
  const char* path;  // "/index.html", "/assets/index-abc.js"
  const unsigned char* data;
  std::size_t size;
  std::size_t original_size;
};

// The table generated at build time from the UI build's output.
const std::vector<EmbeddedFile>& embedded_ui_files();

// The decompressed file at `path`, or none when the table has no such file or
// its bytes are damaged.
std::optional<std::string> load_ui_file(std::string_view path);

// A content type for a UI file, by its extension.
const char* ui_content_type(std::string_view path);

}  // namespace lumvar
