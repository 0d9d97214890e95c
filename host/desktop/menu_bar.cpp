/*
 * Turns the rows of `menu_layout` into GTK widgets, puts the finished bar into the window and
 * routes the items the user activates. An item carries its meaning as object data: a string
 * identifier that `on_command` passes to `handle_menu_event`, or a `StandardItem` that
 * `on_standard` carries out directly. Building and installing are separate steps, so a build that
 * fails never touches the bar on screen. The signal handlers keep a plain pointer to the
 * `DesktopState`, which must therefore outlive the installed menu.
 */
#include "desktop/menu_bar.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "desktop/about.h"
#include "desktop/menu_events.h"
#include "desktop/menu_layout.h"
#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

constexpr const char* kIdKey = "lumvar-menu-id";
constexpr const char* kStandardKey = "lumvar-standard-item";

// Serves command, host command and check items alike; `handle_menu_event` tells them apart by
// identifier. A choice is dropped while the state or the event sink is missing.
void on_command(GtkMenuItem* item, gpointer data) {
  auto& desktop = *static_cast<DesktopState*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
  if (id && desktop.shell.state && desktop.shell.events) {
    handle_menu_event(id, *desktop.shell.state, *desktop.shell.events, &desktop.window);
  }
}

void run_editing_command(DesktopState& desktop, const char* command) {
  if (desktop.shell.view) webkit_web_view_execute_editing_command(desktop.shell.view, command);
}

void on_standard(GtkMenuItem* item, gpointer data) {
  auto& desktop = *static_cast<DesktopState*>(data);
  const auto which = static_cast<StandardItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kStandardKey)));
  switch (which) {
    case StandardItem::About:
      show_about_dialog(desktop.shell.window);
      return;
    case StandardItem::Hide:
      // Minimised, the window keeps its entry in the task bar or dock; hidden
      // outright it would have no way back.
      return desktop.window.minimize();
    case StandardItem::Quit:
      g_application_quit(G_APPLICATION(desktop.shell.app));
      return;
    case StandardItem::Undo:
      return run_editing_command(desktop, WEBKIT_EDITING_COMMAND_UNDO);
    case StandardItem::Redo:
      return run_editing_command(desktop, WEBKIT_EDITING_COMMAND_REDO);
    case StandardItem::Cut:
      return run_editing_command(desktop, WEBKIT_EDITING_COMMAND_CUT);
    case StandardItem::Copy:
      return run_editing_command(desktop, WEBKIT_EDITING_COMMAND_COPY);
    case StandardItem::Paste:
      return run_editing_command(desktop, WEBKIT_EDITING_COMMAND_PASTE);
    case StandardItem::FullScreen:
      return desktop.window.toggle_fullscreen();
    case StandardItem::Minimize:
      return desktop.window.minimize();
    case StandardItem::Maximize:
      return desktop.window.toggle_maximized();
    case StandardItem::None:
      return;
  }
}

GtkWidget* new_item_widget(const MenuItemSpec& spec) {
  switch (spec.kind) {
    case MenuItemKind::Separator:
      return gtk_separator_menu_item_new();
    case MenuItemKind::Check: {
      GtkWidget* item = gtk_check_menu_item_new_with_mnemonic(spec.text.c_str());
      // Must happen before `append_item` connects `on_command`: changing the mark emits
      // "activate", which would flip the always-on-top flag during the build.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), spec.checked ? TRUE : FALSE);
      return item;
    }
    case MenuItemKind::Command:
    case MenuItemKind::HostCommand:
    case MenuItemKind::Standard:
      return gtk_menu_item_new_with_mnemonic(spec.text.c_str());
  }
  // Reached only by a value outside the enum; `append_item` turns the null into an error.
  return nullptr;
}

