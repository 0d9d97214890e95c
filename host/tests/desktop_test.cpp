#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/events.h"
#include "desktop/editor_launchers.h"
#include "desktop/hand_over.h"
#include "desktop/menu_events.h"
#include "desktop/menu_layout.h"
#include "desktop/monitor_rule.h"
#include "desktop/print_request.h"
#include "desktop/startup_settings.h"
#include "files_test_fixture.h"

namespace lumvar {
namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------- menu layout

// One menu as a reader sees it: its title, then each item as "text" with
// " [id]" for the host's own items and " <accelerator>" when it has one;
// separators are "-".
struct ShownMenu {
  std::string title;
  std::vector<std::string> items;
};

std::vector<ShownMenu> shown(const std::vector<MenuSpec>& bar) {
  std::vector<ShownMenu> out;
  for (const MenuSpec& menu : bar) {
    ShownMenu one{menu.title, {}};
    for (const MenuItemSpec& item : menu.items) {
      if (item.kind == MenuItemKind::Separator) {
        one.items.emplace_back("-");
        continue;
      }
      std::string line = item.text;
      if (!item.id.empty()) line += " [" + item.id + "]";
      if (!item.accelerator.empty()) line += " <" + item.accelerator + ">";
      one.items.push_back(line);
    }
    out.push_back(one);
  }
  return out;
}

void expect_menus(const std::vector<ShownMenu>& actual, const std::vector<ShownMenu>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].title, expected[i].title);
    EXPECT_EQ(actual[i].items, expected[i].items) << "menu " << expected[i].title;
  }
}

TEST(MenuLayout, EnglishBarMatchesTheProductTables) {
  expect_menus(
      shown(menu_layout(false, false)),
      {
          {"_Lumvar", {"_About Lumvar", "-", "_Hide Lumvar", "-", "_Quit Lumvar <Ctrl+Q>"}},
          {"_File",
           {"_Add Folder… [add-folder] <Ctrl+O>", "-", "_Print… [print] <Ctrl+P>", "-",
            "_Close File [close-file] <Ctrl+W>", "Close _Window [close-window] <Shift+Ctrl+W>"}},
          {"_Edit",
           {"_Undo <Ctrl+Z>", "_Redo <Shift+Ctrl+Z>", "-", "Cu_t <Ctrl+X>", "_Copy <Ctrl+C>",
            "Copy as _Markdown [copy-markdown] <Shift+Ctrl+C>", "_Paste <Ctrl+V>", "-",
            "Select _All [select-all] <Ctrl+A>"}},
          {"_View",
           {"Toggle _Sidebar [toggle-sidebar] <Ctrl+B>", "Toggle _Right Pane [toggle-right-pane]",
            "Toggle _Outline [toggle-outline]", "-", "_Next Change [next-change] <Alt+Down>",
            "_Previous Change [previous-change] <Alt+Up>", "-", "Zoom _In [zoom-in] <Ctrl+=>",
            "Zoom O_ut [zoom-out] <Ctrl+->", "A_ctual Size [actual-size] <Ctrl+0>", "-", "Toggle _Full Screen <F11>"}},
          {"_Window", {"Always on _Top [toggle-always-on-top]", "-", "Mi_nimize", "_Maximize"}},
          {"_Help", {"Lumvar _Website [help-website]"}},
      });
}

