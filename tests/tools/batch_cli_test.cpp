// End-to-end runs of the pixtrel-batch program on photos made here.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/entries.h"
#include "lists/list_files.h"
#include "tests/support/photo_tree.h"
#include "tests/support/resize_entries.h"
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
using testing::SizedEntry;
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
// With `permission_bits`, a folder of mode 000 is unreadable to it even when it runs as root.
pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, int stdout_fd, int stderr_fd,
            bool permission_bits = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (permission_bits) testing::DropPermissionOverridesForExec();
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

// Runs the program once for each list of arguments, all at the same time, and waits for all.
std::vector<Outcome> RunTogether(const std::vector<std::vector<std::string>>& runs,
                                 const fs::path& cwd, bool permission_bits = false) {
  const testing::TempDir capture;
  std::vector<pid_t> pids;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string out_path = capture / ("out" + std::to_string(i));
    const std::string err_path = capture / ("err" + std::to_string(i));
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pids.push_back(Start(runs[i], cwd, out_fd, err_fd, permission_bits));
    close(out_fd);
    close(err_fd);
  }
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Outcome outcome;
    outcome.status = Wait(pids[i]);
    outcome.out = ReadText(capture / ("out" + std::to_string(i)));
    outcome.err = ReadText(capture / ("err" + std::to_string(i)));
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

Outcome RunTool(const std::vector<std::string>& args, const fs::path& cwd,
                bool permission_bits = false) {
  return RunTogether({args}, cwd, permission_bits)[0];
}

// Starts the program, does `then` once its first log line is out and reads the rest. Until then
// the program is held at the pipe of its log, narrowed to one page: a run with more than a page of
// log lines to write cannot be past them when `then` comes.
template <typename Then>
Outcome AfterFirstLine(const std::vector<std::string>& args, const fs::path& cwd, Then then) {
  Outcome outcome;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return outcome;
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
  const testing::TempDir capture;
  const int err_fd = open((capture / "err").c_str(), O_WRONLY | O_CREAT, 0600);
  const pid_t pid = Start(args, cwd, pipe_fds[1], err_fd);
  close(pipe_fds[1]);
  close(err_fd);
  char buffer[4096];
  while (outcome.out.find('\n') == std::string::npos) {
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the run ended before its first line: the caller sees no stop
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  }
  then(pid);
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  outcome.status = Wait(pid);
  outcome.err = ReadText(capture / "err");
  return outcome;
}

// Sends Ctrl-C once the first log line is out.
Outcome InterruptAfterFirstLine(const std::vector<std::string>& args, const fs::path& cwd) {
  return AfterFirstLine(args, cwd, [](pid_t pid) { kill(pid, SIGINT); });
}

// Every name beneath `dir` with what it is (links not followed) and its size, to tell whether a
// run changed anything at all.
std::vector<std::string> Snapshot(const fs::path& dir) {
  std::vector<std::string> items;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    const fs::file_status status = item.symlink_status();
    std::string line = fs::relative(item.path(), dir).string() + " " +
                       std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) line += " " + std::to_string(item.file_size());
    items.push_back(line);
  }
  std::sort(items.begin(), items.end());
  return items;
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

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

