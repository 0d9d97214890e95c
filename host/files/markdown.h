#pragma once

#include <string>
#include <string_view>

namespace lumvar {

// True when the last component's extension is "md" or "markdown" in any ASCII
// case: Notes.MD and a.Markdown are Markdown; .md, readme.mdx, x.md.txt and
// "notes." are not.
bool is_markdown(std::string_view path);

// True when the folder holds a readable "CACHEDIR.TAG" that starts with the
// Cache Directory Tagging signature. Any error gives false.
bool is_cache_dir(const std::string& folder);
// The same for an open folder, or for the folder `name` inside an open folder;
// walks use these to avoid resolving whole paths again.
bool is_cache_dir_at(int folder_fd);
bool is_cache_dir_at(int parent_fd, const std::string& name);

}  // namespace lumvar
