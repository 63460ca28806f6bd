// The support log: runs appended and read back, the size cap dropping the
// oldest whole runs, the escaping of received bytes, and failures that are
// reported, never thrown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "app/SupportLog.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the temporary directory, and the log path inside it copies
// the state-folder layout: state/upgrade-wizard/support.log.
class SupportLogTest : public ::testing::Test {
 protected:
  // A random number in the folder name keeps runs of the tests at the same time apart.
  SupportLogTest()
      : dir_(fs::temp_directory_path() / ("uw-log-" + std::to_string(std::random_device()()))),
        path_((dir_ / "state" / "upgrade-wizard" / "support.log").string()) {}
  ~SupportLogTest() override {
    std::error_code ignored;
    // The error_code overload keeps a failed or needless removal from throwing out of the
    // destructor.
    fs::remove_all(dir_, ignored);
  }

  // An absent file reads back as an empty string.
  std::string ReadLog() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The first line a run should start with, built from the log's own marker and time text; it
  // matches only logs made with version "1.2.3" and "test".
  static std::string Header(std::time_t started) {
    return std::string(TSupportLog::kRunMarker) + TSupportLog::LocalTime(started) +
           ", version 1.2.3, test\n";
  }

  fs::path dir_;
  std::string path_;
};

// The runs in the file in order, each as its "run: N" number and its text.
std::vector<std::pair<int, std::string>> Runs(const std::string& text) {
  // A run reaches from its marker through the newline before the next marker, so the blank line
  // between runs belongs to the older run: "M1\nx\n\nM2\n" splits into "M1\nx\n\n" and "M2\n".
  std::vector<std::pair<int, std::string>> runs;
  const std::string marker = TSupportLog::kRunMarker;
  for (size_t at = text.find(marker); at != std::string::npos;) {
    size_t next = text.find("\n" + marker, at);
    std::string run = text.substr(at, next == std::string::npos ? next : next + 1 - at);
    size_t number = run.find("run: ");
    // The number follows the "run: " text that Add("run", N) writes, skipping its five characters;
    // -1 when a run has none.
    runs.push_back({number == std::string::npos ? -1 : std::atoi(run.c_str() + number + 5), run});
    at = next == std::string::npos ? next : next + 1;
  }
  return runs;
}

TEST_F(SupportLogTest, RunsAreAppendedAndReadBack) {
  // Left by something else, without a line end: the runs start on a line of their own.
  fs::create_directories(fs::path(path_).parent_path());
  // Text left by something else, with no final line end: the log must add one, then a blank line,
  // before its first run.
  std::ofstream(path_, std::ios::binary) << "older notes";

  const std::time_t first_start = 1700000000, second_start = 1700003600;
  TSupportLog first(path_, "1.2.3", "test", TSupportLog::kDefaultCap, first_start);
  first.Add("address", "10.1.1.1");
  ASSERT_TRUE(first.Write());
  // The length argument keeps the embedded NUL, which the plain C string would cut at; it comes
  // out as \x00.
  first.Add("greeting", TSupportLog::Escape(std::string("DSL-318K\r\n\0>", 12), 1024));
  // CR LF, lone CR and lone LF each start a new line, written indented by two spaces.
  first.Add("error", "Line one\r\nline two\rline three\nlast");
  ASSERT_TRUE(first.Write());  // the new lines only
  ASSERT_TRUE(first.Write());  // nothing new: unchanged

  TSupportLog second(path_, "1.2.3", "test", TSupportLog::kDefaultCap, second_start);
  second.Add("result", "up to date");
  ASSERT_TRUE(second.Write());

  // The second log appends after the first run, a blank line between the two.
  EXPECT_EQ(ReadLog(), "older notes\n\n" + Header(first_start) +
                           "address: 10.1.1.1\n"
                           "greeting: DSL-318K\\r\\n\\x00>\n"
                           "error: Line one\n  line two\n  line three\n  last\n"
                           "\n" +
                           Header(second_start) + "result: up to date\n");
  EXPECT_TRUE(std::regex_match(
      Header(first_start),
      std::regex(R"(==== upgrade-wizard run \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d, )"
                 R"(version 1\.2\.3, test\n)")));
}