// The JSON lines of a run checked and summed up by an independent parser (Python's json module):
// one line per object, or the parser's complaint.
std::vector<std::string> ParsedJson(const std::string& out) {
  const testing::TempDir dir;
  const std::string log = dir / "log.jsonl";
  std::ofstream(log, std::ios::binary) << out;
  const std::string script = std::string(PIXTREL_SOURCE_DIR) + "/tests/tools/check_json_log.py";
  std::string text;
  if (FILE* pipe = popen(("python3 '" + script + "' '" + log + "' 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    if (pclose(pipe) != 0) text += "(python3 failed)\n";
  }
  return Lines(text);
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
  return SizedEntry(width, height).SavePath("out").Format(format);
}

const ResizeEntry kSameSizePng = SizedEntry("-1", "-1").SameSize().SavePath("out").Format(".png");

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

  // Four workers within a budget of one byte take turns, with the same log again.
  const Outcome tiny_budget = RunTool({"-j", "4", "--memory=1", PhotoList({"wide.bmp", "tall.bmp"}),
                                       ResizeList({Entry("8", "6", ".bmp"), kSameSizePng})},
                                      dir_.Path());
  EXPECT_EQ(tiny_budget.status, 0) << tiny_budget.err;
  EXPECT_THAT(LogTexts(tiny_budget.out),
              ElementsAre("out/wide__8X6(3).bmp", "out/wide__-1X-1(3).png", "out/tall__8X6(3).bmp",
                          "out/tall__-1X-1(3).png"));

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
  const std::string resize = ResizeList({Entry("8", "6", ".bmp"), Entry("8", "6", ".wmf")});

  const Outcome plain = RunTool({photos, resize}, dir_.Path());  // auto: stdout is not a terminal
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_THAT(LogTexts(plain.out), ElementsAre("out/wide__8X6.bmp", "Unsupport File Format: .wmf"));

  const Outcome colored = RunTool({"--color=always", photos, resize}, dir_.Path());
  EXPECT_EQ(colored.status, 1) << colored.err;
  const std::vector<std::string> lines = Lines(colored.out);
  ASSERT_EQ(lines.size(), 2u) << colored.out;
  EXPECT_THAT(lines[0], StartsWith("\x1B[34m["));
  EXPECT_THAT(lines[0], ::testing::EndsWith("]:out/wide__8X6(2).bmp\x1B[0m"));
  EXPECT_THAT(lines[1], StartsWith("\x1B[31m["));
  EXPECT_THAT(lines[1], ::testing::EndsWith("]:Unsupport File Format: .wmf\x1B[0m"));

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
  // The message keeps its words, after the list file, the row and the key it came from.
  EXPECT_EQ(r.err,
            "pixtrel-batch: resize.ini: the Width of resize row 2: 'abc' is not a valid integer "
            "value\n");
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__5X5.bmp"));
  EXPECT_THAT(Outputs(), ElementsAre("wide__5X5.bmp"));

  // Height is converted before Width, as the run stops at it; hexadecimal is a number.
  lists::SaveResizeList(
      dir_ / "bad-height.ini",
      {Entry("$10", "0x10", ".bmp"), Entry("5", "5", ".bmp"), Entry("abc", " 7 ", ".bmp")});
  const Outcome height = RunTool({"-r", "bad-height.ini", "wide.bmp"}, dir_.Path());
  EXPECT_EQ(height.status, 2);
  EXPECT_EQ(height.err,
            "pixtrel-batch: bad-height.ini: the Height of resize row 3: ' 7 ' is not a valid "
            "integer value\n");
  EXPECT_THAT(LogTexts(height.out), ElementsAre("out/wide__16X16.bmp", "out/wide__5X5(2).bmp"));
}

// How each way of refusing a command line reaches standard error and the exit status: the command
// line's own refusals, each one of them, are read in-process in tests/tools/arguments_test.cpp.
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
                      UsageCase{"unknown_long_option",
                                {"--frobnicate", "photos.ini", "resize.ini"},
                                "pixtrel-batch: unrecognized option '--frobnicate'"},
                      UsageCase{"unknown_short_option",
                                {"-x", "photos.ini", "resize.ini"},
                                "pixtrel-batch: invalid option -- 'x'"},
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
                                "pixtrel-batch: Cannot read .: Is a directory"},
                      UsageCase{"quality_above_100",
                                {"-s", "2x2", "--quality=101", "wide.bmp"},
                                "pixtrel-batch: invalid argument '101' for '--quality': expected a "
                                "whole number from 1 to 100"},
                      UsageCase{"fit_and_fill",
                                {"-s", "2x2", "--fit", "--smooth", "--fill", "wide.bmp"},
                                "pixtrel-batch: options '--fit' and '--fill' cannot both apply "
                                "to one entry"},
                      UsageCase{"names_escaped",
                                {"--size=2\nx\x1B[2J", "wide.bmp"},
                                "pixtrel-batch: invalid size '2\\nx\\033[2J': expected "
                                "WIDTHxHEIGHT, as 800x600"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries given as options make the same files, under the same names, as a resize list file
// holding the same entries.
TEST_F(BatchCliTest, EntriesOnTheCommandLineGiveTheFilesOfTheListFile) {
  ResizeEntry fit = SizedEntry("3", "3").SavePath("out").Format(".jpg");
  fit.options.mode = engine::SizeMode::kFit;
  fit.options.resampling = engine::Resampling::kSmooth;
  fit.options.quality = 70;
  fit.options.metadata = engine::MetadataKept::kKeep;
  ResizeEntry boxed = SizedEntry("5", "5").KeepAspect().SavePath("out").Format(".png");
  boxed.options.only_shrink = true;
  boxed.options.background = 0x203040;
  ResizeEntry half = SizedEntry("50", "100").ToOriginal().SameFormat();
  half.options.mode = engine::SizeMode::kPercent;
  ResizeEntry fill = SizedEntry("3", "1").ToOriginal().SameFormat();
  fill.options.mode = engine::SizeMode::kFill;
  const std::string list = ResizeList({fit, boxed, half, fill});
  const std::vector<std::string> photos = {"wide.bmp", "tall.bmp"};

  const auto run = [&](std::vector<std::string> args, const std::string& where) {
    fs::create_directories(dir_.Path() / where);
    for (const std::string& p : photos) fs::copy_file(dir_.Path() / p, dir_.Path() / where / p);
    args.insert(args.end(), photos.begin(), photos.end());
    const Outcome r = RunTool(args, dir_.Path() / where);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  fs::copy_file(dir_.Path() / list, dir_.Path() / "by-list.ini");
  const Outcome by_list = run({"--color=never", "-r", "../by-list.ini"}, "by-list");
  const Outcome by_options = run({"--color=never",
                                  "--size=3x3",
                                  "--fit",
                                  "--smooth",
                                  "--format=JPG",
                                  "--quality=70",
                                  "--metadata=keep",
                                  "--out=out",
                                  "-s",
                                  "5X5",
                                  "--keep-aspect",
                                  "--only-shrink",
                                  "-f",
                                  ".png",
                                  "--background=#203040",
                                  "-o",
                                  "out",
                                  "--percent=50",
                                  "-s",
                                  "3x1",
                                  "--fill"},
                                 "by-options");
  EXPECT_EQ(LogTexts(by_options.out).size(), 8u);

  const std::vector<std::string> files = testing::ListFiles(dir_.Path() / "by-list");
  EXPECT_EQ(testing::ListFiles(dir_.Path() / "by-options"), files);
  EXPECT_THAT(files,
              ::testing::IsSupersetOf({"out/wide__3X3_Fit_Smooth_Q70.jpg",
                                       "out/tall__5X5_KeepAspectRatio_OnlyShrink_BG203040.png",
                                       "wide-50Percent.bmp", "tall-3X1_Fill.bmp"}));
  for (const std::string& f : files) {
    if (fs::is_directory(dir_.Path() / "by-list" / f)) continue;
    EXPECT_EQ(testing::ReadBytes(dir_.Path() / "by-options" / f),
              testing::ReadBytes(dir_.Path() / "by-list" / f))
        << f;
  }
  EXPECT_EQ(ReadBmpSize(dir_.Path() / "by-list/wide-50Percent.bmp"), (BmpSize{2, 1, 62}));
}

TEST_F(BatchCliTest, BadOptionInTheResizeListStopsBeforeAnyFile) {
  std::ofstream(dir_.Path() / "bad.ini") << "[ResizeSection0]\nWidth=2\nHeight=2\nMode=Stretch\n";
  const Outcome r = RunTool({"-r", "bad.ini", "wide.bmp"}, dir_.Path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "pixtrel-batch: bad.ini: the Mode of resize row 1 (ResizeSection0) is 'Stretch': "
            "expected Canvas, Fit, Fill or Percent\n");
  EXPECT_EQ(testing::ListFiles(dir_.Path()),
            (std::vector<std::string>{"bad.ini", "tall.bmp", "wide.bmp"}));
}

// A file of no rows is no list file: the run says so, runs nothing and exits 1.
struct NoRowsCase {
  const char* name;
  std::vector<std::string> args;  // "list.ini" is the file of no rows
  std::string content;
  std::string error;
};
void PrintTo(const NoRowsCase& c, std::ostream* os) { *os << c.name; }

class BatchCliNoRowsTest : public BatchCliTest, public ::testing::WithParamInterface<NoRowsCase> {};

TEST_P(BatchCliNoRowsTest, SaysWhichListHoldsNoRowsAndExitsOne) {
  const NoRowsCase& c = GetParam();
  PhotoList({"wide.bmp"});
  ResizeList({Entry("2", "2", ".bmp")});
  std::ofstream(dir_.Path() / "list.ini", std::ios::binary) << c.content;
  const Outcome r = RunTool(c.args, dir_.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, c.error);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(Outputs(), IsEmpty());
}

const char kPhotoRowsMissing[] =
    "pixtrel-batch: list.ini: no photo rows (the file has no [section] line)\n";
const char kResizeRowsMissing[] =
    "pixtrel-batch: list.ini: no resize rows (the file has no [section] line)\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCliNoRowsTest,
    ::testing::Values(NoRowsCase{"photo_list_is_a_png",
                                 {"list.ini", "resize.ini"},
                                 std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20),
                                 kPhotoRowsMissing},
                      NoRowsCase{"photo_list_without_sections",
                                 {"list.ini", "resize.ini"},
                                 "Photo=wide.bmp\nPath=wide.bmp\n",
                                 kPhotoRowsMissing},
                      NoRowsCase{
                          "resize_list_empty", {"photos.ini", "list.ini"}, "", kResizeRowsMissing},
                      NoRowsCase{"resize_list_option_of_a_script",
                                 {"-r", "list.ini", "wide.bmp"},
                                 "#!/bin/sh\nwidth=2\n",
                                 kResizeRowsMissing}),
    [](const auto& info) { return std::string(info.param.name); });

