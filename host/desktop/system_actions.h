#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/commands.h"
#include "core/result.h"

namespace lumvar {

struct DesktopState;

// Where open_in_editor looks for an editor, in order: the first launcher that
// exists, else the desktop application `desktop_id`, else the default
// application for `mime_type`.
struct EditorChoices {
  std::vector<std::string> launchers;
  std::string desktop_id;
  std::string mime_type;
};

// Visual Studio Code's launchers, its desktop entry, then the default text editor.
EditorChoices default_editor_choices();

// Opens a file or folder inside the added folders in an external editor; the
// editor is started, not waited for.
Outcome open_in_editor(const AppState& state, const EditorChoices& editor, const std::string& path);

// Shows the item selected in the file manager through the desktop's
// FileManager1 service on `bus` (may be null), else opens its parent folder
// with the default handler.
Outcome show_in_file_manager(const AppState& state, GDBusConnection* bus, const std::string& path);

// Replaces the clipboard's (CLIPBOARD selection) content with `text`.
Status<> clipboard_write(const std::string& text);

// Registers the system-action commands on the shell's host table.
void register_system_actions(DesktopState& desktop);

}  // namespace lumvar
