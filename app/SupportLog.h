#pragma once
// The support log: a plain-text file in the user's state folder to which
// each run of the program adds a record of what happened, for a helpdesk.
//
// One run is one block: a header line ("==== upgrade-wizard run <local time
// in ISO 8601>, version <v>, <platform>"), then "key: value" lines. A value
// with line breaks goes on in lines indented by two spaces, so no value can
// start a line that looks like a header.
//
// The file is kept under a size cap by dropping the oldest whole runs. The
// newest run is always kept; alone over the cap, it is cut after its last
// whole line that fits, with a note.
//
// Call order: Add lines, Write; Add and Write again as often as wanted. Each
// Write leaves this run in the file once, with all lines added so far (the
// lines since the last Write are appended; the file is rewritten only when
// runs must be dropped). Writing never throws: a log that cannot be written
// must not stop an upgrade.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

class TSupportLog {
 public:
  static constexpr size_t kDefaultCap = 256 * 1024;

  TSupportLog(std::string path, const std::string& version, const std::string& platform,
              size_t cap = kDefaultCap, std::time_t started = std::time(nullptr));

  void Add(const std::string& key, const std::string& value);
  // False when the file could not be written (no folder, no rights, disk
  // full, no path).
  bool Write() noexcept;

  const std::string& Path() const { return path_; }

  // <user state folder>/upgrade-wizard/support.log with the platform's
  // separator; empty when the platform has no state folder to tell.
  static std::string DefaultPath();

  // Received bytes made printable: printable ASCII as is, a backslash as
  // "\\", CR, LF and TAB as "\r", "\n", "\t", any other byte as "\xHH".
  // After `limit` bytes it stops with a note of how many were left out.
  static std::string Escape(const std::string& bytes, size_t limit);

  // Local time in ISO 8601 with the offset from UTC: 2024-05-17T14:03:09+02:00.
  static std::string LocalTime(std::time_t time);

  // The start of every run's header line.
  static constexpr const char* kRunMarker = "==== upgrade-wizard run ";

 private:
  // This run as it goes into the file, cut to the cap if need be.
  std::string RunText() const;

  std::string path_;
  std::string header_;
  size_t cap_;
  std::vector<std::string> lines_;  // each with its "\n"
  size_t lines_size_ = 0;
  size_t lines_left_out_ = 0;  // not kept: the run is already over the cap
  std::string written_;        // what the last Write put at the file's end
};