TEST(MenuLayout, JapaneseBarMatchesTheProductTables) {
  expect_menus(
      shown(menu_layout(true, false)),
      {
          {"_Lumvar", {"Lumvarについて(_A)", "-", "Lumvarを隠す(_H)", "-", "Lumvarを終了(_Q) <Ctrl+Q>"}},
          {"ファイル(_F)",
           {"フォルダを追加(_A)… [add-folder] <Ctrl+O>", "-", "プリント(_P)… [print] <Ctrl+P>", "-",
            "ファイルを閉じる(_C) [close-file] <Ctrl+W>", "ウインドウを閉じる(_W) [close-window] <Shift+Ctrl+W>"}},
          {"編集(_E)",
           {"取り消す(_U) <Ctrl+Z>", "やり直す(_R) <Shift+Ctrl+Z>", "-", "カット(_T) <Ctrl+X>", "コピー(_C) <Ctrl+C>",
            "Markdownとしてコピー(_M) [copy-markdown] <Shift+Ctrl+C>", "ペースト(_P) <Ctrl+V>", "-",
            "すべてを選択(_A) [select-all] <Ctrl+A>"}},
          {"表示(_V)",
           {"サイドバーを表示/非表示(_S) [toggle-sidebar] <Ctrl+B>", "右ペインを表示/非表示(_R) [toggle-right-pane]",
            "アウトラインを表示/非表示(_O) [toggle-outline]", "-", "次の変更(_N) [next-change] <Alt+Down>",
            "前の変更(_P) [previous-change] <Alt+Up>", "-", "拡大(_I) [zoom-in] <Ctrl+=>",
            "縮小(_U) [zoom-out] <Ctrl+->", "実際のサイズ(_C) [actual-size] <Ctrl+0>", "-",
            "フルスクリーンにする/解除(_F) <F11>"}},
          {"ウインドウ(_W)", {"常に手前に表示(_T) [toggle-always-on-top]", "-", "しまう(_N)", "最大化(_M)"}},
          {"ヘルプ(_H)", {"Lumvar 公式サイト(_W) [help-website]"}},
      });
}

// Alt+letter must reach exactly one menu of the bar and one item of an open
// menu; a clash makes GTK cycle between the two instead of acting.
TEST(MenuLayout, MnemonicsAreDistinctWithinEachLevel) {
  const auto key_of = [](const std::string& text) {
    const auto at = text.find('_');
    EXPECT_NE(at, std::string::npos) << text << " has no mnemonic";
    EXPECT_EQ(text.find('_', at + 1), std::string::npos) << text << " has two";
    return at == std::string::npos || at + 1 >= text.size() ? '?' : static_cast<char>(std::tolower(text[at + 1]));
  };
  for (const bool japanese : {false, true}) {
    std::set<char> titles;
    for (const MenuSpec& menu : menu_layout(japanese, false)) {
      EXPECT_TRUE(titles.insert(key_of(menu.title)).second) << menu.title;
      std::set<char> items;
      for (const MenuItemSpec& item : menu.items) {
        if (item.kind == MenuItemKind::Separator) continue;
        EXPECT_TRUE(items.insert(key_of(item.text)).second) << item.text;
      }
    }
  }
}

TEST(MenuLayout, OnlyTheAlwaysOnTopItemIsACheckItemAndItsMarkFollowsTheFlag) {
  for (const bool japanese : {false, true}) {
    for (const bool on : {false, true}) {
      std::vector<std::string> checks;
      for (const MenuSpec& menu : menu_layout(japanese, on)) {
        for (const MenuItemSpec& item : menu.items) {
          if (item.kind == MenuItemKind::Check) {
            checks.push_back(item.id);
            EXPECT_EQ(item.checked, on);
          } else {
            EXPECT_FALSE(item.checked) << item.text;
          }
        }
      }
      EXPECT_EQ(checks, std::vector<std::string>{"toggle-always-on-top"});
    }
  }
}

TEST(MenuLayout, WindowAndHelpMenusCarryTheirRoles) {
  const std::vector<MenuSpec> bar = menu_layout(false, false);
  std::vector<MenuRole> roles;
  for (const MenuSpec& menu : bar) roles.push_back(menu.role);
  EXPECT_EQ(roles, (std::vector<MenuRole>{MenuRole::Plain, MenuRole::Plain, MenuRole::Plain, MenuRole::Plain,
                                          MenuRole::Window, MenuRole::Help}));
}

// Every key works in GTK's notation and no two items fight over one key.
TEST(MenuLayout, AcceleratorsAreValidAndDistinct) {
  std::set<std::string> seen;
  for (const MenuSpec& menu : menu_layout(false, false)) {
    for (const MenuItemSpec& item : menu.items) {
      if (item.accelerator.empty()) continue;
      Result<std::string> gtk = gtk_accelerator(item.accelerator);
      ASSERT_TRUE(gtk.ok()) << item.accelerator << ": " << gtk.error();
      EXPECT_TRUE(seen.insert(gtk.value()).second) << "two items use " << gtk.value();
    }
  }
}