Status<> add_accelerator(GtkWidget* item, GtkAccelGroup* group, const std::string& accelerator) {
  // No shortcut counts as success, which also lets separators through.
  if (accelerator.empty()) return Done{};
  Result<std::string> name = gtk_accelerator(accelerator);
  if (!name) return fail(name.error());
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(name.value().c_str(), &key, &modifiers);
  // GTK reports a failed parse by setting the key to 0. "Ctrl+Q" arrives here as "<Control>q" and
  // parses; a misspelt key name stops the whole build.
  if (key == 0) return fail("unknown key in accelerator \"" + accelerator + "\"");
  // The key emits the same "activate" signal as a click, so both reach the same handler, and the
  // visible flag shows the key beside the item's text.
  gtk_widget_add_accelerator(item, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
  return Done{};
}

// The new item is floating until appended; on failure it is sunk and dropped.
Status<> append_item(DesktopState& desktop, GtkWidget* menu, GtkAccelGroup* group, const MenuItemSpec& spec) {
  GtkWidget* item = new_item_widget(spec);
  if (!item) return fail("unknown menu item kind");
  auto owned = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(item)));
  // Done before the item joins the menu, so on this early return `owned` holds the only reference
  // and frees the widget.
  if (Status<> keyed = add_accelerator(item, group, spec.accelerator); !keyed) return keyed;
  if (spec.kind == MenuItemKind::Command || spec.kind == MenuItemKind::HostCommand ||
      spec.kind == MenuItemKind::Check) {
    // The widget gets its own copy of the identifier, freed with it, because `spec` belongs to a
    // temporary layout that is gone when the user picks the item.
    g_object_set_data_full(G_OBJECT(item), kIdKey, g_strdup(spec.id.c_str()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(on_command), &desktop);
  } else if (spec.kind == MenuItemKind::Standard) {
    // The enum value is stored in the pointer itself, so there is nothing to free.
    g_object_set_data(G_OBJECT(item), kStandardKey, GINT_TO_POINTER(static_cast<int>(spec.standard)));
    g_signal_connect(item, "activate", G_CALLBACK(on_standard), &desktop);
  }
  // The menu takes its own reference, which keeps the item alive after `owned` is released.
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return Done{};
}

void report(const std::string& line) { std::fprintf(stderr, "[lumvar] %s\n", line.c_str()); }

}  // namespace

Result<BuiltMenu> build_menu_impl(DesktopState& desktop, bool japanese, bool always_on_top) {
  BuiltMenu built;
  // Sinking the floating reference makes `built` the owner, so an early return on failure drops
  // the bar together with the menus already attached to it.
  built.bar = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref_sink(gtk_menu_bar_new())));
  built.accelerators = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  for (const MenuSpec& spec : menu_layout(japanese, always_on_top)) {
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(menu), built.accelerators.get());
    GtkWidget* title = gtk_menu_item_new_with_mnemonic(spec.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(built.bar.get()), title);
    for (const MenuItemSpec& item : spec.items) {
      if (Status<> added = append_item(desktop, menu, built.accelerators.get(), item); !added) {
        return fail(std::move(added).error());
      }
    }
  }
  return built;
}

Status<> install_menu(DesktopState& desktop, const BuiltMenu& menu) {
  ShellContext& shell = desktop.shell;
  // Checked before anything is removed, so this failure leaves the old bar in place.
  if (!shell.menu_slot || !shell.window) return fail(std::string("the window has no place for a menu bar"));
  // GTK returns a fresh list here, so destroying the children does not disturb the walk over it.
  const GListPtr old(gtk_container_get_children(GTK_CONTAINER(shell.menu_slot)));
  for (GList* child = old.get(); child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  // The key group belongs to the window, not to the bar, so destroying the old bar does not detach
  // it.
  if (desktop.accelerators) gtk_window_remove_accel_group(shell.window, desktop.accelerators.get());
  gtk_window_add_accel_group(shell.window, menu.accelerators.get());
  // Remembered so that the next install can detach this group.
  desktop.accelerators = menu.accelerators;
  // The box takes its own reference, so the bar stays when the caller's `BuiltMenu` goes away.
  gtk_box_pack_start(shell.menu_slot, menu.bar.get(), FALSE, FALSE, 0);
  gtk_widget_show_all(menu.bar.get());
  return Done{};
}

void rebuild_menu(DesktopState& desktop, bool japanese, bool always_on_top) {
  Result<BuiltMenu> built = build_menu_impl(desktop, japanese, always_on_top);
  if (!built) return report("menu rebuild failed: " + built.error());
  if (Status<> installed = install_menu(desktop, built.value()); !installed) {
    report("set_menu failed: " + installed.error());
  }
}

}  // namespace lumvar