// A list file as Windows editors save it, in UTF-16 with or without a byte order mark, runs as
// its UTF-8 twin does.
TEST_F(BatchCliTest, ListFilesInUtf16RunAsInUtf8) {
  const auto utf16 = [](const std::string& ascii, bool little, bool mark) {
    std::string bytes = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : ascii) {
      bytes += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return bytes;
  };
  std::ofstream(dir_.Path() / "photos16.ini", std::ios::binary) << utf16(
      "[PhotoSection0]\r\nPhoto=wide.bmp\r\nPath=wide.bmp\r\n[PhotoSection1]\r\n"
      "Path=tall.bmp\r\n",
      true, true);
  std::ofstream(dir_.Path() / "resize16.ini", std::ios::binary) << utf16(
      "[ResizeSection0]\r\nWidth=3\r\nHeight=2\r\nSaveToOriginalPhotoDirectory=No\r\n"
      "SavePath=out\r\nSameFileFormatAsTheOriginalPhoto=No\r\nFileFormat=.bmp\r\n",
      false, false);
  const Outcome r = RunTool({"photos16.ini", "resize16.ini"}, dir_.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__3X2.bmp", "out/tall__3X2.bmp"));
}

// A save path that cannot be made keeps its fixed log line, and standard error says which
// directory failed and why; the dry run says the same.
TEST_F(BatchCliTest, SavePathThatCannotBeMadeSaysWhy) {
  testing::WriteBytes(dir_ / "blocked", {'x'});
  fs::create_symlink("nowhere", dir_.Path() / "dangling");
  fs::create_directories(dir_.Path() / "readonly");
  fs::permissions(dir_.Path() / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
  const bool permission_bits = testing::PermissionBitsApply().Holds();
  struct Case {
    std::string save_path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"blocked/x", "cannot enter 'blocked': Not a directory"},
      {"blocked/x/y", "cannot enter 'blocked': Not a directory"},
      {"blocked", "cannot enter 'blocked': Not a directory"},
      {"blocked/", "cannot enter 'blocked': Not a directory"},
      {"dangling/x", "cannot enter 'dangling -> nowhere': No such file or directory"},
      {"", "the save path is empty"},
  };
  // What only making a level meets, which the dry run must foresee from the permission bits.
  if (permission_bits) {
    cases.push_back({"readonly/new/deeper", "cannot make 'readonly/new': Permission denied"});
    cases.push_back({"./readonly//new", "cannot make './readonly//new': Permission denied"});
  }
  std::vector<ResizeEntry> entries;
  std::vector<std::string> lines;
  std::string errors;
  std::vector<std::string> json_reasons;
  for (const Case& c : cases) {
    entries.push_back({"2", "2", "No", "No", "No", c.save_path, "No", ".bmp"});
    lines.push_back(" Save path '" + c.save_path + "' is not valid!");
    errors += "pixtrel-batch: save path '" + c.save_path + "': " + c.reason + "\n";
    json_reasons.push_back("\"reason\":\"save path '" + c.save_path +
                           "' is not valid: " + c.reason + "\"");
  }
  const std::string resize = ResizeList(entries);
  for (const bool dry : {true, false}) {
    std::vector<std::string> args = {"-r", resize, "wide.bmp"};
    if (dry) args.insert(args.begin(), "--dry-run");
    const Outcome r = RunTool(args, dir_.Path(), true);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(LogTexts(r.out), ElementsAreArray(lines)) << "dry " << dry;
    EXPECT_EQ(r.err, errors) << "dry " << dry;
  }

  const Outcome json = RunTool({"--log-format=json", "-r", resize, "wide.bmp"}, dir_.Path(), true);
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), cases.size()) << json.out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_THAT(objects[i], HasSubstr(json_reasons[i]));
  }
  EXPECT_THAT(json.err, IsEmpty());
}

