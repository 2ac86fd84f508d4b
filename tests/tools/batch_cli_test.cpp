// End-to-end runs of the pixtrel-batch program on photos made here.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/entries.h"
#include "lists/list_files.h"
#include "tests/support/test_support.h"

namespace pixtrel {
namespace {

namespace fs = std::filesystem;
using engine::PhotoEntry;
using engine::ResizeEntry;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::string kBinary = std::string(PIXTREL_BINARY_DIR) + "/pixtrel-batch";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Starts the program in `cwd` with the C locale; stdout goes to `stdout_fd` when it is given.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, int stdout_fd,
            int stderr_fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    dup2(stdout_fd, STDOUT_FILENO);
    dup2(stderr_fd, STDERR_FILENO);
    setenv("LC_ALL", "C", 1);
    unsetenv("NO_COLOR");
    std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kBinary.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

Outcome RunTool(const std::vector<std::string>& args, const fs::path& cwd) {
  const testing::TempDir capture;
  const std::string out_path = capture / "out";
  const std::string err_path = capture / "err";
  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = Start(args, cwd, out_fd, err_fd);
  close(out_fd);
  close(err_fd);
  Outcome outcome;
  outcome.status = Wait(pid);
  outcome.out = ReadText(out_path);
  outcome.err = ReadText(err_path);
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log lines with their "[stamp]:" taken off; a line without one is kept whole, so that a
// comparison shows it.
std::vector<std::string> LogTexts(const std::string& out) {
  static const std::regex kStamped(R"(^(\x1B\[[0-9;]*m)?\[[^\]]+\]:(.*)$)");
  std::vector<std::string> texts;
  for (const std::string& line : Lines(out)) {
    std::smatch m;
    texts.push_back(std::regex_match(line, m, kStamped) ? m[1].str() + m[2].str() : line);
  }
  return texts;
}

// A 24-bit Windows bitmap filled with one colour.
void WriteBmp(const fs::path& path, int width, int height, std::uint8_t r, std::uint8_t g,
              std::uint8_t b) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t image_size = static_cast<std::uint32_t>(stride * height);
  std::vector<std::uint8_t> bytes;
  const auto put16 = [&](std::uint32_t v) {
    bytes.push_back(v & 0xFF);
    bytes.push_back((v >> 8) & 0xFF);
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  bytes.push_back('B');
  bytes.push_back('M');
  put32(54 + image_size);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<std::uint32_t>(width));
  put32(static_cast<std::uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(image_size);
  put32(0);
  put32(0);
  put32(0);
  put32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bytes.push_back(b);
      bytes.push_back(g);
      bytes.push_back(r);
    }
    for (int p = width * 3; p < stride; ++p) bytes.push_back(0);
  }
  testing::WriteBytes(path, bytes);
}

struct BmpSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t file_size = 0;
  bool operator==(const BmpSize&) const = default;
};

BmpSize ReadBmpSize(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  const auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      bytes[at + 3] << 24);
  };
  return {static_cast<std::int32_t>(get32(18)), static_cast<std::int32_t>(get32(22)), get32(2)};
}

ResizeEntry Entry(const std::string& width, const std::string& height, const std::string& format) {
  return {width, height, "No", "No", "No", "out", "No", format};
}

const ResizeEntry kSameSizePng = {"-1", "-1", "Yes", "No", "No", "out", "No", ".png"};

class BatchCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
    WriteBmp(dir_ / "wide.bmp", 4, 2, 255, 0, 0);
    WriteBmp(dir_ / "tall.bmp", 2, 4, 0, 0, 255);
  }

  std::string PhotoList(const std::vector<std::string>& paths) {
    std::vector<PhotoEntry> rows;
    for (const std::string& p : paths) rows.push_back({p, p});
    lists::SavePhotoList(dir_ / "photos.ini", rows);
    return "photos.ini";
  }

  std::string ResizeList(const std::vector<ResizeEntry>& entries) {
    lists::SaveResizeList(dir_ / "resize.ini", entries);
    return "resize.ini";
  }

  std::vector<std::string> Outputs() {
    return fs::exists(dir_.Path() / "out") ? testing::ListFiles(dir_.Path() / "out")
                                           : std::vector<std::string>{};
  }

  testing::TempDir dir_;
};

