// The open-file dialog's parts that need no desktop: the filter text, the
// default extension, the case of patterns, the starting folder and the name a
// typed file stands for; and that without a desktop window it reports that it
// cannot be shown instead of waiting.
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::FileFilter;

TEST(FileDialog, ParsesFilterPairsUntilTheEnd) {
  struct Case {
    const char* text;
    std::vector<FileFilter> want;
  };
  const Case cases[] = {
      {"Rep file(*.vqrep)|*.vqrep||", {{"Rep file(*.vqrep)", {"*.vqrep"}}}},
      {"Pictures|*.png; *.bmp|All|*.*||", {{"Pictures", {"*.png", "*.bmp"}}, {"All", {"*.*"}}}},
      // An empty field ends the list; the closing bars may be missing; an
      // entry of blank patterns is dropped.
      {"A|*.a|Empty||B|*.b", {{"A", {"*.a"}}}},
      {"Lone|;;*.x;|Tail", {{"Lone", {"*.x"}}}},
      {"Blank| ; |B|*.b", {{"B", {"*.b"}}}},
      {"", {}},
      {"|*.x||", {}},
  };
  for (const Case& c : cases) {
    const std::vector<FileFilter> got = platform::ParseFileFilter(c.text);
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.want[i].name) << c.text;
      EXPECT_EQ(got[i].patterns, c.want[i].patterns) << c.text;
    }
  }
}

TEST(FileDialog, ExtensionsAndPatternCase) {
  const std::pair<const char*, const char*> extensions[] = {
      {"*.vqrep", "vqrep"}, {".VqRep", "vqrep"}, {"txt", "txt"}, {"*.*", ""}, {"*", ""}, {"a.b", ""}, {"", ""},
  };
  for (const auto& [in, want] : extensions) EXPECT_EQ(platform::NormalizeExtension(in), want) << in;
  EXPECT_EQ(platform::CaseFoldPattern("*.vqrep"), "*.[vV][qQ][rR][eE][pP]");
  EXPECT_EQ(platform::CaseFoldPattern("A?[1].*"), "[aA]?[[]1[]].*");
}

TEST(FileDialog, StartingFolder) {
  const std::string base = "/opt/zorp/";
  const std::pair<const char*, const char*> cases[] = {
      {"replays\\", "/opt/zorp/replays/"},
      {"replays", "/opt/zorp/replays/"},
      {"/home/me/replays/", "/home/me/replays/"},
      {"", "/opt/zorp/"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(platform::DialogFolder(in, base), want) << in;
}

TEST(FileDialog, ChosenNameTakesTheDefaultExtension) {
  const std::set<std::string> files = {"/r/a.vqrep", "/r/b", "/r/b.vqrep", "/r/c.txt"};
  const auto exists = [&](const std::string& p) { return files.count(p) != 0; };
  const std::pair<const char*, const char*> cases[] = {
      {"a", "/r/a.vqrep"},       // the extension added
      {"b", "/r/b"},             // the name itself first
      {"c.txt", "/r/c.txt"},     // a name with an extension keeps it
      {"c", ""},                 // c.vqrep does not exist
      {"Replay Name", ""},       // nothing of that name
      {"/r/a", "/r/a.vqrep"},    // an absolute name leaves the folder
      {"  ", ""},
  };
  for (const auto& [name, want] : cases)
    EXPECT_EQ(platform::ResolveChosenName("/r/", name, "*.vqrep", exists), want) << name;
  EXPECT_EQ(platform::ResolveChosenName("/r/", "a", "", exists), "");
}

TEST(FileDialog, WithoutADesktopWindowItCannotBeShown) {
  // No window was made in this process: nothing to own the dialog, and no
  // wait for a user who cannot see it.
  platform::OpenFileRequest request;
  request.folder = "replays\\";
  request.filter = "Rep file(*.vqrep)|*.vqrep||";
  const platform::FileDialogResult r = platform::ChooseOpenFile(request);
  EXPECT_EQ(r.outcome, platform::FileDialogOutcome::kUnavailable);
  EXPECT_TRUE(r.path.empty());
}

}  // namespace