// The page hears of the menu's commands, in menu order, and of no item the
// host acts on itself or the window handles.
TEST(MenuLayout, ForwardedIdentifiersAreTheCommandItems) {
  std::vector<std::string> commands;
  std::set<std::string> host_own;
  for (const MenuSpec& menu : menu_layout(false, false)) {
    for (const MenuItemSpec& item : menu.items) {
      if (item.kind == MenuItemKind::Command) commands.emplace_back(item.id);
      if (item.kind == MenuItemKind::HostCommand || item.kind == MenuItemKind::Check) host_own.insert(item.id);
    }
  }
  EXPECT_EQ(std::vector<std::string>(forwarded_menu_ids().begin(), forwarded_menu_ids().end()), commands);
  EXPECT_EQ(host_own, (std::set<std::string>{std::string(kCloseWindowId), std::string(kAlwaysOnTopId)}));
  EXPECT_EQ(std::set<std::string>(commands.begin(), commands.end()).size(), commands.size()) << "an id twice";
}

TEST(MenuLayout, GtkAcceleratorNotation) {
  const struct {
    const char* given;
    const char* gtk;  // null: refused
  } cases[] = {
      {"Ctrl+O", "<Control>o"},     {"Shift+Ctrl+W", "<Shift><Control>w"},
      {"Ctrl+=", "<Control>equal"}, {"Ctrl+-", "<Control>minus"},
      {"Ctrl+0", "<Control>0"},     {"F11", "F11"},
      {"Alt+F4", "<Alt>F4"},        {"Hyper+X", nullptr},
      {"Ctrl+", nullptr},           {"", nullptr},
  };
  for (const auto& c : cases) {
    Result<std::string> gtk = gtk_accelerator(c.given);
    if (c.gtk) {
      ASSERT_TRUE(gtk.ok()) << c.given;
      EXPECT_EQ(gtk.value(), c.gtk) << c.given;
    } else {
      EXPECT_FALSE(gtk.ok()) << c.given;
    }
  }
}

TEST(MenuLayout, JapaneseOnlyForExactlyJa) {
  EXPECT_TRUE(is_japanese_locale("ja"));
  for (const char* other : {"en", "JA", "Ja", "ja-JP", "ja_JP", " ja", "ja ", "", "jap"}) {
    EXPECT_FALSE(is_japanese_locale(other)) << '"' << other << '"';
  }
}

// ---------------------------------------------------------- menu-event handler

// Records what the handler asked of the window.
class FakeWindow : public DesktopWindow {
 public:
  void set_always_on_top(bool on) override { calls.emplace_back(on ? "above:on" : "above:off"); }
  void close_application() override { calls.emplace_back("close"); }

  std::vector<std::string> calls;
};

// Records emitted events, with whether a print request was pending at the
// moment each one left.
class RecordingSink : public EventSink {
 public:
  explicit RecordingSink(AppState& state) : state_(state) {}
  bool emit(std::string_view name, const Json& payload) override {
    const bool print_pending = state_.print_requested_at.with([](const auto& at) { return at.has_value(); });
    events.push_back({std::string(name), payload, print_pending});
    return true;
  }
  struct Event {
    std::string name;
    Json payload;
    bool print_pending;
  };
  std::vector<Event> events;

 private:
  AppState& state_;
};

class MenuEvents : public ::testing::Test {
 protected:
  void choose(std::string_view id, bool with_window = true) {
    handle_menu_event(id, state, sink, with_window ? &window : nullptr);
  }
  AppState state;
  FakeWindow window;
  RecordingSink sink{state};
};

TEST_F(MenuEvents, ForwardedItemsSendTheirIdentifierAndNothingElse) {
  for (const std::string_view id : forwarded_menu_ids()) {
    sink.events.clear();
    choose(id);
    ASSERT_EQ(sink.events.size(), 1u) << id;
    EXPECT_EQ(sink.events[0].name, kEventMenu);
    EXPECT_EQ(sink.events[0].payload, Json(std::string(id)));
  }
  EXPECT_TRUE(window.calls.empty());
  EXPECT_FALSE(state.always_on_top.load());
}