// Names are shown escaped in the text log and on standard error, wherever they hold a control
// character or a byte that is not UTF-8, so that no name can forge a log line or drive the
// terminal of whoever reads the log; every other name is shown byte for byte. The files keep
// their names.
TEST_F(BatchCliTest, NamesWithControlCharactersAreEscapedAsLsDoes) {
  struct Case {
    std::string stem;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Z\xC3\xBCrich caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC",
       "Z\xC3\xBCrich caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC"},
      {"back\\slash 'quoted'", "back\\slash 'quoted'"},
      {"no-break\xC2\xA0space", "no-break\xC2\xA0space"},
      {"two\nlines", "two\\nlines"},
      {"x\n[12-19-26 19:21:11]:forged", "x\\n[12-19-26 19:21:11]:forged"},
      {"a\tb\rc\ad\be\vf\fg", "a\\tb\\rc\\ad\\be\\vf\\fg"},
      {"red\x1B[31m", "red\\033[31m"},
      {"del\x7F", "del\\177"},
      {"csi\xC2\x9B", "csi\\302\\233"},
      {"caf\xE9", "caf\\351"},
      {"back\\slash\n", "back\\\\slash\\n"},
  };
  std::vector<std::string> photos;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    fs::copy_file(dir_ / "wide.bmp", dir_.Path() / (c.stem + ".bmp"));
    photos.push_back(c.stem + ".bmp");
    expected.push_back("out/" + c.shown + "__2X2.bmp");
  }
  testing::WriteBytes(dir_.Path() / "bad\x1B.bmp", {'B', 'M'});
  photos.push_back("bad\x1B.bmp");
  photos.push_back("gone\n\x1B[2J.bmp");
  std::vector<std::string> args = {"-r", ResizeList({Entry("2", "2", ".bmp")})};
  args.insert(args.end(), photos.begin(), photos.end());
  const Outcome r = RunTool(args, dir_.Path());
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> logged = LogTexts(r.out);
  ASSERT_EQ(logged.size(), cases.size() + 1) << r.out;
  EXPECT_THAT(std::vector<std::string>(logged.begin(), logged.end() - 1),
              ElementsAreArray(expected));
  EXPECT_THAT(logged.back(), StartsWith("Cannot read photo 'bad\\033.bmp': "));
  EXPECT_EQ(r.err, "pixtrel-batch: skipping 'gone\\n\\033[2J.bmp': No such file or directory\n");
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "out" / (c.stem + "__2X2.bmp"))) << c.shown;
  }
}