TEST_F(BatchCliTest, EveryPairWrittenExitsZeroAndLogsEachFileInRunOrder) {
  const Outcome r = RunTool(
      {PhotoList({"wide.bmp", "tall.bmp"}), ResizeList({Entry("8", "6", ".bmp"), kSameSizePng})},
      dir_.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.err, IsEmpty());
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__8X6.bmp", "out/wide__-1X-1.png",
                                           "out/tall__8X6.bmp", "out/tall__-1X-1.png"));
  EXPECT_EQ(ReadBmpSize(dir_ / "out/wide__8X6.bmp"), (BmpSize{8, 6, 54 + 8 * 6 * 4}));
  EXPECT_EQ(ReadBmpSize(dir_ / "out/tall__8X6.bmp"), (BmpSize{8, 6, 54 + 8 * 6 * 4}));
  const testing::Rgba wide = testing::ReadPngRgba(dir_ / "out/wide__-1X-1.png");
  EXPECT_EQ(wide.width, 4);
  EXPECT_EQ(wide.height, 2);
  EXPECT_THAT(std::vector<std::uint8_t>(wide.pixels.begin(), wide.pixels.begin() + 4),
              ElementsAre(255, 0, 0, 255));
  const testing::Rgba tall = testing::ReadPngRgba(dir_ / "out/tall__-1X-1.png");
  EXPECT_EQ(tall.width, 2);
  EXPECT_EQ(tall.height, 4);
  EXPECT_THAT(Outputs(),
              ElementsAre("tall__-1X-1.png", "tall__8X6.bmp", "wide__-1X-1.png", "wide__8X6.bmp"));

  // One job gives the same log: the taken names now get "(2)" in the same order.
  const Outcome one_job = RunTool({"-j", "1", PhotoList({"wide.bmp", "tall.bmp"}),
                                   ResizeList({Entry("8", "6", ".bmp"), kSameSizePng})},
                                  dir_.Path());
  EXPECT_EQ(one_job.status, 0) << one_job.err;
  EXPECT_THAT(LogTexts(one_job.out), ElementsAre("out/wide__8X6(2).bmp", "out/wide__-1X-1(2).png",
                                                 "out/tall__8X6(2).bmp", "out/tall__-1X-1(2).png"));

  // Photos from the command line, in the order given; "--" lets a name start with "-".
  fs::copy_file(dir_ / "tall.bmp", dir_ / "-dash.bmp");
  const Outcome second = RunTool(
      {"--resize-list", ResizeList({Entry("3", "3", ".bmp")}), "--", "-dash.bmp", "wide.bmp"},
      dir_.Path());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_THAT(LogTexts(second.out), ElementsAre("out/-dash__3X3.bmp", "out/wide__3X3.bmp"));
  EXPECT_EQ(ReadBmpSize(dir_ / "out/-dash__3X3.bmp"), (BmpSize{3, 3, 54 + 3 * 3 * 4}));
}

TEST_F(BatchCliTest, RedLineExitsOneAndColoursFollowTheOption) {
  const std::string photos = PhotoList({"wide.bmp"});
  const std::string resize = ResizeList({Entry("8", "6", ".bmp"), Entry("8", "6", ".gif")});

  const Outcome plain = RunTool({photos, resize}, dir_.Path());  // auto: stdout is not a terminal
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_THAT(LogTexts(plain.out), ElementsAre("out/wide__8X6.bmp", "Unsupport File Format: .gif"));

  const Outcome colored = RunTool({"--color=always", photos, resize}, dir_.Path());
  EXPECT_EQ(colored.status, 1) << colored.err;
  const std::vector<std::string> lines = Lines(colored.out);
  ASSERT_EQ(lines.size(), 2u) << colored.out;
  EXPECT_THAT(lines[0], StartsWith("\x1B[34m["));
  EXPECT_THAT(lines[0], ::testing::EndsWith("]:out/wide__8X6(2).bmp\x1B[0m"));
  EXPECT_THAT(lines[1], StartsWith("\x1B[31m["));
  EXPECT_THAT(lines[1], ::testing::EndsWith("]:Unsupport File Format: .gif\x1B[0m"));

  const Outcome never = RunTool({"--color=never", photos, resize}, dir_.Path());
  EXPECT_EQ(never.status, 1);
  EXPECT_EQ(never.out.find('\x1B'), std::string::npos);

  EXPECT_THAT(Outputs(), ElementsAre("wide__8X6(2).bmp", "wide__8X6(3).bmp", "wide__8X6.bmp"));
}

