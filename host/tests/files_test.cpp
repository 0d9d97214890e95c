/*
 * Covers adding and removing roots, the scope check, list_dir and classify_paths, along with the
 * helpers beneath them for extensions, text forms, cache tags, sorting and the search for markdown
 * in a subtree. Command tests go through the fixture's dispatcher and share its state, so a folder
 * has to be added as a root before list_dir will accept paths in it. Helper tests call the
 * functions directly, most of them on plain strings. Expected paths are canonical ones, because
 * the commands resolve links before they answer.
 */
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "files/dir_entries.h"
#include "files/listing.h"
#include "files/markdown.h"
#include "files/roots.h"
#include "files/subtree.h"
#include "files/text_form.h"
#include "files_test_fixture.h"

namespace lumvar {
namespace {

// The signature is 43 bytes long, which is why the cache tag test cuts it at 42 to get a text that
// is one byte short.
constexpr const char* kSignature = "Signature: 8a477f597d28d172789f06886806bc55";

// ---- Roots and scope ----

TEST_F(FileCommandsTest, AddRootCanonicalisesAndRefusesWhatIsNotAFolder) {
  const std::string docs = tree.dir("docs");
  tree.file("notes.txt");
  tree.link("docs-link", docs);
  struct Case {
    std::string path;
    Json expected;  // a NodeEntry, or the rejection text
    bool ok;
  };
  // The length 9 keeps the NUL and what follows it in the string. Such a path must be refused as a
  // whole, not cut down to /tmp and accepted. The three spellings of docs all have to answer with
  // the same canonical path.
  const std::vector<Case> cases = {
      {tree.path("notes.txt"), "Not a folder", false},
      {tree.path("missing"), "Cannot open folder: No such file or directory (os error 2)", false},
      {tree.path("notes.txt/x"), "Cannot open folder: Not a directory (os error 20)", false},
      {"", "Cannot open folder: No such file or directory (os error 2)", false},
      {std::string("/tmp\0/etc", 9), "Cannot open folder: Invalid argument (os error 22)", false},
      {docs, {{"path", docs}, {"name", "docs"}}, true},
      {tree.path("docs-link"), {{"path", docs}, {"name", "docs"}}, true},
      {tree.path("docs/../docs/"), {{"path", docs}, {"name", "docs"}}, true},
      {"/", {{"path", "/"}, {"name", "/"}}, true},
  };
  for (const Case& c : cases) {
    const Outcome outcome = call("add_root", {{"path", c.path}});
    // This must stop the test on a mismatch, because the next line picks value() or error() by
    // c.ok and not by the outcome itself.
    ASSERT_EQ(outcome.ok(), c.ok) << c.path;
    EXPECT_EQ((c.ok ? outcome.value() : outcome.error()).dump(), c.expected.dump()) << c.path;
  }
  // docs was added three times under different spellings but is held once, since duplicates are
  // found after resolving. The list keeps the order of adding.
  const auto roots = state.roots.with([](const std::vector<std::string>& list) { return list; });
  EXPECT_EQ(roots, (std::vector<std::string>{docs, "/"}));
  EXPECT_TRUE(assets.allows(docs + "/img.png"));
}

TEST_F(FileCommandsTest, RemoveRootMatchesTheTextExactlyAndKeepsTheAssetScope) {
  const std::string a = tree.dir("a");
  const std::string b = tree.dir("b");
  add_root(a);
  add_root(b);
  // The first two spellings lead to folder a, yet they remove nothing: the text is compared as
  // given, without resolving. A caller therefore has to send back the path that add_root returned.
  // An unknown path is no error and also answers null.
  for (const std::string& path : {a + "/", tree.path("a/../a"), tree.path("nowhere"), std::string()}) {
    EXPECT_EQ(value("remove_root", {{"path", path}}), Json(nullptr));
  }
  EXPECT_EQ(state.roots.with([](const auto& list) { return list.size(); }), 2u);
  value("remove_root", {{"path", a}});
  EXPECT_EQ(state.roots.with([](const auto& list) { return list; }), std::vector<std::string>{b});
  // Removing a root takes it off the list but does not withdraw the asset access that adding it
  // gave.
  EXPECT_TRUE(assets.allows(a + "/picture.png"));
}

TEST_F(FileCommandsTest, EveryScopeCheckFailsWithNoFolderAdded) {
  tree.file("a.md");
  // The empty root list is noticed before the path is looked at, so a missing or relative path
  // gets the same message as an existing one.
  for (const std::string& path : {tree.path("a.md"), tree.path("missing.md"), std::string("relative")}) {
    EXPECT_EQ(rejection("list_dir", {{"path", path}, {"hideEmpty", false}}), Json("No folder has been added"));
    EXPECT_EQ(ensure_in_roots(state, path).error(), "No folder has been added");
  }
}

TEST_F(FileCommandsTest, ScopeComparesWholeComponentsAfterResolvingLinks) {
  TempTree outside;
  const std::string b = tree.dir("a/b");
  tree.file("a/bc/x.md");
  tree.file("a/b/in.md");
  outside.file("secret.md");
  // The two links cross the border in opposite directions. escape.md lies in the root by its text
  // but resolves outside and is refused; way-in lies outside by its text but resolves to a/b and
  // is accepted.
  tree.link("a/b/escape.md", outside.path("secret.md"));
  outside.link("way-in", b);
  add_root(b);
  struct Case {
    std::string path;
    std::string expected;  // canonical path, or the scope error
    bool ok;
  };
  // a/bc/x.md starts with the characters of the root a/b, so a plain prefix comparison would let
  // it in; only a whole component may match. A missing file below the root fails while resolving,
  // before its scope can be judged.
  const std::vector<Case> cases = {
      {b, b, true},
      {b + "/", b, true},
      {b + "/in.md", b + "/in.md", true},
      {tree.path("a/bc/x.md"), "Path is outside the added folders", false},
      {tree.path("a"), "Path is outside the added folders", false},
      {tree.path("a/b/escape.md"), "Path is outside the added folders", false},
      {outside.path("way-in/in.md"), b + "/in.md", true},
      {b + "/missing.md", "Cannot resolve path: No such file or directory (os error 2)", false},
  };
  for (const Case& c : cases) {
    const Result<std::string, std::string> result = ensure_in_roots(state, c.path);
    ASSERT_EQ(result.ok(), c.ok) << c.path;
    EXPECT_EQ(c.ok ? result.value() : result.error(), c.expected) << c.path;
  }
  EXPECT_TRUE(in_roots(state, b));
  EXPECT_FALSE(in_roots(state, tree.path("a/bc")));
}

// ---- Predicates and order ----

TEST(FilePredicates, IsMarkdownReadsTheLastExtension) {
  // The last component decides, and the text after its last dot is the extension, compared without
  // regard to ASCII case. A single leading dot starts a name and not an extension, so .md has
  // none, while ..md has the stem "." and counts. A trailing slash is ignored, so dir.md/ passes;
  // nothing here looks at the disk, so it says nothing about being a file.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Notes.MD", true},
      {"a.Markdown", true},
      {"/x/y/readme.md", true},
      {"dir.md/", true},
      {"..md", true},
      {".md", false},
      {"readme.mdx", false},
      {"x.md.txt", false},
      {"notes.", false},
      {"notes", false},
      {"", false},
      {"/", false},
      {"/x/..", false},
      {"a.m\xC3\xA9", false},
      {"a.\xFF\xFE", false},
      {"a.md\xFF", false},
      {"/x.md/notes", false},
      {"a.mD", true},
      {"a.MARKDOWN", true},
      {"a. md", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(is_markdown(path), expected) << path;
}

TEST(FilePredicates, TextFormReplacesEachMaximalInvalidSubpartOnce) {
  const std::string bad = "\xEF\xBF\xBD";
  // A cut-off sequence that was valid so far is replaced as one unit, so E2 9C gives one mark.
  // After E0 the next byte must be A0 to BF, so in E0 80 AF the first byte fails alone and the
  // other two follow singly: three marks. ED allows 80 to 9F and F4 allows 80 to 8F next, which
  // gives three and four marks. The literal "\x80" is kept apart from "a" because a hex escape
  // would swallow the a.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain/ascii.md", "plain/ascii.md"},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"},
      {"caf\xE9.md", "caf" + bad + ".md"},
      {"\xFF\xFE", bad + bad},
      {"\xE2\x9C", bad},                            // truncated three-byte form: one replacement
      {"\xF0\x9F\x98x", bad + "x"},                 // truncated four-byte form
      {"\xC0\xAF", bad + bad},                      // overlong "/"
      {"\xE0\x80\xAF", bad + bad + bad},            // overlong, second byte out of range
      {"\xED\xA0\x80", bad + bad + bad},            // surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
      {"\x80"
       "a",
       bad + "a"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(text_form(bytes), text);
    // The two functions must agree: bytes are valid exactly when their text form leaves them
    // unchanged.
    EXPECT_EQ(is_valid_utf8(bytes), bytes == text);
  }
}

TEST(FilePredicates, CacheTagNeedsTheExactSignatureAtTheStart) {
  TempTree tree;
  const std::string signature = kSignature;
  // Anything may follow the signature, but nothing may come before it, not even a newline, and its
  // case counts.
  const std::vector<std::pair<std::string, bool>> cases = {
      {signature, true},
      {signature + "\n# This file is a cache directory tag.\n", true},
      {signature + "garbage", true},
      {signature.substr(0, 42), false},
      {"signature: 8a477f597d28d172789f06886806bc55", false},
      {"Signature: 8a477f597d28d172789f06886806bc56", false},
      {"\n" + signature, false},
      {"", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = tree.dir("c" + std::to_string(i));
    tree.file("c" + std::to_string(i) + "/CACHEDIR.TAG", cases[i].first);
    EXPECT_EQ(is_cache_dir(folder), cases[i].second) << cases[i].first;
  }
  // A folder with the tag's name is no tag, but a link to a real tag file is followed. A folder
  // that does not exist answers false instead of raising an error.
  tree.dir("as-folder/CACHEDIR.TAG");
  tree.file("real-tag", signature);
  tree.dir("linked");
  tree.link("linked/CACHEDIR.TAG", tree.path("real-tag"));
  EXPECT_FALSE(is_cache_dir(tree.path("as-folder")));
  EXPECT_TRUE(is_cache_dir(tree.path("linked")));
  EXPECT_FALSE(is_cache_dir(tree.path("missing")));
}

TEST(FilePredicates, SortIsAsciiCaseInsensitiveByteWiseAndStable) {
  std::vector<DirEntry> entries;
  // "A" and "a", "a.md" and "a.MD", "Z" and "z" have equal keys, so just their order in this input
  // decides which comes first.
  for (const char* name : {"b", "B.md", "a.md", "_x", "ab", "A", "a", "\xC3\xA4", "Z", "z", "C.md", "a.MD"}) {
    entries.push_back({name, EntryKind::File});
  }
  sort_entries(entries);
  std::vector<std::string> sorted;
  for (const DirEntry& entry : entries) sorted.push_back(entry.name);
  // "_" (0x5F) sorts before letters lowered to 0x61..; equal keys keep their
  // input order; a prefix comes first; non-ASCII bytes are compared unchanged.
  EXPECT_EQ(sorted, (std::vector<std::string>{"_x", "A", "a", "a.md", "a.MD", "ab", "b", "B.md", "C.md", "Z", "z",
                                              "\xC3\xA4"}));
}

// ---- Listing ----

TEST_F(FileCommandsTest, ListDirShowsFoldersAndMarkdownOnlyInSortedOrder) {
  TempTree outside;
  outside.file("elsewhere.md");
  const std::string root = tree.dir("root");
  for (const char* name : {"B.md", "a.md", "C.md", "notes.txt", "x.md.txt", ".hidden.md", "Notes.MARKDOWN"}) {
    tree.file("root/" + std::string(name));
  }
  tree.dir("root/sub");
  tree.dir("root/.git");
  tree.dir("root/node_modules");
  tree.dir("root/Node_Modules");
  // The tag's content decides, not its presence: cache disappears from the listing, while
  // not-cache stays because its signature is wrong.
  tree.file("root/cache/CACHEDIR.TAG", kSignature);
  tree.file("root/not-cache/CACHEDIR.TAG", "Signature: something else");
  tree.link("root/link.md", tree.path("root/a.md"));
  tree.link("root/link-dir", tree.path("root/sub"));
  tree.link("root/outside.md", outside.path("elsewhere.md"));
  // A pipe with a markdown name shows that the extension is not enough; the entry has to be a
  // regular file too. Links are left out in the same way, even when their target lies inside the
  // root.
  ASSERT_EQ(mkfifo(tree.path("root/pipe.md").c_str(), 0644), 0);
  add_root(root);

  const Json listing = value("list_dir", {{"path", root}, {"hideEmpty", false}});
  // The folder node_modules is matched with exact case, so Node_Modules is listed like an ordinary
  // folder.
  EXPECT_EQ(names_of(listing["dirs"]), (std::vector<std::string>{"Node_Modules", "not-cache", "sub"}));
  EXPECT_EQ(names_of(listing["files"]), (std::vector<std::string>{"a.md", "B.md", "C.md", "Notes.MARKDOWN"}));
  EXPECT_EQ(listing["truncated"], false);
  EXPECT_EQ(listing["files"][0].dump(), Json({{"path", root + "/a.md"}, {"name", "a.md"}}).dump());
  // The first nine characters pin dirs as the first key and an array as its value.
  EXPECT_EQ(listing.dump().substr(0, 9), R"({"dirs":[)");

  // A listing through a link works on the canonical folder.
  tree.link("root-link", root);
  const Json through_link = value("list_dir", {{"path", tree.path("root-link/")}, {"hideEmpty", false}});
  EXPECT_EQ(through_link["files"][0]["path"], root + "/a.md");
}

TEST_F(FileCommandsTest, ListDirFailsOnlyOnTheFolderItself) {
  tree.file("root/a.md");
  add_root(tree.path("root"));
  // A file inside a root passes both the resolving and the scope check, and fails only when it is
  // opened as a folder.
  EXPECT_EQ(rejection("list_dir", {{"path", tree.path("root/a.md")}, {"hideEmpty", false}}),
            Json("Failed to read directory: Not a directory (os error 20)"));
  EXPECT_EQ(rejection("list_dir", {{"path", tree.path("root/gone")}, {"hideEmpty", true}}),
            Json("Cannot resolve path: No such file or directory (os error 2)"));
  EXPECT_EQ(rejection("list_dir", {{"path", tree.path("other")}, {"hideEmpty", false}}),
            Json("Cannot resolve path: No such file or directory (os error 2)"));
  // The same path was rejected just above as unresolvable. Once it exists the message changes to
  // the scope error, which shows that resolving comes first.
  tree.dir("other");
  EXPECT_EQ(rejection("list_dir", {{"path", tree.path("other")}, {"hideEmpty", false}}),
            Json("Path is outside the added folders"));
}

TEST_F(FileCommandsTest, ListDirStopsAtTheEntryCap) {
  struct Case {
    int markdown;
    const char* extra;  // one more file, or none
    std::size_t listed;
    bool truncated;
  };
  // The flag means that entries remained when the cap of 500 was reached, whether or not they
  // could have been listed. Hidden names are dropped earlier and use up none of the cap. With 499
  // files the cap is not reached, so zz.txt is simply left out.
  const std::vector<Case> cases = {
      {600, nullptr, 500, true},    {500, nullptr, 500, false},
      {500, "zz.txt", 500, true},    // not listable, yet it sorts after the cap
      {500, ".aa.txt", 500, false},  // sorts first and is skipped before the cap
      {499, "zz.txt", 499, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = "case" + std::to_string(i);
    tree.dir(folder);
    for (int n = 0; n < cases[i].markdown; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "/f%04d.md", n);
      tree.file(folder + name);
    }
    if (cases[i].extra != nullptr) tree.file(folder + "/" + cases[i].extra);
    add_root(tree.path(folder));
    const Json listing = value("list_dir", {{"path", tree.path(folder)}, {"hideEmpty", false}});
    EXPECT_EQ(listing["files"].size(), cases[i].listed) << i;
    EXPECT_EQ(listing["truncated"], cases[i].truncated) << i;
    char last[32];
    // The last name proves that the first entries in sorted order are kept: 500 listed files must
    // end with f0499.md.
    std::snprintf(last, sizeof last, "f%04zu.md", cases[i].listed - 1);
    EXPECT_EQ(listing["files"].back()["name"], last) << i;
  }
}

// A chain of `levels` nested folders below `top`, the last holding `file`.
std::string nested(TempTree& tree, const std::string& top, int levels, const std::string& file) {
  std::string rel = top;
  // With 16 levels the file sits in top/l1/.../l16, and top itself counts as depth 0 in the check.
  for (int level = 1; level <= levels; ++level) rel += "/l" + std::to_string(level);
  return tree.file(rel + "/" + file);
}

TEST_F(FileCommandsTest, HideEmptyLeavesOutFoldersWithoutMarkdown) {
  const std::string root = tree.dir("root");
  nested(tree, "root/deep16", 16, "found.md");
  nested(tree, "root/deep17", 17, "too-deep.md");
  tree.file("root/hidden-only/.notes/a.md");
  tree.file("root/modules-only/node_modules/pkg/readme.md");
  tree.file("root/cache-only/c/CACHEDIR.TAG", kSignature);
  tree.file("root/cache-only/c/a.md");
  tree.file("root/text-only/a.txt");
  tree.dir("root/empty");
  tree.file("root/linked-only/x.txt");
  // The link has a markdown name and leads to a folder that holds markdown, yet linked-only still
  // counts as empty, because links are neither taken as files nor entered.
  tree.link("root/linked-only/l.md", tree.path("root/deep16"));
  tree.file("root/with-md/sub/sub/a.MD");
  add_root(root);

  const Json hidden = value("list_dir", {{"path", root}, {"hideEmpty", true}});
  // deep17 has its file one level too deep to be found, but it is shown: a folder is hidden only
  // when the check is sure that it holds no markdown.
  EXPECT_EQ(names_of(hidden["dirs"]), (std::vector<std::string>{"deep16", "deep17", "with-md"}));
  const Json shown = value("list_dir", {{"path", root}, {"hideEmpty", false}});
  EXPECT_EQ(shown["dirs"].size(), 9u);

  // The check takes the budget by reference and draws it down, so it has to be refilled before
  // each call for the results to be independent.
  std::size_t budget = SUBTREE_VISIT_BUDGET;
  EXPECT_EQ(subtree_has_markdown(tree.path("root/deep16"), 0, budget), SubtreeVerdict::Present);
  budget = SUBTREE_VISIT_BUDGET;
  EXPECT_EQ(subtree_has_markdown(tree.path("root/deep17"), 0, budget), SubtreeVerdict::Undecided);
  budget = SUBTREE_VISIT_BUDGET;
  EXPECT_EQ(subtree_has_markdown(tree.path("root/hidden-only"), 0, budget), SubtreeVerdict::Absent);
  EXPECT_EQ(budget, SUBTREE_VISIT_BUDGET - 1);  // ".notes" was visited, not entered
}

TEST(SubtreeCheck, EveryVisitedEntryCostsOneUnitAndFilesComeFirst) {
  TempTree tree;
  for (const char* name : {"a.txt", "b.txt", ".hidden", "c.txt"}) tree.file(std::string("four/") + name);
  tree.file("files-first/sub/deeper/x.txt");
  tree.file("files-first/z.md");
  struct Case {
    std::string folder;
    std::size_t budget;
    SubtreeVerdict verdict;
    std::optional<std::size_t> left;  // none where it depends on the system's entry order
  };
  // The folder four has four entries, the hidden one included, so 10 units leave 6 and 4 units are
  // just enough for a firm Absent. With 3 units one entry stays unseen and the verdict is open. In
  // files-first both units go to sub and z.md; entering sub before looking at z.md would need a
  // third. A folder that cannot be opened costs nothing and is undecided.
  const std::vector<Case> cases = {
      {"four", 10, SubtreeVerdict::Absent, 6},
      {"four", 4, SubtreeVerdict::Absent, 0},
      {"four", 3, SubtreeVerdict::Undecided, 0},
      {"four", 0, SubtreeVerdict::Undecided, 0},
      {"files-first", 2, SubtreeVerdict::Present, std::nullopt},
      {"missing", 5, SubtreeVerdict::Undecided, 5},
  };
  for (const Case& c : cases) {
    std::size_t budget = c.budget;
    EXPECT_EQ(subtree_has_markdown(tree.path(c.folder), 0, budget), c.verdict) << c.folder << " " << c.budget;
    if (c.left) {
      EXPECT_EQ(budget, *c.left) << c.folder << " " << c.budget;
    }
  }
  tree.dir("empty");
  // Running out matters only when there is an entry left to pay for, so an empty folder is Absent
  // even with no units.
  std::size_t none = 0;
  EXPECT_EQ(subtree_has_markdown(tree.path("empty"), 0, none), SubtreeVerdict::Absent);
  std::size_t plenty = 100;
  // Past the depth limit the check gives up whatever the budget, although this folder is known to
  // hold no markdown.
  EXPECT_EQ(subtree_has_markdown(tree.path("four"), MAX_WALK_DEPTH + 1, plenty), SubtreeVerdict::Undecided);
}

TEST_F(FileCommandsTest, HideEmptyKeepsFoldersOnceTheListingBudgetIsSpent) {
  // Ten folders of 2001 plain files each use up the listing's 20000 units;
  // after that a folder with any entry is undecided and shown, while an empty
  // one is still known to be empty.
  const std::string root = tree.dir("root");
  // Folders are checked in sorted order, so this one is reached while units remain, costs one and
  // is hidden. c-text has the same content but comes after the budget is gone, and is shown.
  tree.file("root/a-text/one.txt");
  for (int folder = 0; folder < 10; ++folder) {
    const std::string name = "root/b" + std::to_string(folder);
    tree.dir(name);
    // One folder may spend only part of the listing's budget, and 2001 entries exceed that part,
    // so even b0 ends undecided and is shown. The numbers work out at 2000 a folder: 1 for a-text
    // and 18000 for b0 to b8 leave 1999, which b9 uses up.
    for (int n = 0; n < 2001; ++n) tree.file(name + "/" + std::to_string(n) + ".txt");
  }
  tree.file("root/c-text/one.txt");
  tree.dir("root/d-empty");
  tree.file("root/e-markdown/a.md");
  add_root(root);
  const Json listing = value("list_dir", {{"path", root}, {"hideEmpty", true}});
  EXPECT_EQ(names_of(listing["dirs"]), (std::vector<std::string>{"b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8",
                                                                 "b9", "c-text", "e-markdown"}));
}

TEST_F(FileCommandsTest, UnreadableFoldersFailTheListingButNotTheCheckBelow) {
  const std::string root = tree.dir("root");
  tree.file("root/locked/a.md");
  tree.file("root/open/a.md");
  tree.file("root/locked-cache/CACHEDIR.TAG", kSignature);
  add_root(root);
  ASSERT_EQ(chmod(tree.path("root/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.path("root/locked-cache").c_str(), 0111), 0);  // searchable, not listable
  // Mode bits do not hold back a process running as root, so both calls are made without those
  // rights. The callback hands back one string, hence the joined dumps.
  const std::string seen = run_unprivileged([&] {
    const Outcome top = call("list_dir", {{"path", root}, {"hideEmpty", true}});
    const Outcome locked = call("list_dir", {{"path", tree.path("root/locked")}, {"hideEmpty", false}});
    return (top.ok() ? top.value() : top.error()).dump() + "\n" + (locked.ok() ? "listed" : locked.error().dump());
  });
  // locked cannot be looked into, so it stays undecided and visible despite hideEmpty.
  // locked-cache is missing because mode 0111 still allows its tag to be opened by name.
  const std::string expected_top =
      Json({{"dirs", {{{"path", root + "/locked"}, {"name", "locked"}}, {{"path", root + "/open"}, {"name", "open"}}}},
            {"files", Json::array()},
            {"truncated", false}})
          .dump();
  EXPECT_EQ(seen, expected_top + "\n" + Json("Failed to read directory: Permission denied (os error 13)").dump());
}

// ---- Classification ----

TEST_F(FileCommandsTest, ClassifyPathsResolvesWithoutAScopeCheck) {
  const std::string md = tree.file("docs/Read.Me.MD");
  const std::string txt = tree.file("docs/notes.txt");
  const std::string docs = tree.path("docs");
  tree.link("docs/link.md", txt);
  tree.link("to-md", md);
  tree.link("to-docs", docs);
  tree.link("dangling.md", tree.path("nowhere.md"));
  tree.dir("folder.md");
  ASSERT_EQ(mkfifo(tree.path("pipe.md").c_str(), 0644), 0);
  // The kind comes from the resolved target: to-md has no extension but leads to markdown, while
  // docs/link.md leads to a text file and is other. Being a folder outweighs a markdown name.
  // Where nothing can be resolved, the path comes back exactly as it was sent, whether dangling,
  // relative or empty.
  const std::vector<std::pair<std::string, Json>> cases = {
      {md, {{"path", md}, {"kind", "markdown"}}},
      {tree.path("to-md"), {{"path", md}, {"kind", "markdown"}}},
      {tree.path("docs/link.md"), {{"path", txt}, {"kind", "other"}}},
      {tree.path("to-docs/"), {{"path", docs}, {"kind", "dir"}}},
      {tree.path("docs/./../docs"), {{"path", docs}, {"kind", "dir"}}},
      {tree.path("folder.md"), {{"path", tree.path("folder.md")}, {"kind", "dir"}}},
      {tree.path("pipe.md"), {{"path", tree.path("pipe.md")}, {"kind", "other"}}},
      {tree.path("dangling.md"), {{"path", tree.path("dangling.md")}, {"kind", "missing"}}},
      {"relative/missing.md", {{"path", "relative/missing.md"}, {"kind", "missing"}}},
      {"", {{"path", ""}, {"kind", "missing"}}},
  };
  Json paths = Json::array();
  Json expected = Json::array();
  for (const auto& [path, result] : cases) {
    paths.push_back(path);
    expected.push_back(result);
  }
  // One call takes the whole list and must answer in input order with one result per path; docs is
  // asked for twice and appears twice. No root was added, which list_dir would have rejected.
  EXPECT_EQ(value("classify_paths", {{"paths", paths}}).dump(), expected.dump());
  EXPECT_EQ(value("classify_paths", {{"paths", Json::array()}}), Json::array());
}

}  // namespace
}  // namespace lumvar
