// The system actions with real child processes: editor launchers, desktop
// entries and default applications are small recorder scripts, found through
// a private set of XDG folders, so nothing on the machine is ever opened.
#include <dirent.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "desktop/about.h"
#include "desktop/system_actions.h"
#include "files/roots.h"
#include "files_test_fixture.h"
#include "platform/gobject_ptr.h"

namespace lumvar {
namespace {

using namespace std::chrono_literals;

// Each recorder writes one file per start: its own name, then its arguments,
// one per line, into $LUMVAR_TEST_RECORD.
constexpr const char* kRecorder = R"(#!/bin/sh
out="$LUMVAR_TEST_RECORD/$$"
{ basename "$0"; for arg in "$@"; do printf '%s\n' "$arg"; done; } > "$out.tmp" && mv "$out.tmp" "$out.done"
)";

std::string desktop_entry(const std::string& exec, const char* mime_types) {
  return std::string("[Desktop Entry]\nType=Application\nName=Recorder\nExec=") + exec + "\nMimeType=" + mime_types +
         "\n";
}

// GLib reads the XDG folders once per process, so they are set before the
// first test runs and kept for the whole run.
class RecorderDesktop : public ::testing::Environment {
 public:
  void SetUp() override {
    tree_ = std::make_unique<TempTree>();
    const std::string bin = tree_->dir("bin");
    tree_->file("bin/record", kRecorder);
    ::chmod((bin + "/record").c_str(), 0755);
    for (const char* name : {"code", "code-desktop", "text-editor", "file-manager"}) {
      tree_->link(std::string("bin/") + name, bin + "/record");
    }
    tree_->file("data/applications/code.desktop", desktop_entry(bin + "/code-desktop %F", ""));
    tree_->file("data/applications/lumvar-test-text.desktop", desktop_entry(bin + "/text-editor %f", "text/plain;"));
    tree_->file("data/applications/lumvar-test-files.desktop",
                desktop_entry(bin + "/file-manager %f", "inode/directory;"));
    tree_->file("config/mimeapps.list",
                "[Default Applications]\ntext/plain=lumvar-test-text.desktop\n"
                "inode/directory=lumvar-test-files.desktop\n");
    ::setenv("XDG_DATA_HOME", tree_->path("data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", tree_->dir("none").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", tree_->path("config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", tree_->path("none").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
  }
  void TearDown() override { tree_.reset(); }

  static std::string bin(const std::string& name) { return instance->tree_->path("bin/" + name); }
  static RecorderDesktop* instance;

 private:
  std::unique_ptr<TempTree> tree_;
};

RecorderDesktop* RecorderDesktop::instance = nullptr;
[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(
    RecorderDesktop::instance = new RecorderDesktop);  // NOLINT: GoogleTest takes ownership

using Record = std::vector<std::string>;

std::vector<Record> finished_records(const std::string& folder) {
  std::vector<Record> records;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return records;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!name.ends_with(".done")) continue;
    char* contents = nullptr;
    if (g_file_get_contents((folder + "/" + name).c_str(), &contents, nullptr, nullptr) == FALSE) continue;
    const GCharPtr text(contents);
    Record record;
    const GStrvPtr lines(g_strsplit(text.get(), "\n", -1));
    for (gchar** line = lines.get(); *line; ++line) {
      if (**line) record.emplace_back(*line);
    }
    records.push_back(record);
  }
  closedir(dir);
  return records;
}

class SystemActions : public ::testing::Test {
 protected:
  SystemActions() {
    ::setenv("LUMVAR_TEST_RECORD", records_.root().c_str(), 1);
    document = docs.file("notes/a.md", "# A\n");
    docs.link("via-link.md", document);
    EXPECT_TRUE(add_root(state, assets, docs.root()).ok());
  }

