/*
 * Runs find_files through the fixture's dispatcher, and lower_for_match on its own. Each command
 * test builds a small tree, registers folders with add_root and compares the returned JSON: which
 * files match, in which order, and what truncated and skippedDirs say. The command is given no
 * folder, so what it searches depends on the roots held in the fixture's state at that moment.
 */
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/find.h"
#include "files/lower_case.h"
#include "files_test_fixture.h"

namespace lumvar {
namespace {

// A folder whose CACHEDIR.TAG starts with this text is passed over, so cache/notes.md below never
// matches.
constexpr const char* kSignature = "Signature: 8a477f597d28d172789f06886806bc55";

std::vector<std::string> rels_of(const Json& result) {
  std::vector<std::string> out;
  for (const auto& match : result.at("matches")) out.push_back(match.at("rel").get<std::string>());
  return out;
}

// Creates `count` empty files named <prefix>0000.md, <prefix>0001.md, ...
void many_files(TempTree& tree, const std::string& folder, int count, const char* extension = ".md") {
  tree.dir(folder);
  for (int n = 0; n < count; ++n) {
    char name[32];
    // The padding makes name order equal number order, so the last of 2000 hits must be f1999.md.
    std::snprintf(name, sizeof name, "/f%04d%s", n, extension);
    tree.file(folder + name);
  }
}

TEST_F(FileCommandsTest, FindFilesMatchesTheRelativePathIgnoringCaseInTreeOrder) {
  TempTree outside;
  outside.file("notes-outside.md");
  const std::string root = tree.dir("root");
  for (const char* rel : {"notes.md", "Release-Notes.MD", "notes/plan.md", "notes.txt", "other.md",
                          "sub/NOTES/deep.markdown", "docs/a.md", "docs/sub/b.md", "mydocs.md", ".hidden/notes.md",
                          "node_modules/notes.md", "cache/notes.md", "Ärger.md", "άρθρο.md", "ΟΔΟΣ.md"}) {
    tree.file(std::string("root/") + rel);
  }
  tree.file("root/cache/CACHEDIR.TAG", kSignature);
  tree.link("root/link-notes.md", tree.path("root/notes.md"));
  tree.link("root/linked-notes", outside.root());
  add_root(root);

  struct Case {
    std::string query;
    std::vector<std::string> rels;
  };
  // Folders and files are merged by name at each level. The folder notes is a prefix of notes.md
  // and comes first, while sorting whole paths would put notes.md ahead, as '.' is 0x2E and '/' is
  // 0x2F. A query may span levels: docs/ finds docs/sub/b.md but not mydocs.md.
  const std::vector<Case> cases = {
      {"NOTES", {"notes/plan.md", "notes.md", "Release-Notes.MD", "sub/NOTES/deep.markdown"}},
      {"docs/", {"docs/a.md", "docs/sub/b.md"}},
      {"/", {"docs/a.md", "docs/sub/b.md", "notes/plan.md", "sub/NOTES/deep.markdown"}},
      {" notes", {}},  // not trimmed
      {"ärger", {"Ärger.md"}},
      {"ΆΡΘΡΟ", {"άρθρο.md"}},
      {"ΟΔΟΣ", {"ΟΔΟΣ.md"}},
      {"οδος.", {"ΟΔΟΣ.md"}},
      {"txt", {}},
      {"",
       {"docs/a.md", "docs/sub/b.md", "mydocs.md", "notes/plan.md", "notes.md", "other.md", "Release-Notes.MD",
        "sub/NOTES/deep.markdown", "Ärger.md", "ΟΔΟΣ.md", "άρθρο.md"}},  // non-ASCII bytes sort unchanged
  };
  for (const Case& c : cases) {
    const Json result = value("find_files", {{"query", c.query}});
    EXPECT_EQ(rels_of(result), c.rels) << c.query;
    EXPECT_EQ(result["truncated"], false) << c.query;
    // Hidden, node_modules and cache folders are left out by rule and do not count as skipped.
    EXPECT_EQ(result["skippedDirs"], 0) << c.query;
  }
  const Json first = value("find_files", {{"query", "plan"}});
  EXPECT_EQ(first.dump(),
            Json({{"matches", {{{"path", root + "/notes/plan.md"}, {"rel", "notes/plan.md"}, {"root", root}}}},
                  {"truncated", false},
                  {"skippedDirs", 0}})
                .dump());
}

TEST_F(FileCommandsTest, FindFilesWithNoFolderFindsNothing) {
  tree.file("a.md");
  // Having no roots gives an empty result here, whereas list_dir rejects the call.
  EXPECT_EQ(value("find_files", {{"query", ""}}).dump(), R"({"matches":[],"truncated":false,"skippedDirs":0})");
}

TEST_F(FileCommandsTest, FindFilesStopsAtTheMatchCap) {
  struct Case {
    int markdown;
    bool later_entry;  // a non-matching file sorting after the last hit
    bool truncated;
  };
  // Exactly 2000 files are not truncated, but one more entry after them sets the flag, even
  // zz.txt, which could not have matched.
  const std::vector<Case> cases = {{2500, false, true}, {2000, false, false}, {2000, true, true}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = tree.path("case" + std::to_string(i));
    many_files(tree, "case" + std::to_string(i), cases[i].markdown);
    if (cases[i].later_entry) tree.file("case" + std::to_string(i) + "/zz.txt");
    add_root(folder);
    const Json result = value("find_files", {{"query", ""}});
    EXPECT_EQ(result["matches"].size(), 2000u) << i;
    EXPECT_EQ(result["matches"].back()["rel"], "f1999.md") << i;
    EXPECT_EQ(result["truncated"], cases[i].truncated) << i;
    // Roots pile up in the state; without this the next round would fill its 2000 matches from the
    // previous folder.
    value("remove_root", {{"path", folder}});
  }
}

TEST_F(FileCommandsTest, FindFilesDescendsSixteenLevelsAndNoFurther) {
  std::string rel = "root";
  for (int level = 1; level <= 17; ++level) {
    rel += "/l" + std::to_string(level);
    tree.file(rel + "/at" + std::to_string(level) + ".md");
  }
  add_root(tree.path("root"));
  const Json result = value("find_files", {{"query", "at1"}});
  EXPECT_EQ(rels_of(result).size(), 8u);  // at1 and at10..at16
  const Json deep = value("find_files", {{"query", "at17"}});
  EXPECT_EQ(rels_of(deep), std::vector<std::string>{});
  EXPECT_EQ(deep["skippedDirs"], 0);
}

TEST_F(FileCommandsTest, FindFilesReportsOverlappingRootsOncePerRoot) {
  const std::string outer = tree.dir("outer");
  const std::string inner = tree.dir("outer/inner");
  tree.file("outer/inner/a.md");
  add_root(outer);
  add_root(inner);
  const Json result = value("find_files", {{"query", "a.md"}});
  // One file gives two matches with the same path, while rel is taken from the root named beside
  // it.
  const Json expected = {{{"path", inner + "/a.md"}, {"rel", "inner/a.md"}, {"root", outer}},
                         {{"path", inner + "/a.md"}, {"rel", "a.md"}, {"root", inner}}};
  EXPECT_EQ(result["matches"].dump(), expected.dump());
}

TEST_F(FileCommandsTest, FindFilesCountsUnreadableFoldersAndGoesOn) {
  const std::string root = tree.dir("root");
  tree.file("root/a-locked/x.md");
  tree.file("root/b-locked-cache/x.md");
  tree.file("root/b-locked-cache/CACHEDIR.TAG", kSignature);
  tree.file("root/c-open/x.md");
  const std::string locked_root = tree.dir("locked-root");
  tree.file("locked-root/x.md");
  add_root(root);
  add_root(locked_root);
  ASSERT_EQ(chmod(tree.path("root/a-locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(tree.path("root/b-locked-cache").c_str(), 0111), 0);  // searchable, not listable
  ASSERT_EQ(chmod(locked_root.c_str(), 0), 0);
  const std::string seen = run_unprivileged([&] {
    const Outcome outcome = call("find_files", {{"query", "x"}});
    return outcome.ok() ? outcome.value().dump() : "rejected";
  });
  // The two skipped folders are a-locked and the locked root. Mode 0111 still lets the
  // CACHEDIR.TAG in b-locked-cache be opened by name, so that folder is left out as a cache and
  // not counted as unreadable.
  const Json expected = {{"matches", {{{"path", root + "/c-open/x.md"}, {"rel", "c-open/x.md"}, {"root", root}}}},
                         {"truncated", false},
                         {"skippedDirs", 2}};
  EXPECT_EQ(seen, expected.dump());
}

TEST_F(FileCommandsTest, FindFilesSendsNamesThatAreNotUtf8AsTextForms) {
  const std::string root = tree.dir("root");
  tree.file("root/caf\xE9.md");
  tree.file("root/\xFF\xFE/plan.md");
  add_root(root);
  const Json result = value("find_files", {{"query", ""}});
  // Each stray byte becomes U+FFFD, in path as well, so such a path no longer names the file on
  // disk. The query is compared with this text form.
  EXPECT_EQ(rels_of(result), (std::vector<std::string>{"caf\xEF\xBF\xBD.md", "\xEF\xBF\xBD\xEF\xBF\xBD/plan.md"}));
  EXPECT_EQ(result["matches"][0]["path"], root + "/caf\xEF\xBF\xBD.md");
  EXPECT_EQ(rels_of(value("find_files", {{"query", "CAF\xEF\xBF\xBD"}})).size(), 1u);
}

TEST(LowerForMatch, LowersAllScriptsAndFoldsTheFinalSigma) {
  // Both Σ and ς come out as σ, so a query with either form finds the same name. The result can
  // outgrow the input: U+0130 goes from two bytes to three.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Release-Notes.MD", "release-notes.md"},
      {"ÄRGER", "ärger"},
      {"ΆΡΘΡΟ", "άρθρο"},
      {"ΟΔΟΣ", "οδοσ"},
      {"οδος", "οδοσ"},
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},  // U+0130 has a two-character lower case
      {"ПРИВЕТ", "привет"},
      {"ＡＢＣ", "ａｂｃ"},
      {"日本語", "日本語"},
      {"", ""},
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(lower_for_match(text), lowered) << text;
}

}  // namespace
}  // namespace lumvar
