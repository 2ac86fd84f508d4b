// The window's run journals: named so that they sort as the runs started, the last one found, and
// only the oldest of them removed beyond the number kept, never another file of the folder.

#include "lists/run_journals.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/photo_tree.h"
#include "tests/support/test_support.h"

namespace pixtrel::lists {
namespace {

namespace fs = std::filesystem;

TEST(RunJournalsTest, TheLastIsFoundAndOnlyTheOldestOfThemGo) {
  const testing::TempDir dir;
  const std::string state = (dir.Path() / "state").string();
  ASSERT_EQ(::setenv("XDG_STATE_HOME", state.c_str(), 1), 0);
  EXPECT_EQ(StateDirectory(), state + "/pixtrel");
  EXPECT_EQ(LastRunJournal(), "");

  std::vector<std::string> made;
  for (std::size_t i = 0; i < kKeptRunJournals + 5; ++i) {
    const std::string journal = NewRunJournal();
    ASSERT_TRUE(made.empty() || journal > made.back()) << journal;
    testing::WriteFile(journal, "{}\n");
    made.push_back(journal);
    if (i == 0) testing::WriteFile(state + "/pixtrel/runs/notes.journal", "the user's");
  }
  EXPECT_EQ(LastRunJournal(), made.back());
  std::set<std::string> left;
  for (const auto& item : fs::directory_iterator(state + "/pixtrel/runs")) {
    left.insert(item.path().string());
  }
  std::set<std::string> expected(made.end() - kKeptRunJournals, made.end());
  expected.insert(state + "/pixtrel/runs/notes.journal");
  EXPECT_EQ(left, expected);
  EXPECT_EQ(fs::status(state + "/pixtrel/runs").permissions() & fs::perms::all,
            fs::perms::owner_all);

  ASSERT_EQ(::setenv("XDG_STATE_HOME", "relative", 1), 0);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(StateDirectory(),
            home != nullptr && home[0] == '/' ? std::string(home) + "/.local/state/pixtrel" : "");
  ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace pixtrel::lists