// A photo removed after the run started is named on standard error when the run comes to it, as
// one missing at the start is named before the run (once), with either log and any number of jobs.
TEST_F(BatchCliTest, PhotoRemovedDuringTheRunIsNamedOnStandardError) {
  // More than three pages of log lines for the first photo, long ones for few files: the run is
  // still at it when the second photo goes.
  constexpr std::size_t kEntries = 64;
  const std::string deep = "out/" + std::string(160, 'd');
  std::vector<ResizeEntry> entries;
  for (std::size_t w = 1; w <= kEntries; ++w) {
    entries.push_back({std::to_string(w), "2", "No", "No", "No", deep, "No", ".bmp"});
  }
  const std::string resize = ResizeList(entries);
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"-j1"}, {"--log-format=json"}}) {
    fs::remove_all(dir_.Path() / "out");
    fs::copy_file(dir_ / "tall.bmp", dir_ / "later.bmp");
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-r", resize, "wide.bmp", "later.bmp", "gone.bmp", "tall.bmp"});
    const Outcome r =
        AfterFirstLine(args, dir_.Path(), [&](pid_t) { fs::remove(dir_.Path() / "later.bmp"); });
    const std::string with = options.empty() ? "default" : options[0];
    EXPECT_EQ(r.status, 1) << with;
    EXPECT_EQ(r.err,
              "pixtrel-batch: skipping 'gone.bmp': No such file or directory\n"
              "pixtrel-batch: skipping 'later.bmp': No such file or directory\n")
        << with;
    const bool json = with == "--log-format=json";
    EXPECT_EQ(Lines(r.out).size(), 2 * kEntries + (json ? 2 : 0)) << with;
    EXPECT_EQ(testing::ListFiles(dir_.Path() / deep).size(), 2 * kEntries) << with;
  }
}

TEST_F(BatchCliTest, HelpAndVersion) {
  const Outcome help = RunTool({"--help"}, dir_.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("Usage: pixtrel-batch [OPTION]... PHOTOLIST RESIZELIST\n"));
  // The formats come from the table of formats.
  EXPECT_THAT(help.out, ::testing::HasSubstr("\nFormats read: .png .jpg .jpeg .bmp .ico .gif"));
  EXPECT_THAT(help.out, ::testing::HasSubstr(".webp .heic\n  .heif .hif .avif .avifs .jxl .dng"));
  EXPECT_THAT(help.out, ::testing::HasSubstr(" .mrw .qtk\n"));
  EXPECT_THAT(help.out,
              ::testing::EndsWith("\nFormats written: .png .jpg .jpeg .bmp .ico .webp .avif .gif "
                                  ".tif .tiff .heic\n  .jxl\n"));
  const Outcome version = RunTool({"--version"}, dir_.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, StartsWith("pixtrel-batch (Pixtrel) "));
  EXPECT_THAT(version.out, ::testing::EndsWith("\n"));
}

// The default number of jobs is what the process may use, not what the machine has: a process
// held to one CPU (as by taskset) says so in --help, which the shell completion offers up to.
TEST_F(BatchCliTest, DefaultJobsFollowTheCpusTheProcessMayUse) {
  Outcome help;
  {
    const testing::OneCpu one;
    ASSERT_TRUE(one.Held());
    help = RunTool({"--help"}, dir_.Path());
  }
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("(its affinity and cgroup CPU quota), here 1\n"));
}

