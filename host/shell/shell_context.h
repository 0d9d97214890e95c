#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/commands.h"
#include "core/events.h"

namespace lumvar {

// What the GTK half of the host shares with the desktop integration. The
// members are borrowed: the application owns the window and its widgets, and
// run() owns the rest for the life of the process.
struct ShellContext {
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;  // the window labelled "main"
  GtkBox* menu_slot = nullptr;  // empty box above the web view; the menu bar goes here
  WebKitWebView* view = nullptr;
  AppState* state = nullptr;
  AssetScope* assets = nullptr;
  Dispatcher* dispatcher = nullptr;
  EventSink* events = nullptr;
  MainLoop* loop = nullptr;
  bool automation = false;  // driven by WebDriver: non-unique, never hands paths over
};

}  // namespace lumvar
