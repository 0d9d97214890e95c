#include "platform/startup_marks.h"

#include <glib.h>

#include <cstdio>
#include <set>
#include <string>

namespace lumvar {

bool startup_marks_enabled() {
  static const bool enabled = g_strcmp0(g_getenv("LUMVAR_STARTUP_MARKS"), "1") == 0;
  return enabled;
}

void mark_startup(const char* name) {
  if (!startup_marks_enabled()) return;
  // Main-thread only, like every caller: the marks are taken on the GTK loop.
  static std::set<std::string> seen;
  if (!seen.insert(name).second) return;
  std::printf("%s %" G_GINT64_FORMAT "\n", name, g_get_monotonic_time());
  std::fflush(stdout);
}

}  // namespace lumvar