// The shared folder tree through -R: the photos in the scan's order, each left-out thing named on
// standard error, status 1; with --keep-tree the files mirror the sub-folders below the save path.
TEST_F(BatchCliTest, RecursiveTakesTheTreeInOrderAndKeepsItOnRequest) {
  testing::MakePhotoTree(dir_.Path() / "tree");
  const std::string resize = ResizeList({Entry("2", "2", ".bmp")});
  for (const bool keep_tree : {false, true}) {
    std::vector<std::string> args = {"-R", "--resize-list", resize, "tree"};
    if (keep_tree) args.insert(args.begin(), "--keep-tree");
    fs::remove_all(dir_.Path() / "out");
    const Outcome r = RunTool(args, dir_.Path(), true);
    if (geteuid() == 0 && r.err.find("Permission denied") == std::string::npos) {
      GTEST_SKIP() << "a folder of mode 000 stays readable here";
    }
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> expected_log;
    std::vector<std::string> expected_files;
    for (const testing::TreePhoto& photo : testing::TreePhotos()) {
      const std::string sub = keep_tree && !photo.folder.empty() ? photo.folder + "/" : "";
      const std::string name = sub + fs::path(photo.relative_path).stem().string() + "__2X2.bmp";
      expected_log.push_back("out/" + name);
      expected_files.push_back(name);
      for (fs::path parent = fs::path(sub).parent_path(); !parent.empty();
           parent = parent.parent_path()) {
        expected_files.push_back(parent.string());
      }
    }
    EXPECT_THAT(LogTexts(r.out), ElementsAreArray(expected_log));
    std::sort(expected_files.begin(), expected_files.end());
    expected_files.erase(std::unique(expected_files.begin(), expected_files.end()),
                         expected_files.end());
    EXPECT_THAT(Outputs(), ElementsAreArray(expected_files));
    std::vector<std::string> expected_err;
    for (const testing::TreeProblem& problem : testing::TreeProblems()) {
      expected_err.push_back("pixtrel-batch: skipping 'tree/" + problem.relative_path + "': ");
    }
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_EQ(err.size(), expected_err.size()) << r.err;
    for (std::size_t i = 0; i < err.size(); ++i) {
      EXPECT_THAT(err[i], StartsWith(expected_err[i]));
      EXPECT_THAT(err[i], HasSubstr(testing::TreeProblems()[i].reason_part));
    }
  }
}

TEST_F(BatchCliTest, FolderWithoutRecursiveIsOmittedAsCpDoes) {
  fs::create_directory(dir_.Path() / "holiday");
  fs::copy_file(dir_ / "wide.bmp", dir_ / "holiday/inside.bmp");
  const Outcome r = RunTool(
      {"--resize-list", ResizeList({Entry("2", "2", ".bmp")}), "holiday", "wide.bmp"}, dir_.Path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "pixtrel-batch: -R not specified; omitting directory 'holiday'\n");
  EXPECT_THAT(LogTexts(r.out), ElementsAre("out/wide__2X2.bmp"));
}

// N shards of one list started at once, all writing into one folder, give the files of one run:
// with distinct names the same names and bytes, and with names that collide the same contents
// under the same set of names, none overwritten.
TEST_F(BatchCliTest, ShardsRunTogetherGiveTheFilesOfOneRun) {
  constexpr int kShards = 4;
  constexpr int kPhotos = 23;
  const auto contents = [&](const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : testing::ListFiles(dir)) files[name] = ReadText(dir / name);
    return files;
  };
  const auto sorted_contents = [&](const fs::path& dir) {
    std::multiset<std::string> bytes;
    for (auto& [name, data] : contents(dir)) bytes.insert(data);
    return bytes;
  };
  for (const bool colliding : {false, true}) {
    std::vector<PhotoEntry> rows;
    for (int i = 0; i < kPhotos; ++i) {
      const std::string sub = "in" + std::to_string(i);
      fs::create_directories(dir_.Path() / sub);
      const std::string name = colliding ? "p.bmp" : "p" + std::to_string(i) + ".bmp";
      WriteBmp(dir_.Path() / sub / name, 1 + i % 3, 1 + i % 2, static_cast<std::uint8_t>(10 * i), 7,
               9);
      rows.emplace_back(name, sub + "/" + name);
    }
    lists::SavePhotoList(dir_ / "photos.ini", rows);
    lists::SaveResizeList(dir_ / "one.ini", {Entry("3", "2", ".bmp"), Entry("2", "2", ".png")});
    std::vector<ResizeEntry> sharded = {Entry("3", "2", ".bmp"), Entry("2", "2", ".png")};
    for (ResizeEntry& e : sharded) e.save_path = "shards";
    lists::SaveResizeList(dir_ / "sharded.ini", sharded);

    fs::remove_all(dir_.Path() / "out");
    fs::remove_all(dir_.Path() / "shards");
    const Outcome one = RunTool({"photos.ini", "one.ini"}, dir_.Path());
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<std::vector<std::string>> runs;
    for (int k = 0; k < kShards; ++k) {
      runs.push_back({"--shard=" + std::to_string(k) + "/" + std::to_string(kShards), "photos.ini",
                      "sharded.ini"});
    }
    std::size_t logged = 0;
    for (const Outcome& shard : RunTogether(runs, dir_.Path())) {
      EXPECT_EQ(shard.status, 0) << shard.err;
      logged += LogTexts(shard.out).size();
    }
    EXPECT_EQ(logged, std::size_t{2 * kPhotos});
    EXPECT_EQ(testing::ListFiles(dir_.Path() / "shards"), testing::ListFiles(dir_.Path() / "out"))
        << "colliding " << colliding;
    if (colliding) {
      EXPECT_EQ(sorted_contents(dir_.Path() / "shards"), sorted_contents(dir_.Path() / "out"));
    } else {
      EXPECT_EQ(contents(dir_.Path() / "shards"), contents(dir_.Path() / "out"));
    }
  }
  // Shard K of N runs rows K, K + N, K + 2N, ...
  const Outcome second = RunTool({"--shard=1/4", "photos.ini", "one.ini"}, dir_.Path());
  EXPECT_EQ(LogTexts(second.out).size(), 2u * 6);
}