TEST_F(MenuEvents, PrintIsStampedBeforeThePageHearsOfIt) {
  const Clock::time_point before = Clock::now();
  choose("print");
  const Clock::time_point after = Clock::now();
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_TRUE(sink.events[0].print_pending);
  const auto stamped = state.print_requested_at.with([](const auto& at) { return at; });
  ASSERT_TRUE(stamped.has_value());
  EXPECT_LE(before, stamped.value());
  EXPECT_LE(stamped.value(), after);
  // Only Print stamps a request.
  state.print_requested_at.with([](auto& at) { at.reset(); });
  choose("zoom-in");
  EXPECT_FALSE(sink.events.back().print_pending);
}

// The window itself asks the page to save; the menu sends nothing of its own.
TEST_F(MenuEvents, CloseWindowClosesTheApplicationWithoutAMenuEvent) {
  choose("close-window");
  EXPECT_EQ(window.calls, std::vector<std::string>{"close"});
  EXPECT_TRUE(sink.events.empty());
  choose("close-window", false);  // no window: nothing to do, nothing sent
  EXPECT_TRUE(sink.events.empty());
}

TEST_F(MenuEvents, AlwaysOnTopTwiceReturnsToTheFirstStateFromEitherStart) {
  for (const bool start : {false, true}) {
    state.always_on_top.store(start);
    window.calls.clear();
    sink.events.clear();
    choose("toggle-always-on-top");
    choose("toggle-always-on-top");
    EXPECT_EQ(state.always_on_top.load(), start);
    const std::string first = start ? "above:off" : "above:on";
    const std::string second = start ? "above:on" : "above:off";
    EXPECT_EQ(window.calls, (std::vector<std::string>{first, second}));
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0].name, kEventAlwaysOnTop);
    EXPECT_EQ(sink.events[0].payload, Json(!start));
    EXPECT_EQ(sink.events[1].payload, Json(start));
  }
}

TEST_F(MenuEvents, AlwaysOnTopWithoutAWindowStillFlipsAndReports) {
  choose("toggle-always-on-top", false);
  EXPECT_TRUE(state.always_on_top.load());
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].payload, Json(true));
}

TEST_F(MenuEvents, UnknownAndStandardIdentifiersAreIgnored) {
  for (const char* id : {"", "Print", "toggle-sidebar ", "about", "copy", "quit", "always-on-top", "lumvar://menu"}) {
    choose(id);
  }
  EXPECT_TRUE(sink.events.empty());
  EXPECT_TRUE(window.calls.empty());
  EXPECT_FALSE(state.always_on_top.load());
}

// --------------------------------------------------------------- print request

