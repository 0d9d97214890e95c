/*
 * Checks the core parts that take a call from its message to its answer: decoding the message,
 * finding the command and checking its arguments, answering once, and writing the envelope, with a
 * large text handed over by token. Smaller tests cover the forms of errors and event names, folder
 * containment and capped reads. Time limits are tested by passing time points in, so nothing
 * sleeps, and the read test works on real files and a pipe.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_scope.h"
#include "core/call_message.h"
#include "core/commands.h"
#include "core/error_info.h"
#include "core/events.h"
#include "core/fd.h"
#include "core/os_error.h"
#include "core/text_handoff.h"
#include "testing/temp_tree.h"

namespace lumvar {
namespace {

// A dispatcher with one two-argument command that echoes what it decoded, so
// a test can see both that decoding stops early and that good calls get through.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher.commands().add("list_dir", {{"path", ArgType::String}, {"hideEmpty", ArgType::Boolean}},
                              [this](const Args& args) -> Outcome {
                                ++runs;
                                Json out = Json::object();
                                out["path"] = args.string("path");
                                out["hideEmpty"] = args.boolean("hideEmpty");
                                return out;
                              });
    dispatcher.commands().add("watch_files", {{"paths", ArgType::StringArray}}, [this](const Args& args) -> Outcome {
      ++runs;
      return Json(args.strings("paths").size());
    });
    dispatcher.shell_operations().add("shell:app.version", {}, [](const Args&) -> Outcome { return Json("1.0.0"); });
  }
  Dispatcher dispatcher;
  // Raised by the bodies of list_dir and watch_files, so a value of 0 shows that a refused call
  // never reached them; the shell operation leaves it alone.
  int runs = 0;
};

TEST_F(DispatcherTest, UnknownAndWronglyCasedNamesAreNotFound) {
  // `shell:list_dir` fails although list_dir exists, because the prefix sends the lookup to the
  // other table. The message repeats the name exactly as given, trailing space included.
  for (const char* name : {"nope", "List_dir", "LIST_DIR", "list_dir ", "", "shell:App.version", "shell:list_dir"}) {
    const Outcome outcome = dispatcher.call(name, Json::object());
    ASSERT_FALSE(outcome.ok()) << name;
    EXPECT_EQ(outcome.error(), Json(std::string("Command ") + name + " not found"));
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, ArgumentsAreCheckedInDeclaredOrderBeforeTheBodyRuns) {
  struct Case {
    Json args;
    std::string expected;
  };
  // With several faults, only the first one in declared order is reported: `{"hideEmpty": 1}`
  // lacks the path and also has a wrong type, yet the answer names just the path. An array in
  // place of the argument object counts as having no fields.
  const std::vector<Case> cases = {
      {Json::object(), "invalid args `path` for command `list_dir`: missing field `path`"},
      {Json::parse(R"({"hideEmpty": 1})"), "invalid args `path` for command `list_dir`: missing field `path`"},
      {Json::parse(R"({"path": "/a"})"), "invalid args `hideEmpty` for command `list_dir`: missing field `hideEmpty`"},
      {Json::parse(R"({"path": 5, "hideEmpty": true})"),
       "invalid args `path` for command `list_dir`: invalid type: integer `5`, expected a string"},
      {Json::parse(R"({"path": null, "hideEmpty": true})"),
       "invalid args `path` for command `list_dir`: invalid type: null, expected a string"},
      {Json::parse(R"({"path": "/a", "hideEmpty": "true"})"),
       "invalid args `hideEmpty` for command `list_dir`: invalid type: string \"true\", expected a boolean"},
      {Json::parse(R"({"path": ["/a"], "hideEmpty": 0.5})"),
       "invalid args `path` for command `list_dir`: invalid type: sequence, expected a string"},
      {Json::parse(R"([1, 2])"), "invalid args `path` for command `list_dir`: missing field `path`"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = dispatcher.call("list_dir", c.args);
    ASSERT_FALSE(outcome.ok()) << c.args.dump();
    EXPECT_EQ(outcome.error(), Json(c.expected)) << c.args.dump();
  }
  EXPECT_EQ(runs, 0);

  const Outcome outcome = dispatcher.call("list_dir", Json::parse(R"({"hideEmpty": false, "path": "/x", "extra": 1})"));
  ASSERT_TRUE(outcome.ok());
  // Members come out in the order the body set them, although the call gave hideEmpty first. The
  // undeclared `extra` is ignored and not refused.
  EXPECT_EQ(outcome.value().dump(), R"({"path":"/x","hideEmpty":false})");
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, StringArraysAreCheckedItemByItem) {
  Outcome bad = dispatcher.call("watch_files", Json::parse(R"({"paths": ["/a", 3]})"));
  ASSERT_FALSE(bad.ok());
  // The complaint is about the second item, 3, and not about the array, but it carries the name of
  // the whole argument.
  EXPECT_EQ(bad.error(),
            Json("invalid args `paths` for command `watch_files`: invalid type: integer `3`, expected a string"));
  Outcome good = dispatcher.call("watch_files", Json::parse(R"({"paths": ["/a", "/b"]})"));
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), Json(2));
}

TEST_F(DispatcherTest, ShellOperationsLiveInTheirOwnTable) {
  EXPECT_EQ(dispatcher.call("shell:app.version", Json::object()).value(), Json("1.0.0"));
  // Found through call() but absent from the command table: the two tables stay apart.
  EXPECT_FALSE(dispatcher.commands().contains("shell:app.version"));
}

TEST_F(DispatcherTest, OnlyACommandThatAsksForTheWorkerRunsThere) {
  // The fixture adds its commands without this last argument, and the loop below shows that they
  // then belong to the main loop.
  dispatcher.commands().add(
      "read", {}, [](const Args&) -> Outcome { return Json(nullptr); }, RunsOn::Worker);
  EXPECT_EQ(dispatcher.runs_on("read"), RunsOn::Worker);
  // Looked up in the table the name routes to, like a call.
  for (const char* name : {"list_dir", "shell:app.version", "shell:read", "Read", "nope"}) {
    // Names found nowhere answer MainLoop as well. `shell:read` and `Read` do not borrow the
    // worker setting of `read`.
    EXPECT_EQ(dispatcher.runs_on(name), RunsOn::MainLoop) << name;
  }
}

// `levels` nested arrays around `inner`: "[[1]]" for 2 levels.
std::string nested(int levels, const std::string& inner = "1") {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

// `args` is pasted in as it stands, so it must already be JSON text.
std::string message_with_args(const std::string& args) { return R"({"command":"watch_files","args":)" + args + "}"; }

TEST(CallMessage, MessagesDecodeOrAreRefusedWithTheirOwnText) {
  const std::string too_deep = "Command arguments may be nested at most 64 levels deep";
  const std::string unnamed = "A command message must name its command";
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: decodes
  };
  // The million-level case must come back as a refusal and not exhaust the stack. In the string
  // case, 200 brackets are followed by an escaped quote and one more bracket, so a counter that
  // took that quote for the end of the string would lose its place.
  const std::vector<Case> cases = {
      {"plain", message_with_args(R"({"paths":["/a"]})"), ""},
      {"no args", R"({"command":"load_session"})", ""},
      // The argument object is level 1; 63 arrays inside it make 64.
      {"64 levels", message_with_args(R"({"x":)" + nested(63) + "}"), ""},
      {"65 levels in an unused member", message_with_args(R"({"paths":[],"x":)" + nested(64) + "}"), too_deep},
      {"a million levels", message_with_args(nested(1000000)), too_deep},
      {"brackets inside strings do not count", message_with_args(R"({"x":")" + std::string(200, '[') + R"(\"["})"), ""},
      {"not JSON", "{\"command\":", unnamed},
      {"not an object", "[\"watch_files\"]", unnamed},
      {"command not a string", R"({"command":5,"args":{}})", unnamed},
      {"empty", "", unnamed},
  };
  for (const Case& c : cases) {
    const Result<CallMessage, std::string> call = decode_call_message(c.text);
    if (c.error.empty()) {
      // call.error() is evaluated only when the check fails, that is, when there is an error to
      // read.
      EXPECT_TRUE(call.ok()) << c.name << ": " << call.error();
    } else {
      ASSERT_FALSE(call.ok()) << c.name;
      EXPECT_EQ(call.error(), c.error) << c.name;
    }
  }
  // Objects nest through members: {"a":{"a":...}}, the arguments being the outermost.
  std::string objects = "1";
  // Sixty-four wraps reach exactly the allowed depth; the one added after the first check makes
  // 65.
  for (int i = 0; i < 64; ++i) objects = "{\"a\":" + objects + "}";
  EXPECT_TRUE(decode_call_message(message_with_args(objects)).ok());
  objects = "{\"a\":" + objects + "}";
  EXPECT_FALSE(decode_call_message(message_with_args(objects)).ok());
  EXPECT_EQ(json_nesting_depth(objects, 1000), 65);
  // With a limit of 10 the answer is 11 although the real depth is 65: one past the limit already
  // settles that the text is too deep.
  EXPECT_EQ(json_nesting_depth(objects, 10), 11) << "counting stops past the limit";

  const Result<CallMessage, std::string> call = decode_call_message(message_with_args(R"({"paths":["/a","/b"]})"));
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call.value().command, "watch_files");
  EXPECT_EQ(call.value().args.dump(), R"({"paths":["/a","/b"]})");
}

TEST(Responder, AnswersExactlyOnceEvenWhenDropped) {
  int answers = 0;
  Json last;
  {
    Responder responder([&](const Outcome& o) {
      ++answers;
      last = o.ok() ? o.value() : o.error();
    });
    // Both objects end at the closing brace. The moved-from one must stay silent there, or the
    // count would exceed 1.
    Responder moved = std::move(responder);
    moved.answer(Json(1));
    moved.answer(Json(2));
  }
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(last, Json(1));
  {
    // The weights tell the outcomes apart: the total of 11 below is 1 from before plus 10 for one
    // rejection, whereas a success would have made it 101.
    Responder dropped([&](const Outcome& o) { answers += o.ok() ? 100 : 10; });
  }
  EXPECT_EQ(answers, 11);
}

TEST(TextHandoff, GivesATextOnceToItsOwnTokenWithinItsLifetime) {
  TextHandoff texts;
  // One fixed start time is passed to each call in this test, so lifetimes are exact sums and do
  // not depend on how fast it runs.
  const auto t0 = TextHandoff::Clock::now();
  const auto text = std::make_shared<const std::string>("# Notes\n");
  const std::string token = texts.hold(text, t0);
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
  EXPECT_NE(texts.hold(text, t0), token) << "every text gets a token of its own";

  // Tokens it never gave, in the forms a guess or a path would take.
  for (const std::string& unknown : {std::string(), std::string(32, '0'), token.substr(0, 31), token + "0",
                                     "../" + token, std::string(token.size(), 'f')}) {
    // Failed tries must leave the real entry alone, as the successful take after this loop shows.
    EXPECT_EQ(texts.take(unknown, t0), nullptr) << unknown;
  }
  // The lifetime excludes its end: 1 ms earlier still answers, while `lapsed` below gets nothing
  // at exactly t0 + kLifetime. Comparing shared pointers also shows that the same string comes
  // back and not a copy.
  EXPECT_EQ(texts.take(token, t0 + TextHandoff::kLifetime - std::chrono::milliseconds(1)), text);
  EXPECT_EQ(texts.take(token, t0), nullptr) << "a token answers once";

  const std::string lapsed = texts.hold(text, t0);
  EXPECT_EQ(texts.take(lapsed, t0 + TextHandoff::kLifetime), nullptr);
  // Asked with t0, a time at which the token would still be good, so the null can only mean that
  // the entry was removed by the late attempt.
  EXPECT_EQ(texts.take(lapsed, t0), nullptr) << "a lapsed token is gone, not kept for later";
}

TEST(TextHandoff, HoldingATextLetsThoseThatLapsedGo) {
  TextHandoff texts;
  const auto t0 = TextHandoff::Clock::now();
  texts.hold(std::make_shared<const std::string>("a"), t0);
  texts.hold(std::make_shared<const std::string>("b"), t0 + std::chrono::seconds(1));
  EXPECT_EQ(texts.held(), 2U);
  // At this time "a" has reached the end of its lifetime and "b" has one second left, so holding
  // "c" drops one entry and adds one, and the count stays at 2.
  const std::string fresh = texts.hold(std::make_shared<const std::string>("c"), t0 + TextHandoff::kLifetime);
  EXPECT_EQ(texts.held(), 2U);
  EXPECT_EQ(*texts.take(fresh, t0 + TextHandoff::kLifetime), "c");
}

TEST(EnvelopeText, PutsALargeContentBesideTheEnvelope) {
  const auto file = [](std::string content) {
    Json value = Json::object();
    value["path"] = "/docs/big.md";
    value["content"] = std::move(content);
    return value;
  };
  TextHandoff texts;
  const char* prefix = "lumvar://app/text/";
  EXPECT_EQ(envelope_text(Outcome(file("# A")), &texts, prefix),
            R"({"ok":true,"value":{"path":"/docs/big.md","content":"# A"}})");
  EXPECT_EQ(envelope_text(reject_text("Path is outside the added folders"), &texts, prefix),
            R"({"ok":false,"error":"Path is outside the added folders"})");
  // One byte below kHandOffBytes the content stays in the envelope, and nothing is held.
  const std::string just_under(kHandOffBytes - 1, 'x');
  EXPECT_EQ(envelope_text(Outcome(file(just_under)), &texts, prefix),
            R"({"ok":true,"value":{"path":"/docs/big.md","content":")" + just_under + "\"}}");
  EXPECT_EQ(texts.held(), 0U);

  // At the limit, with text that JSON would have to escape.
  std::string large(kHandOffBytes, 'y');
  // The replacement is 12 bytes long: 8 for the quoted word, 1 for the newline, 2 for the accented
  // letter and 1 for the backslash. The size therefore stays exactly kHandOffBytes.
  large.replace(0, 12, "\"quoted\"\n\xC3\xA9\\");
  const std::string inline_form = envelope_text(Outcome(file(large)));
  EXPECT_EQ(Json::parse(inline_form)["value"]["content"], large) << "without a handoff, text stays inside";
  const Json envelope = Json::parse(envelope_text(Outcome(file(large)), &texts, prefix));
  // The content leaves the value altogether; `beside` then names the member it belongs to and the
  // URL to fetch it from.
  EXPECT_EQ(envelope["value"].dump(), R"({"path":"/docs/big.md"})");
  EXPECT_EQ(envelope["beside"]["member"], "content");
  const std::string url = envelope["beside"]["url"];
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  // What follows the prefix is the token. Taking it returns the raw text, with no JSON escaping,
  // and leaves the handoff empty.
  const auto held = texts.take(url.substr(std::string(prefix).size()));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held, large);
  EXPECT_EQ(texts.held(), 0U);
}

TEST(ErrorInfo, SerialisesCodeParamsMessageInOrder) {
  ErrorInfo info = ErrorInfo::make("fileTooLarge", "File is too large (9.0 MB, over the 8 MB limit)");
  // sizeMb is set twice, and the later value must replace the first without adding a second entry.
  info.with_param("sizeMb", "1.0").with_param("maxMb", "8").with_param("sizeMb", "9.0");
  const Json json = info.to_json();
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // A JSON object that sorts its keys would give code, message, params, so this fails if the order
  // of insertion is lost.
  EXPECT_EQ(keys, (std::vector<std::string>{"code", "params", "message"}));
  EXPECT_EQ(json["params"]["sizeMb"], "9.0");
  EXPECT_EQ(json["params"]["maxMb"], "8");
  // Without parameters, `params` is still there as an empty object.
  EXPECT_EQ(ErrorInfo::make("notMarkdown", "x").to_json().dump(),
            R"({"code":"notMarkdown","params":{},"message":"x"})");
}

TEST(EventNames, OnlyTheDocumentedCharactersPass) {
  for (const char* good : {"lumvar://file-changed", "lumvar://watch-error", "a_b:C/9-x"}) {
    EXPECT_TRUE(is_valid_event_name(good)) << good;
  }
  for (const char* bad :
       {"", "lumvar://file changed", "lumvar://menu\n", "x\"y", "a.b", "évènement", "a;b", "</script>"}) {
    EXPECT_FALSE(is_valid_event_name(bad)) << bad;
  }
}

TEST(OsError, MatchesTheSystemForm) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

TEST(PathWithin, ComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  };
  // `/a/bc` starts with the text `/a/b` but is a sibling, so a plain prefix test would be wrong. A
  // trailing slash on the folder makes no difference, and an empty path or folder never matches.
  const Case cases[] = {
      {"/a/b", "/a/b", true},   {"/a/b/c.md", "/a/b", true}, {"/a/bc", "/a/b", false}, {"/a", "/a/b", false},
      {"/anything", "/", true}, {"/a/b/c", "/a/b/", true},   {"", "/a", false},        {"/a", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(path_within(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
  AssetScope scope;
  // A new scope allows nothing until a folder is added.
  EXPECT_FALSE(scope.allows("/tmp/x.png"));
  scope.allow("/tmp");
  // Allowing the same folder again must do no harm.
  scope.allow("/tmp");
  EXPECT_TRUE(scope.allows("/tmp/x.png"));
  EXPECT_FALSE(scope.allows("/tmpx/x.png"));
}

// Every whole-file read in the host goes through read_to_end; the cap is what
// keeps a growing file or a device from holding the event loop.
TEST(ReadToEnd, ReadsToTheEndButNeverMoreThanOneBytePastTheLimit) {
  testing::TempTree tree;
  constexpr std::size_t kLimit = 100000;  // more than one read's buffer
  const struct {
    std::size_t size;
    std::size_t expected;
  } cases[] = {
      {0, 0}, {1, 1}, {kLimit - 1, kLimit - 1}, {kLimit, kLimit}, {kLimit + 1, kLimit + 1}, {3 * kLimit, kLimit + 1}};
  for (const auto& c : cases) {
    std::string content(c.size, 'x');
    // A repeating alphabet shows blocks that were lost or swapped, which a single letter would
    // hide: 4096 divided by 26 leaves 14, so a shift by 4096 bytes lands on another letter.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    const std::string path = tree.file("f" + std::to_string(c.size), content);
    const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file) << path;
    Result<std::string, int> bytes = read_to_end(file, kLimit);
    ASSERT_TRUE(bytes.ok()) << c.size;
    // 300000 bytes come back as 100001. That one extra byte lets a caller tell a file that is too
    // large from one of exactly 100000 bytes, which is returned whole.
    EXPECT_EQ(bytes.value(), content.substr(0, c.expected)) << c.size;
  }

  // From where the descriptor stands, not from the start.
  const Fd file(::open(tree.file("offset", "skip-this|keep").c_str(), O_RDONLY | O_CLOEXEC));
  // `skip-this|` is 10 bytes long, so reading starts at the k of `keep`.
  ASSERT_EQ(::lseek(file.get(), 10, SEEK_SET), 10);
  EXPECT_EQ(read_to_end(file, kLimit).value(), "keep");

  // A pipe has no size to go by; its writer closing is its end.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const Fd reader(ends[0]);
  Fd writer(ends[1]);
  ASSERT_EQ(::write(writer.get(), "piped", 5), 5);
  // The writer must be closed before the read below, which would otherwise wait for more data
  // after the five bytes.
  EXPECT_EQ(writer.close(), 0);
  EXPECT_EQ(read_to_end(reader, kLimit).value(), "piped");

  // A folder can be opened for reading but not read, so the error comes from read_to_end itself
  // and carries the plain errno value.
  const Fd folder(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Result<std::string, int> failed = read_to_end(folder, kLimit);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), EISDIR);
}

}  // namespace
}  // namespace lumvar