// Photos and entries that meet every kind of outcome: a photo that cannot be read and one that is
// missing, a size with no pixels, a format no encoder writes, a save path a file stands in the way
// of, a folder that takes no new files, and files that take names already taken on the disk or by
// the run itself. Entries: out (exists, holds a taken name), made/deep (made by the run), .wmf,
// width 0, blocked/x, readonly, and next to the photo in its own format.
class OutcomeKindsTest : public BatchCliTest {
 protected:
  void SetUp() override {
    BatchCliTest::SetUp();
    fs::create_directories(dir_.Path() / "out");
    testing::WriteBytes(dir_ / "out/wide__2X2.png", {'t', 'a', 'k', 'e', 'n'});
    fs::create_directories(dir_.Path() / "sub");
    fs::copy_file(dir_ / "wide.bmp", dir_ / "sub/wide.bmp");
    testing::WriteBytes(dir_ / "bad.bmp", {'B', 'M'});
    testing::WriteBytes(dir_ / "blocked", {'x'});
    fs::create_directories(dir_.Path() / "readonly");
    fs::permissions(dir_.Path() / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    lists::SaveResizeList(dir_ / "resize.ini",
                          {Entry("2", "2", ".png"),
                           SizedEntry("3", "3").KeepAspect().SavePath("made/deep").Format(".png"),
                           Entry("2", "2", ".wmf"), Entry("0", "2", ".png"),
                           SizedEntry("2", "2").SavePath("blocked/x").Format(".png"),
                           SizedEntry("2", "2").SavePath("readonly").Format(".png"),
                           SizedEntry("2", "2").ToOriginal().SameFormat()});
  }

  // Whether the program, started with permission bits, is refused a folder of mode 0500.
  static bool PermissionBitsHold() { return testing::PermissionBitsApply().Holds(); }
};

// The dry run changes nothing and logs, line for line, what the run started after it logs, with
// the same exit status; twice over, so that the second time every name is taken by the first run.
TEST_F(OutcomeKindsTest, DryRunNamesExactlyWhatTheRunThenWrites) {
  lists::SavePhotoList(dir_ / "photos.ini", {{"wide.bmp", "wide.bmp"},
                                             {"wide.bmp", "sub/wide.bmp"},
                                             {"bad.bmp", "bad.bmp"},
                                             {"gone.bmp", "gone.bmp"},
                                             {"tall.bmp", "tall.bmp", "kept/deeper"}});
  for (int round = 0; round < 2; ++round) {
    const std::vector<std::string> before = Snapshot(dir_.Path());
    const Outcome dry = RunTool({"--dry-run", "photos.ini", "resize.ini"}, dir_.Path(), true);
    const Outcome dry_one_job =
        RunTool({"-n", "-j1", "photos.ini", "resize.ini"}, dir_.Path(), true);
    EXPECT_EQ(Snapshot(dir_.Path()), before) << "round " << round;
    const Outcome run = RunTool({"photos.ini", "resize.ini"}, dir_.Path(), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dry.status, run.status);
    EXPECT_EQ(dry.err, run.err);
    const std::vector<std::string> logged = LogTexts(run.out);
    EXPECT_THAT(LogTexts(dry.out), ElementsAreArray(logged)) << "round " << round;
    EXPECT_THAT(LogTexts(dry_one_job.out), ElementsAreArray(logged)) << "round " << round;
    // What the run wrote is what it logged, and so what the dry run named.
    std::size_t written = 0;
    for (const std::string& line : logged) {
      if (line.find("Cannot") == std::string::npos && line.find("Unsupport") == std::string::npos &&
          line.find("Save path") == std::string::npos) {
        EXPECT_TRUE(fs::is_regular_file(dir_.Path() / line)) << line;
        ++written;
      }
    }
    EXPECT_EQ(written, PermissionBitsHold() ? 9u : 12u);
  }
  // The names of the second round: taken by the first.
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "out/wide__2X2(4).png"));
  EXPECT_TRUE(
      fs::is_regular_file(dir_.Path() / "made/deep/kept/deeper/tall__3X3_KeepAspectRatio(2).png"));
}