TEST(PrintRequest, FreshForTwentyNineWholeSecondsAndOnlyOnce) {
  AppState state;
  const Clock::time_point t = Clock::now();
  EXPECT_FALSE(take_fresh_print_request(state, t)) << "no request";

  const struct {
    std::chrono::milliseconds age;
    bool fresh;
  } cases[] = {{std::chrono::milliseconds(0), true},
               {std::chrono::milliseconds(29'999), true},
               {std::chrono::milliseconds(30'000), false},
               {std::chrono::milliseconds(120'000), false}};
  for (const auto& c : cases) {
    record_print_request(state, t);
    EXPECT_EQ(take_fresh_print_request(state, t + c.age), c.fresh) << c.age.count() << " ms";
    EXPECT_FALSE(take_fresh_print_request(state, t + c.age)) << "a second take after " << c.age.count() << " ms";
  }
}

// ------------------------------------------------------------------- hand-over

TEST(HandOver, UrisBecomeLocalPaths) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/a%20b.md", "/tmp/a b.md"},
      {"file://localhost/tmp/x.md", "/tmp/x.md"},
      {"FILE://LocalHost/tmp/x.md", "/tmp/x.md"},
      {"file:/tmp/no-authority.md", "/tmp/no-authority.md"},
      {"file:///tmp/%E3%83%8E%E3%83%BC%E3%83%88.md", "/tmp/ノート.md"},
      {"file:///tmp/%FF%FEbad.md",
       "/tmp/\xEF\xBF\xBD\xEF\xBF\xBD"
       "bad.md"},
      {"file:///tmp/100%25%.md", "/tmp/100%%.md"},
      {"file:///tmp/%zz.md", "/tmp/%zz.md"},
      {"file:///tmp/q.md?line=3#top", "/tmp/q.md"},
      {"file:///", "/"},
      {"file://server/share/x.md", std::nullopt},
      {"file://localhost.example/x.md", std::nullopt},
      {"https://example.com/a.md", std::nullopt},
      {"sftp://host/home/a.md", std::nullopt},
      {"trash:///a.md", std::nullopt},
      {"file:relative.md", std::nullopt},
      {"/tmp/plain-path.md", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(local_path_from_uri(c.uri), c.path) << c.uri;
}

class CountingSink : public EventSink {
 public:
  bool emit(std::string_view name, const Json& payload) override {
    names.emplace_back(name);
    payloads.push_back(payload);
    return accept;
  }
  bool accept = true;
  std::vector<std::string> names;
  std::vector<Json> payloads;
};

TEST(HandOver, OneEventPerHandOverThatQueuedSomethingAndPathsInOrder) {
  AppState state;
  CountingSink sink;
  EXPECT_EQ(queue_handed_over(state, sink, {"file:///a/1.md", "file:///a/2%20x.md", "file:///a/3.md"}), 3u);
  EXPECT_EQ(sink.names, std::vector<std::string>{kEventOpenFiles});
  EXPECT_EQ(sink.payloads, std::vector<Json>{Json(nullptr)});

  // A remote URL alone queues nothing and tells nobody.
  EXPECT_EQ(queue_handed_over(state, sink, {"file://server/a/4.md"}), 0u);
  EXPECT_EQ(queue_handed_over(state, sink, {}), 0u);
  EXPECT_EQ(sink.names.size(), 1u);

  // Mixed: only the local one, the same file again stays a duplicate; an event
  // the page does not take still leaves the paths queued.
  sink.accept = false;
  EXPECT_EQ(queue_handed_over(state, sink, {"https://x/y.md", "file:///a/1.md"}), 1u);
  EXPECT_EQ(sink.names.size(), 2u);

  EXPECT_EQ(take_pending_open_paths(state), (std::vector<std::string>{"/a/1.md", "/a/2 x.md", "/a/3.md", "/a/1.md"}));
  EXPECT_TRUE(take_pending_open_paths(state).empty());
}

// ----------------------------------------------------------- start-up settings

TEST(StartupSettings, ReadKeyByKeyOverDefaults) {
  const struct {
    const char* text;
    bool on_top;
    bool japanese;
  } cases[] = {
      {"", false, false},
      {"not json", false, false},
      {R"({"locale": "ja")", false, false},  // cut short
      {"[true]", false, false},
      {"null", false, false},
      {R"({"locale": "ja"})", false, true},
      {R"({"locale": "ja-JP"})", false, false},
      {R"({"locale": "JA"})", false, false},
      {R"({"locale": ["ja"]})", false, false},
      {R"({"alwaysOnTop": true, "locale": "en"})", true, false},
      {R"({"alwaysOnTop": "true"})", false, false},
      {R"({"alwaysOnTop": 1})", false, false},
      {R"({"alwaysOnTop": false, "locale": "ja", "theme": "dark", "window": 7})", false, true},
  };
  for (const auto& c : cases) {
    const StartupSettings settings = parse_startup_settings(c.text);
    EXPECT_EQ(settings.always_on_top, c.on_top) << c.text;
    EXPECT_EQ(settings.japanese_menu, c.japanese) << c.text;
  }
}

TEST(StartupSettings, WindowPlacementIsConvertedAndClamped) {
  const std::int32_t max_i = INT32_MAX;
  const std::int32_t min_i = INT32_MIN;
  const struct {
    const char* window;
    std::optional<std::vector<std::int64_t>> placement;  // x, y, width, height
  } cases[] = {
      {R"({"x": 10, "y": 20, "width": 800, "height": 600})", std::vector<std::int64_t>{10, 20, 800, 600}},
      {R"({"x": 10.9, "y": -3.7, "width": 800.5, "height": 600.99})", std::vector<std::int64_t>{10, -3, 800, 600}},
      {R"({"x": 1e12, "y": -1e12, "width": 5e9, "height": 300})",
       std::vector<std::int64_t>{max_i, min_i, UINT32_MAX, 300}},
      {R"({"x": 18446744073709551615, "y": 0, "width": 640, "height": 400})",
       std::vector<std::int64_t>{max_i, 0, 640, 400}},
      {R"({"x": 10, "y": 20, "width": 0, "height": 600})", std::nullopt},
      {R"({"x": 10, "y": 20, "width": 800, "height": 0.5})", std::nullopt},
      {R"({"x": 10, "y": 20, "width": -800, "height": 600})", std::nullopt},
      {R"({"x": 10, "width": 800, "height": 600})", std::nullopt},
      {R"({"x": "10", "y": 20, "width": 800, "height": 600})", std::nullopt},
      {R"({"x": null, "y": 20, "width": 800, "height": 600})", std::nullopt},
      {R"([10, 20, 800, 600])", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"window": )") + c.window + "}";
    const StartupSettings settings = parse_startup_settings(text);
    ASSERT_EQ(settings.placement.has_value(), c.placement.has_value()) << c.window;
    if (!c.placement) continue;
    const WindowPlacement& p = settings.placement.value();
    EXPECT_EQ((std::vector<std::int64_t>{p.x, p.y, p.width, p.height}), c.placement.value()) << c.window;
  }
}

TEST(StartupSettings, DeeplyNestedGarbageGivesTheDefaults) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const StartupSettings settings = parse_startup_settings(deep);
  EXPECT_FALSE(settings.always_on_top);
  EXPECT_FALSE(settings.placement.has_value());
}

// settings.json as the store finds it in the data directory.
class StoredSettings : public ::testing::Test {
 protected:
  StoredSettings() {
    if (const char* old = std::getenv("LUMVAR_DATA_DIR")) old_ = old;
    ::setenv("LUMVAR_DATA_DIR", tree.root().c_str(), 1);
  }
  ~StoredSettings() override {
    if (old_) {
      ::setenv("LUMVAR_DATA_DIR", old_->c_str(), 1);
    } else {
      ::unsetenv("LUMVAR_DATA_DIR");
    }
  }
  TempTree tree;
  std::optional<std::string> old_;
};

TEST_F(StoredSettings, ValidFileIsRead) {
  tree.file("settings.json",
            R"({"alwaysOnTop": true, "locale": "ja", "window": {"x": 5, "y": 6, "width": 700, "height": 500}})");
  const StartupSettings settings = read_startup_settings();
  EXPECT_TRUE(settings.always_on_top);
  EXPECT_TRUE(settings.japanese_menu);
  ASSERT_TRUE(settings.placement.has_value());
  EXPECT_EQ(settings.placement.value().width, 700u);
}

TEST_F(StoredSettings, MissingUnreadableOrMalformedFilesGiveTheDefaults) {
  const auto expect_defaults = [](const char* what) {
    const StartupSettings settings = read_startup_settings();
    EXPECT_FALSE(settings.always_on_top) << what;
    EXPECT_FALSE(settings.japanese_menu) << what;
    EXPECT_FALSE(settings.placement.has_value()) << what;
  };
  expect_defaults("missing");
  tree.file("settings.json", "{\"alwaysOnTop\": true,");
  expect_defaults("not JSON");
  tree.file("settings.json", "{\"alwaysOnTop\": true, \"locale\": \"ja\xff\"}");
  expect_defaults("not UTF-8");
  ::unlink(tree.path("settings.json").c_str());
  tree.dir("settings.json");
  expect_defaults("a folder");
}

TEST_F(StoredSettings, AFileThatCannotBeOpenedGivesTheDefaults) {
  const std::string file = tree.file("settings.json", R"({"alwaysOnTop": true, "locale": "ja"})");
  ::chmod(file.c_str(), 0);
  const std::string seen = run_unprivileged([] {
    const StartupSettings settings = read_startup_settings();
    return std::string(settings.always_on_top || settings.japanese_menu ? "read" : "defaults");
  });
  EXPECT_EQ(seen, "defaults");
}

// ---------------------------------------------------------------- monitor rule

TEST(MonitorRule, KeepsReachableWindowsAndCentresLostOnes) {
  const PixelRect hd{0, 0, 1920, 1080};
  const PixelRect side{1920, 0, 1280, 1024};
  const PixelRect left{-1600, 0, 1600, 900};
  const struct {
    const char* name;
    PixelRect window;
    std::vector<PixelRect> monitors;
    std::optional<PixelRect> primary;
    std::optional<std::vector<std::int64_t>> moved_to;
  } cases[] = {
      {"well inside", {100, 100, 800, 600}, {hd}, hd, std::nullopt},
      {"120 px across the right edge", {1800, 100, 800, 600}, {hd}, hd, std::nullopt},
      {"119 px across the right edge", {1801, 100, 800, 600}, {hd}, hd, std::vector<std::int64_t>{560, 240}},
      {"120 px across the left edge", {-680, 100, 800, 600}, {hd}, hd, std::nullopt},
      {"40 px above the bottom", {100, 1040, 800, 600}, {hd}, hd, std::nullopt},
      {"39 px above the bottom", {100, 1041, 800, 600}, {hd}, hd, std::vector<std::int64_t>{560, 240}},
      {"on a detached monitor", {3000, 200, 800, 600}, {hd}, hd, std::vector<std::int64_t>{560, 240}},
      {"wider than the primary", {5000, 0, 2500, 600}, {hd}, hd, std::vector<std::int64_t>{0, 240}},
      {"taller than the primary", {5000, 0, 800, 1500}, {hd}, hd, std::vector<std::int64_t>{560, 0}},
      {"odd halves truncate",
       {5000, 0, 800, 600},
       {{0, 0, 1921, 1081}},
       PixelRect{0, 0, 1921, 1081},
       std::vector<std::int64_t>{560, 240}},
      {"on the secondary monitor", {2000, 100, 800, 600}, {hd, side}, hd, std::nullopt},
      {"lost, primary on the right",
       {-5000, -5000, 800, 600},
       {hd, side},
       side,
       std::vector<std::int64_t>{1920 + 240, 212}},
      {"monitor left of the origin", {-1500, 50, 800, 600}, {left, hd}, hd, std::nullopt},
      {"no primary monitor", {3000, 200, 800, 600}, {hd}, std::nullopt, std::nullopt},
      {"no monitors listed", {3000, 200, 800, 600}, {}, hd, std::nullopt},
      {"far edges beyond 32 bits",
       {INT32_MAX, INT32_MAX, UINT32_MAX, UINT32_MAX},
       {hd},
       hd,
       std::vector<std::int64_t>{0, 0}},
  };
  for (const auto& c : cases) {
    const std::optional<PixelPoint> moved = recentred_position(c.window, c.monitors, c.primary);
    ASSERT_EQ(moved.has_value(), c.moved_to.has_value()) << c.name;
    if (moved) {
      EXPECT_EQ((std::vector<std::int64_t>{moved->x, moved->y}), c.moved_to.value()) << c.name;
    }
  }
}

// ---------------------------------------------------------- editor launchers

TEST(EditorLaunchers, FirstRegularFileWinsAndLinksToOneCount) {
  TempTree tree;
  const std::string missing = tree.path("missing/code");
  const std::string folder = tree.dir("folder/code");
  const std::string first = tree.file("first/code", "#!/bin/sh\n");
  const std::string second = tree.file("second/code", "#!/bin/sh\n");
  const std::string linked = tree.link("linked-code", second);
  const std::string dangling = tree.link("dangling-code", tree.path("nowhere"));
  const struct {
    std::vector<std::string> candidates;
    std::optional<std::string> chosen;
  } cases[] = {
      {{first, second}, first},     {{missing, second, first}, second},          {{folder, first}, first},
      {{dangling, linked}, linked}, {{missing, folder, dangling}, std::nullopt}, {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(first_existing_launcher(c.candidates), c.chosen);
}

}  // namespace
}  // namespace lumvar
