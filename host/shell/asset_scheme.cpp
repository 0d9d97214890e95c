#include "shell/asset_scheme.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "core/fd.h"
#include "files/asset_request.h"
#include "shell/scheme_response.h"

namespace lumvar {
namespace {

// Images are read whole; anything past this is not an image worth showing and
// would only stall the event loop.
constexpr std::size_t kMaxAssetBytes = std::size_t{64} * 1024 * 1024;

// The folder the descriptor really points at, as the kernel sees it now.
std::string opened_path(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target);
  return n > 0 && static_cast<std::size_t>(n) < sizeof target ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// A folder on the way could be swapped for a link between resolving the path
// and opening it, so the opened file is checked against the scope again.
std::optional<std::string> read_asset(const AssetScope& scope, const std::string& path) {
  const Fd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file) return std::nullopt;
  struct stat info {};
  if (!scope.allows(opened_path(file.get())) || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      std::cmp_greater(info.st_size, kMaxAssetBytes)) {
    return std::nullopt;
  }
  Result<std::string, int> bytes = read_to_end(file, kMaxAssetBytes);
  if (!bytes || bytes.value().size() > kMaxAssetBytes) return std::nullopt;
  return std::move(bytes).value();
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scope = *static_cast<const AssetScope*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the local host form is served; a remote-looking address never is.
  if (!uri || !g_str_has_prefix(uri, "lumvar-asset://localhost/")) {
    finish_scheme_request(request, 403, "Forbidden", "text/plain", "Forbidden");
    return;
  }
  const auto resolved = resolve_asset_request(scope, webkit_uri_scheme_request_get_path(request));
  if (!resolved.ok()) {
    const int status = resolved.error();
    finish_scheme_request(request, status, status == 404 ? "Not Found" : "Forbidden", "text/plain",
                          status == 404 ? "Not found" : "Forbidden");
    return;
  }
  std::optional<std::string> body = read_asset(scope, resolved.value().path);
  if (!body) {
    finish_scheme_request(request, 404, "Not Found", "text/plain", "Not found");
    return;
  }
  finish_scheme_request(request, 200, "OK", resolved.value().content_type, std::move(*body));
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetScope& scope) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, on_asset_request, const_cast<AssetScope*>(&scope),
                                         nullptr);  // NOLINT: read only
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace lumvar