  // Waits until `count` programs have recorded their start, then a little
  // longer so that an unexpected extra start is seen too.
  std::set<Record> started(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (finished_records(records_.root()).size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
    const std::vector<Record> all = finished_records(records_.root());
    return {all.begin(), all.end()};
  }

  void forget_started() const {
    for (const char* suffix : {".done", ".tmp"}) {
      DIR* dir = opendir(records_.root().c_str());
      while (const dirent* entry = dir ? readdir(dir) : nullptr) {
        if (g_str_has_suffix(entry->d_name, suffix)) ::unlink(records_.path(entry->d_name).c_str());
      }
      if (dir) closedir(dir);
    }
  }

  static EditorChoices editor(std::vector<std::string> launchers, std::string desktop_id = "code.desktop",
                              std::string mime_type = "text/plain") {
    return {std::move(launchers), std::move(desktop_id), std::move(mime_type)};
  }

  TempTree docs;
  TempTree records_;
  std::string document;
  AppState state;
  AssetScope assets;
};

std::string text_of(const Outcome& outcome) {
  if (outcome.ok()) return outcome.value().dump();
  return outcome.error().is_string() ? outcome.error().get<std::string>() : outcome.error().dump();
}

TEST_F(SystemActions, LauncherOpensTheCanonicalPathOfFilesAndFolders) {
  const EditorChoices choices = editor({docs.path("no-such-launcher"), RecorderDesktop::bin("code")});
  for (const std::string& given : {docs.path("via-link.md"), docs.path("notes"), docs.root()}) {
    EXPECT_EQ(text_of(open_in_editor(state, choices, given)), "null") << given;
  }
  EXPECT_EQ(started(3), (std::set<Record>{{"code", document}, {"code", docs.path("notes")}, {"code", docs.root()}}));
}

TEST_F(SystemActions, WithoutALauncherTheEditorsDesktopEntryThenTheDefaultTextEditorOpensTheFile) {
  const std::string missing = docs.path("no-such-launcher");
  EXPECT_EQ(text_of(open_in_editor(state, editor({missing}), document)), "null");
  EXPECT_EQ(started(1), (std::set<Record>{{"code-desktop", document}}));

  forget_started();
  EXPECT_EQ(text_of(open_in_editor(state, editor({missing}, "no-such-editor.desktop"), document)), "null");
  EXPECT_EQ(started(1), (std::set<Record>{{"text-editor", document}}));
}

TEST_F(SystemActions, NoEditorAtAllIsReported) {
  const EditorChoices none = editor({}, "no-such-editor.desktop", "application/x-lumvar-nothing-opens-this");
  EXPECT_EQ(text_of(open_in_editor(state, none, document)), "Could not launch an external editor");
  EXPECT_TRUE(started(0).empty());
}

TEST_F(SystemActions, ALauncherThatCannotRunIsReportedWithTheReason) {
  const std::string not_executable = docs.file("tools/code", "#!/bin/sh\n");
  ::chmod(not_executable.c_str(), 0644);
  const std::string text = text_of(open_in_editor(state, editor({not_executable}), document));
  EXPECT_EQ(text.rfind("Failed to launch editor: ", 0), 0u) << text;
  EXPECT_NE(text.find("ermission denied"), std::string::npos) << text;
}

TEST_F(SystemActions, PathsOutsideTheAddedFoldersStartNothing) {
  TempTree elsewhere;
  const std::string outside = elsewhere.file("secret.md", "x");
  const EditorChoices choices = editor({RecorderDesktop::bin("code")});
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {outside, "Path is outside the added folders"},
      {docs.link("escape.md", outside), "Path is outside the added folders"},
      {docs.path("missing.md"), "Cannot resolve path: No such file or directory (os error 2)"},
      // Climbs out of the added folder to a name no other program can have made.
      {docs.path("notes/../../") + std::filesystem::path(outside).parent_path().filename().string() + "/absent.md",
       "Cannot resolve path: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(open_in_editor(state, choices, c.path)), c.error) << c.path;
    EXPECT_EQ(text_of(show_in_file_manager(state, nullptr, c.path)), c.error) << c.path;
  }
  AppState empty;
  EXPECT_EQ(text_of(open_in_editor(empty, choices, document)), "No folder has been added");
  EXPECT_EQ(text_of(show_in_file_manager(empty, nullptr, document)), "No folder has been added");
  EXPECT_TRUE(started(0).empty());
}

TEST_F(SystemActions, RevealWithoutAFileManagerServiceOpensTheParentFolder) {
  EXPECT_EQ(text_of(show_in_file_manager(state, nullptr, docs.path("via-link.md"))), "null");
  EXPECT_EQ(started(1), (std::set<Record>{{"file-manager", docs.path("notes")}}));
}

// A file manager on a private session bus that implements ShowItems and
// remembers what it was asked to show; it can also be told to refuse.
class FileManagerOnPrivateBus {
 public:
  FileManagerOnPrivateBus() {
    GError* error = nullptr;
    daemon_ = GObjectPtr<GSubprocess>::adopt(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon",
                                                              "--session", "--nofork", "--print-address=1", nullptr));
    GErrorPtr spawn_error(error);
    if (!daemon_) return;
    auto lines =
        GObjectPtr<GDataInputStream>::adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_.get())));
    GCharPtr address(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
    if (!address) return;
    address_ = address.get();
    service_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 10s, [this] { return owned_ || failed_; });
  }
  ~FileManagerOnPrivateBus() {
    if (loop_) g_main_loop_quit(loop_.get());
    if (service_.joinable()) service_.join();
    if (daemon_) g_subprocess_force_exit(daemon_.get());
  }
  FileManagerOnPrivateBus(const FileManagerOnPrivateBus&) = delete;
  FileManagerOnPrivateBus& operator=(const FileManagerOnPrivateBus&) = delete;

  bool ready() const { return owned_; }
  GObjectPtr<GDBusConnection> client() const {
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return GObjectPtr<GDBusConnection>::adopt(
        g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, nullptr));
  }
  std::vector<std::vector<std::string>> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::atomic<bool> refuse{false};

 private:
  static constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.FileManager1">
      <method name="ShowItems"><arg type="as" name="uris" direction="in"/>
        <arg type="s" name="startup_id" direction="in"/></method>
    </interface></node>)";

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& self = *static_cast<FileManagerOnPrivateBus*>(data);
    std::vector<std::string> call{method};
    GVariantIter* uris = nullptr;
    const gchar* startup_id = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, &startup_id);
    const std::unique_ptr<GVariantIter, GDeleter<g_variant_iter_free>> owned_uris(uris);
    for (const gchar* uri = nullptr; g_variant_iter_loop(uris, "&s", &uri);) call.emplace_back(uri);
    call.emplace_back(std::string("startup:") + startup_id);
    {
      std::lock_guard lock(self.mutex_);
      self.calls_.push_back(call);
    }
    if (self.refuse) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
    } else {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  void serve() {
    const std::unique_ptr<GMainContext, GDeleter<g_main_context_unref>> context(g_main_context_new());
    g_main_context_push_thread_default(context.get());
    auto connection = client();
    const std::unique_ptr<GDBusNodeInfo, GDeleter<g_dbus_node_info_unref>> node(
        g_dbus_node_info_new_for_xml(kInterface, nullptr));
    static const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
    const bool registered = connection && node != nullptr &&
                            g_dbus_connection_register_object(connection.get(), "/org/freedesktop/FileManager1",
                                                              node->interfaces[0], &vtable, this, nullptr, nullptr) > 0;
    const GVariantPtr reply(
        registered ? g_dbus_connection_call_sync(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus", "RequestName",
                                                 g_variant_new("(su)", "org.freedesktop.FileManager1", 0u), nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
                   : nullptr);
    loop_.reset(g_main_loop_new(context.get(), FALSE));
    {
      std::lock_guard lock(mutex_);
      owned_ = reply != nullptr;
      failed_ = !owned_;
    }
    changed_.notify_all();
    if (reply) g_main_loop_run(loop_.get());
    g_main_context_pop_thread_default(context.get());
  }

  GObjectPtr<GSubprocess> daemon_;
  std::string address_;
  std::thread service_;
  // Made by the service thread before the constructor stops waiting for it;
  // let go with the object, after that thread has ended.
  std::unique_ptr<GMainLoop, GDeleter<g_main_loop_unref>> loop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool owned_ = false;
  bool failed_ = false;
  std::vector<std::vector<std::string>> calls_;
};

TEST_F(SystemActions, RevealAsksTheFileManagerToShowTheItemAndFallsBackWhenItRefuses) {
  FileManagerOnPrivateBus manager;
  ASSERT_TRUE(manager.ready()) << "dbus-daemon could not be started";
  GObjectPtr<GDBusConnection> bus = manager.client();
  ASSERT_TRUE(bus);
  GCharPtr uri(g_filename_to_uri(document.c_str(), nullptr, nullptr));

  EXPECT_EQ(text_of(show_in_file_manager(state, bus.get(), docs.path("via-link.md"))), "null");
  EXPECT_EQ(manager.calls(), (std::vector<std::vector<std::string>>{{"ShowItems", uri.get(), "startup:"}}));
  EXPECT_TRUE(started(0).empty()) << "the folder was opened although the file manager showed the item";

  manager.refuse = true;
  EXPECT_EQ(text_of(show_in_file_manager(state, bus.get(), document)), "null");
  EXPECT_EQ(manager.calls().size(), 2u);
  EXPECT_EQ(started(1), (std::set<Record>{{"file-manager", docs.path("notes")}}));
}

// The window's and the About box's icon is the PNG drawn from packaging/ at
// build time: it must decode, at its size, and not be empty.
TEST(AppIcon, TheBuiltInIconDecodesToA128PixelSquareThatIsNotBlank) {
  auto icon = GObjectPtr<GdkPixbuf>::adopt(new_app_icon());
  ASSERT_NE(icon.get(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon.get()), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(icon.get()), 128);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(icon.get()));
  const guchar* pixels = gdk_pixbuf_read_pixels(icon.get());
  const int stride = gdk_pixbuf_get_rowstride(icon.get());
  int opaque = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) opaque += pixels[(y * stride) + (x * 4) + 3] == 255 ? 1 : 0;
  }
  EXPECT_GT(opaque, 128 * 128 / 4);
}

}  // namespace
}  // namespace lumvar
