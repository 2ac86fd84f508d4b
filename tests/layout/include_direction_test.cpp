// Reads the #include lines of every source folder and checks the layering: imaging <- engine <-
// lists <- shell, tools; nothing outside shell/ (and its tests) includes Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = PIXTREL_SOURCE_DIR;

// A folder may include its own headers and those of lower layers only.
const std::map<std::string, std::vector<std::string>> kMayInclude = {
    {"imaging", {"imaging"}},
    {"engine", {"engine", "imaging"}},
    {"lists", {"lists", "engine", "imaging"}},
    {"shell", {"shell", "lists", "engine", "imaging"}},
    {"tools", {"tools", "lists", "engine", "imaging"}},
};

struct Include {
  fs::path file;
  int line = 0;
  std::string target;  // as written between the quotes or brackets
};

std::vector<Include> IncludesUnder(const fs::path& dir) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::vector<Include> found;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    const std::string ext = item.path().extension().string();
    if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".in")) {
      continue;
    }
    std::ifstream in(item.path());
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) found.push_back({item.path(), line, m[1].str()});
    }
  }
  return found;
}

bool IsQt(const std::string& target) {
  return target.rfind("Qt", 0) == 0 || (target.size() > 1 && target[0] == 'Q' &&
                                        std::isupper(static_cast<unsigned char>(target[1])));
}

// The project folder an include names ("engine/paths.h" -> "engine"), or "" for a library header.
std::string LayerOf(const std::string& target) {
  const auto slash = target.find('/');
  if (slash == std::string::npos) return "";
  const std::string head = target.substr(0, slash);
  return kMayInclude.count(head) != 0 ? head : "";
}

TEST(Layers, NoFolderIncludesALayerAboveIt) {
  ASSERT_TRUE(fs::is_directory(kSource / "imaging"));
  for (const auto& [layer, allowed] : kMayInclude) {
    for (const Include& inc : IncludesUnder(kSource / layer)) {
      const std::string target_layer = LayerOf(inc.target);
      if (target_layer.empty()) continue;
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), target_layer), allowed.end())
          << inc.file.string() << ":" << inc.line << " includes " << inc.target;
    }
  }
}

TEST(Layers, OnlyTheWindowsIncludeQt) {
  for (const char* folder : {"imaging", "engine", "lists", "tools", "bench", "fuzz"}) {
    for (const Include& inc : IncludesUnder(kSource / folder)) {
      EXPECT_FALSE(IsQt(inc.target))
          << inc.file.string() << ":" << inc.line << " includes " << inc.target;
    }
  }
}

TEST(Layers, TheCheckSeesAViolation) {
  EXPECT_TRUE(IsQt("QString"));
  EXPECT_TRUE(IsQt("QtWidgets/QWidget"));
  EXPECT_FALSE(IsQt("queue"));
  EXPECT_EQ(LayerOf("shell/main.h"), "shell");
  EXPECT_EQ(LayerOf("gtest/gtest.h"), "");
}

}  // namespace