TEST_F(SupportLogTest, LocalTimeCarriesTheOffset) {
  // TZ is saved so that the rest of the process sees the zone it had before.
  std::optional<std::string> saved;
  if (const char* tz = std::getenv("TZ")) saved = tz;
  struct Case {
    const char* tz;
    const char* expected;  // for 2023-11-14 22:13:20 UTC
  } cases[] = {{"UTC0", "2023-11-14T22:13:20+00:00"},
               {"IST-5:30", "2023-11-15T03:43:20+05:30"},  // the next day
               {"BRT+3", "2023-11-14T19:13:20-03:00"},
               {"NZDT-13", "2023-11-15T11:13:20+13:00"}};
  for (const Case& c : cases) {
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    EXPECT_EQ(TSupportLog::LocalTime(1700000000), c.expected) << c.tz;
  }
  // New Year's Eve in UTC is already the next year east of it.
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  // 1704067199 is one second before 2024 in UTC; nine hours east it is 08:59:59 on the first of
  // January.
  EXPECT_EQ(TSupportLog::LocalTime(1704067199), "2024-01-01T08:59:59+09:00");
  if (saved)
    ::setenv("TZ", saved->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// Runs of about 600 bytes under a 2000-byte cap, each written after every
// line as the program does: the file never passes the cap, holds a row of
// the newest runs, every one whole, and the newest as it was last written.
TEST_F(SupportLogTest, CapDropsTheOldestWholeRuns) {
  // Each run is about 600 bytes, so the 2000-byte cap holds only a few whole runs.
  const size_t cap = 2000;
  for (int run = 1; run <= 12; ++run) {
    SCOPED_TRACE(run);
    // A different start time for each run gives each run a header of its own.
    TSupportLog log(path_, "1.2.3", "test", cap, 1700000000 + run);
    log.Add("run", std::to_string(run));
    ASSERT_TRUE(log.Write());
    for (int line = 0; line < 5; ++line) {
      // Line k is 90 + run copies of the letter 'a' + k, so later runs grow longer.
      log.Add("line " + std::to_string(line), std::string(90 + run, 'a' + static_cast<char>(line)));
      ASSERT_TRUE(log.Write());
      const std::string text = ReadLog();
      ASSERT_LE(text.size(), cap);
      // rfind from position 0 finds the marker only at the very start of the text.
      ASSERT_EQ(text.rfind(TSupportLog::kRunMarker, 0), 0u) << "starts inside a run";
      auto runs = Runs(text);
      ASSERT_FALSE(runs.empty());
      EXPECT_EQ(runs.back().first, run);
      // The newest run has its header, its "run" line and line + 1 further lines, and no blank
      // line after it yet.
      EXPECT_EQ(std::count(runs.back().second.begin(), runs.back().second.end(), '\n'), line + 3);
      for (size_t i = 0; i + 1 < runs.size(); ++i) {
        // The older runs kept must be consecutive numbers ending just before the newest.
        EXPECT_EQ(runs[i].first, run - static_cast<int>(runs.size() - 1 - i));
        // Whole: header, number, five lines and the blank line before the next run.
        EXPECT_EQ(std::count(runs[i].second.begin(), runs[i].second.end(), '\n'), 8);
      }
    }
  }
  EXPECT_GE(Runs(ReadLog()).size(), 2u);
}

// Thirty lines of about 59 bytes make one run far larger than the 1000-byte cap.
TEST_F(SupportLogTest, ANewestRunOverTheCapIsCutAtALine) {
  const size_t cap = 1000;
  TSupportLog older(path_, "1.2.3", "test", cap, 1700000000);
  older.Add("run", "1");
  ASSERT_TRUE(older.Write());

  TSupportLog log(path_, "1.2.3", "test", cap, 1700000001);
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    lines.push_back("line " + std::to_string(i) + ": " + std::string(50, 'x'));
    log.Add("line " + std::to_string(i), std::string(50, 'x'));
    ASSERT_TRUE(log.Write());
  }
  const std::string text = ReadLog();
  ASSERT_LE(text.size(), cap);
  // The older run is dropped whole, so the file begins with the newest run's header.
  ASSERT_EQ(text.rfind(Header(1700000001), 0), 0u);  // the older run is gone
  std::istringstream in(text.substr(Header(1700000001).size()));
  std::string line;
  size_t kept = 0;
  while (std::getline(in, line) && kept < lines.size() && line == lines[kept]) ++kept;
  EXPECT_GT(kept, 5u);
  // The notice counts the lines it replaced: 30 minus the lines kept.
  EXPECT_EQ(line, "[... " + std::to_string(30 - kept) +
                      " more lines of this run left out: the log is full]");
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_EQ(text.back(), '\n');
}

// Backslashes are doubled, CR, LF and tab become letter escapes, and other control and high bytes
// become lowercase \xNN. The limit counts input bytes: 2000 bytes at 1024 leave 976 out.
TEST(SupportLog, EscapeTable) {
  struct Case {
    std::string bytes;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"", 1024, ""},
      {"Welcome ~ DSL-318K!", 1024, "Welcome ~ DSL-318K!"},
      {"C:\\dir\\", 1024, "C:\\\\dir\\\\"},
      {"\r\n\t", 1024, "\\r\\n\\t"},
      {std::string("\0\x01\x1b\x7f\x80\xff", 6), 1024, "\\x00\\x01\\x1b\\x7f\\x80\\xff"},
      {"\xff\xfb\x01login: ", 1024, "\\xff\\xfb\\x01login: "},
      {"abcdef", 3, "abc [3 more bytes left out]"},
      {"abc", 3, "abc"},
      {"\n\n", 1, "\\n [1 more bytes left out]"},
      {std::string(2000, 'z'), 1024, std::string(1024, 'z') + " [976 more bytes left out]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSupportLog::Escape(c.bytes, c.limit), c.expected) << c.expected;
}

// Three places the log cannot be written: a path below a regular file, a path that is a folder,
// and an empty path.
TEST_F(SupportLogTest, UnwritablePlacesReportFailureWithoutThrowing) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "file") << "x";
  fs::create_directories(dir_ / "folder.log");
  for (const std::string& path : {(dir_ / "file" / "below" / "support.log").string(),
                                  (dir_ / "folder.log").string(), std::string()}) {
    SCOPED_TRACE(path);
    TSupportLog log(path, "1.2.3", "test");
    log.Add("result", "ok");
    EXPECT_FALSE(log.Write());
  }
}

TEST(SupportLog, DefaultPathIsInTheStateFolder) {
  std::optional<std::string> saved;
  if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
  ::setenv("XDG_STATE_HOME", "/var/tmp/uw-state/", 1);
  // The file name is joined onto XDG_STATE_HOME with no doubled slash, even though the value given
  // ends in one.
  EXPECT_EQ(TSupportLog::DefaultPath(), "/var/tmp/uw-state/upgrade-wizard/support.log");
  // Restored so that later tests in the process see the value they had before.
  if (saved)
    ::setenv("XDG_STATE_HOME", saved->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace apptest