TEST_F(BatchCliTest, MissingPhotoIsReportedOnStandardErrorAndExitsOne) {
  const Outcome r = RunTool(
      {PhotoList({"gone.bmp", "wide.bmp"}), ResizeList({Entry("2", "2", ".bmp")})}, dir_.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__2X2.bmp"));
  EXPECT_THAT(r.err, HasSubstr("pixtrel-batch: skipping 'gone.bmp': No such file or directory"));
}

TEST_F(BatchCliTest, SizeThatIsNotANumberStopsTheRunWithStatusTwo) {
  const Outcome r = RunTool({PhotoList({"wide.bmp", "tall.bmp"}),
                             ResizeList({Entry("5", "5", ".bmp"), Entry("abc", "7", ".bmp")})},
                            dir_.Path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "pixtrel-batch: 'abc' is not a valid integer value\n");
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__5X5.bmp"));
  EXPECT_THAT(Outputs(), ElementsAre("wide__5X5.bmp"));
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string first_error_line;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class BatchCliUsageTest : public BatchCliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BatchCliUsageTest, ExitsTwoWithAMessageAndRunsNothing) {
  const UsageCase& c = GetParam();
  PhotoList({"wide.bmp"});
  ResizeList({Entry("2", "2", ".bmp")});
  const Outcome r = RunTool(c.args, dir_.Path());
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.out, IsEmpty());
  const std::vector<std::string> lines = Lines(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], c.first_error_line);
  if (c.first_error_line.find("Cannot read") == std::string::npos) {
    EXPECT_EQ(lines.back(), "Try 'pixtrel-batch --help' for more information.");
  }
  EXPECT_THAT(Outputs(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCliUsageTest,
    ::testing::Values(UsageCase{"no_operands", {}, "pixtrel-batch: missing operand"},
                      UsageCase{"one_operand",
                                {"photos.ini"},
                                "pixtrel-batch: missing resize list operand after 'photos.ini'"},
                      UsageCase{"three_operands",
                                {"photos.ini", "resize.ini", "x"},
                                "pixtrel-batch: extra operand 'x'"},
                      UsageCase{"no_photo_operand",
                                {"--resize-list=resize.ini"},
                                "pixtrel-batch: missing photo operand after the resize list"},
                      UsageCase{"unknown_long_option",
                                {"--frobnicate", "photos.ini", "resize.ini"},
                                "pixtrel-batch: unrecognized option '--frobnicate'"},
                      UsageCase{"unknown_short_option",
                                {"-x", "photos.ini", "resize.ini"},
                                "pixtrel-batch: invalid option -- 'x'"},
                      UsageCase{"option_without_argument",
                                {"wide.bmp", "--resize-list"},
                                "pixtrel-batch: option '--resize-list' requires an argument"},
                      UsageCase{"zero_jobs",
                                {"--jobs=0", "photos.ini", "resize.ini"},
                                "pixtrel-batch: invalid number of jobs: '0'"},
                      UsageCase{"bad_color",
                                {"--color=sometimes", "photos.ini", "resize.ini"},
                                "pixtrel-batch: invalid argument 'sometimes' for '--color'"},
                      UsageCase{"missing_photo_list",
                                {"nope.ini", "resize.ini"},
                                "pixtrel-batch: Cannot read nope.ini: No such file or directory"},
                      UsageCase{"empty_resize_list_name",
                                {"--resize-list=", "wide.bmp"},
                                "pixtrel-batch: Cannot read : No such file or directory"},
                      UsageCase{"resize_list_is_a_directory",
                                {"photos.ini", "."},
                                "pixtrel-batch: Cannot read .: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchCliTest, HelpAndVersion) {
  const Outcome help = RunTool({"--help"}, dir_.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("Usage: pixtrel-batch [OPTION]... PHOTOLIST RESIZELIST\n"));
  // The formats come from the table of formats.
  EXPECT_THAT(help.out, ::testing::HasSubstr("\nFormats read: .png .jpg .jpeg .bmp .ico .gif"));
  EXPECT_THAT(help.out, ::testing::HasSubstr(".webp .heic\n  .heif .hif .avif .jxl\n"));
  EXPECT_THAT(help.out,
              ::testing::EndsWith("\nFormats written: .png .jpg .jpeg .bmp .ico .webp .avif\n"));
  const Outcome version = RunTool({"--version"}, dir_.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("pixtrel-batch (Pixtrel) "));
  EXPECT_THAT(version.out, ::testing::EndsWith("\n"));
}

// Ctrl-C stops the run after the pair in progress: every file logged is complete and no other
// file exists. The run cannot finish first, because it blocks on the log pipe that this test stops
// reading after the first line, long before the last pair.
TEST_F(BatchCliTest, InterruptStopsAfterThePairInProgress) {
  constexpr int kPhotos = 100;
  constexpr int kEntries = 50;
  std::vector<std::string> photos;
  for (int i = 0; i < kPhotos; ++i) {
    std::string name = "p";
    name.append(std::to_string(i)).append(".bmp");
    fs::create_symlink("wide.bmp", dir_ / name);
    photos.push_back(name);
  }
  std::vector<ResizeEntry> entries;
  for (int w = 1; w <= kEntries; ++w) entries.push_back(Entry(std::to_string(w), "2", ".bmp"));
  const std::string photo_list = PhotoList(photos);
  const std::string resize_list = ResizeList(entries);

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const testing::TempDir capture;
  const int err_fd = open((capture / "err").c_str(), O_WRONLY | O_CREAT, 0600);
  const pid_t pid = Start({photo_list, resize_list}, dir_.Path(), pipe_fds[1], err_fd);
  close(pipe_fds[1]);
  close(err_fd);

  std::string out;
  char buffer[4096];
  while (out.find('\n') == std::string::npos) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the run ended before its first line";
    out.append(buffer, static_cast<std::size_t>(n));
  }
  kill(pid, SIGINT);
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  const int status = Wait(pid);

  EXPECT_EQ(status, 130);
  EXPECT_THAT(ReadText(capture / "err"), HasSubstr("pixtrel-batch: stopped after "));
  const std::vector<std::string> logged = LogTexts(out);
  const std::vector<std::string> files = Outputs();
  EXPECT_GT(files.size(), 0u);
  EXPECT_LT(files.size(), static_cast<std::size_t>(kPhotos * kEntries));
  std::vector<std::string> expected_log;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = "p";
    name.append(std::to_string(i / kEntries)).append("__");
    name.append(std::to_string(i % kEntries + 1)).append("X2.bmp");
    expected_log.push_back("out/" + name);
    const int width = static_cast<int>(i % kEntries) + 1;
    EXPECT_EQ(ReadBmpSize(dir_.Path() / "out" / name),
              (BmpSize{width, 2, static_cast<std::uint32_t>(54 + width * 2 * 4)}))
        << name;
  }
  EXPECT_THAT(logged, ElementsAreArray(expected_log));
}

// The command the README shows, on the committed examples.
TEST(BatchCliExamplesTest, ExamplesRunCleanly) {
  testing::TempDir dir;
  fs::copy(fs::path(PIXTREL_SOURCE_DIR) / "examples", dir.Path() / "examples",
           fs::copy_options::recursive);
  const Outcome r = RunTool({"examples/PhotoList.ini", "examples/ResizeList.ini"}, dir.Path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<PhotoEntry> photos =
      lists::LoadPhotoList(fs::path(PIXTREL_SOURCE_DIR) / "examples/PhotoList.ini");
  const std::vector<ResizeEntry> entries =
      lists::LoadResizeList(fs::path(PIXTREL_SOURCE_DIR) / "examples/ResizeList.ini");
  EXPECT_EQ(LogTexts(r.out).size(), photos.size() * entries.size());
  EXPECT_EQ(testing::ListFiles(dir.Path() / "out/examples").size(), photos.size() * entries.size());
}

}  // namespace
}  // namespace pixtrel
