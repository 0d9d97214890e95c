#pragma once

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/commands.h"
#include "core/events.h"

// The toolkit's types, declared the way GTK and WebKitGTK declare them, so the
// context can be shared without pulling either toolkit into every includer.
using GtkApplication = struct _GtkApplication;
using GtkWindow = struct _GtkWindow;
using GtkBox = struct _GtkBox;
using WebKitWebView = struct _WebKitWebView;

namespace lumvar {

// What the window shell shares with the desktop integration. The members are
// borrowed: the application owns the window and its widgets, and run() owns
// the rest for the life of the process.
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