// A dry run whose only problem is a photo that cannot be read exits 1 as the run would, and one
// with nothing wrong exits 0, having written nothing.
TEST_F(BatchCliTest, DryRunExitsAsTheRunWould) {
  testing::WriteBytes(dir_ / "bad.bmp", {'B', 'M'});
  const std::string resize = ResizeList({Entry("2", "2", ".png")});
  EXPECT_EQ(RunTool({"-n", "-r", resize, "wide.bmp", "bad.bmp"}, dir_.Path()).status, 1);
  const Outcome clean = RunTool({"-n", "-r", resize, "wide.bmp", "tall.bmp"}, dir_.Path());
  EXPECT_EQ(clean.status, 0);
  EXPECT_THAT(LogTexts(clean.out), ElementsAre("out/wide__2X2.png", "out/tall__2X2.png"));
  EXPECT_THAT(Outputs(), IsEmpty());
  EXPECT_FALSE(fs::exists(dir_.Path() / "out"));
}

// Every kind of outcome as JSON, read back by Python's parser: fields, order, types, and paths with
// quotes, backslashes, control characters, UTF-8 and bytes that are not UTF-8.
TEST_F(OutcomeKindsTest, JsonLogParsesForEveryOutcomeKind) {
  if (!PermissionBitsHold()) GTEST_SKIP() << "a folder of mode 0500 takes files here";
  const std::string odd = "odd \"q\" \\ \t\n\x01 Z\xC3\xBCrich caf\xE9.bmp";
  fs::copy_file(dir_ / "wide.bmp", dir_.Path() / odd);
  const std::vector<std::string> photos = {"wide.bmp", "bad.bmp", "gone.bmp", odd};
  const auto expected = [&](const std::string& mode) {
    std::vector<std::string> lines;
    const auto line = [&](const std::string& status, int photo, int entry,
                          const std::string& output) {
      lines.push_back(status + "\t" + std::to_string(photo) + "\t" + Hex(photos[photo]) + "\t" +
                      (entry < 0 ? "None" : std::to_string(entry)) + "\t" +
                      (output.empty() ? "-" : Hex(output)) + "\t" +
                      (status == "written" ? "-" : "reason") + "\t" + mode);
    };
    for (const int p : {0, 1, 2, 3}) {
      if (p == 1) {
        for (int e = 0; e < 7; ++e) line("read_failed", p, e, "");
        continue;
      }
      if (p == 2) {
        line("photo_missing", p, -1, "");
        continue;
      }
      const std::string base = fs::path(photos[p]).stem().string();
      line("written", p, 0, "out/" + base + (p == 0 ? "__2X2(2).png" : "__2X2.png"));
      line("written", p, 1, "made/deep/" + base + "__3X3_KeepAspectRatio.png");
      line("unsupported_format", p, 2, "");
      line("resize_failed", p, 3, "");
      line("save_path_invalid", p, 4, "");
      line("write_failed", p, 5, "readonly/" + base + "__2X2.png");
      line("written", p, 6, base + "-2X2.bmp");
    }
    return lines;
  };
  std::vector<std::string> args = {"--log-format=json", "--resize-list", "resize.ini"};
  args.insert(args.end(), photos.begin(), photos.end());
  std::vector<std::string> dry_args = args;
  dry_args.insert(dry_args.begin(), "--dry-run");
  const Outcome dry = RunTool(dry_args, dir_.Path(), true);
  EXPECT_EQ(dry.status, 1);
  EXPECT_THAT(ParsedJson(dry.out), ElementsAreArray(expected("dry")));
  const Outcome run = RunTool(args, dir_.Path(), true);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(ParsedJson(run.out), ElementsAreArray(expected("run")));
  EXPECT_TRUE(
      fs::is_regular_file(dir_.Path() / ("out/" + fs::path(odd).stem().string() + "__2X2.png")));

  // A stop is the last object; the indices of a shard are those of the whole list.
  std::vector<ResizeEntry> entries;
  for (int w = 1; w <= 50; ++w) entries.push_back(Entry(std::to_string(w), "2", ".bmp"));
  std::vector<std::string> many = {"--log-format=json", "--shard=1/2", "-r", ResizeList(entries)};
  for (int i = 0; i < 100; ++i) many.push_back("wide.bmp");
  const Outcome stopped = InterruptAfterFirstLine(many, dir_.Path());
  EXPECT_EQ(stopped.status, 130);
  const std::vector<std::string> parsed = ParsedJson(stopped.out);
  ASSERT_GE(parsed.size(), 2u);
  EXPECT_EQ(parsed.front(),
            "written\t1\t" + Hex("wide.bmp") + "\t0\t" + Hex("out/wide__1X2.bmp") + "\t-\trun");
  EXPECT_EQ(parsed.back(), "stopped\tNone\t-\tNone\t-\treason\trun");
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

  const Outcome r = InterruptAfterFirstLine({photo_list, resize_list}, dir_.Path());
  const std::string& out = r.out;
  EXPECT_EQ(r.status, 130);
  EXPECT_THAT(r.err, HasSubstr("pixtrel-batch: stopped after "));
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
