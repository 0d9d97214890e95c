#pragma once

#include "platform/shell_context.h"

namespace lumvar {

// The window's own facilities the page may use: app version, theme, the folder
// picker and the default-handler opener. Registered under "shell:".
void register_shell_operations(ShellContext& shell);

// Schemes the default handler may open for the page; everything else is refused.
bool is_external_scheme(const char* uri);

}  // namespace lumvar
