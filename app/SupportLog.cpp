#include "app/SupportLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "framework/platform/StateFolder.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, FileCloser>;

// Writes all of `text` and closes the file; false on any failure, the close
// included (a full disk may only show there).
bool WriteAndClose(TFile file, const std::string& text) {
  bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  ok = std::fflush(file.get()) == 0 && ok;
  return std::fclose(file.release()) == 0 && ok;
}

// The last `limit` bytes of the file (all of it when smaller; nothing when
// there is no file yet); `cut` when bytes before them were left out. False
// when the file is there but cannot be read.
bool ReadTail(const std::string& path, size_t limit, std::string& tail, bool& cut) {
  tail.clear();
  cut = false;
  errno = 0;
  TFile file(std::fopen(path.c_str(), "rb"));
  if (!file) return errno == ENOENT;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  long size = std::ftell(file.get());
  if (size < 0) return false;
  size_t count = static_cast<size_t>(size);
  if (count > limit) {
    cut = true;
    count = limit;
  }
  if (std::fseek(file.get(), size - static_cast<long>(count), SEEK_SET) != 0) return false;
  tail.resize(count);
  return std::fread(tail.data(), 1, count, file.get()) == count;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where the first run that starts at `from` (at least 1) or later begins: a
// header line after a line end; npos when none.
size_t NextRun(const std::string& text, size_t from) {
  size_t at = text.find(std::string("\n") + TSupportLog::kRunMarker, from - 1);
  return at == std::string::npos ? at : at + 1;
}

// What must come between the file's last line and a new run: an end to an
// unfinished line, and one blank line.
std::string Separator(const std::string& before) {
  if (before.empty() || EndsWith(before, "\n\n")) return "";
  return EndsWith(before, "\n") ? "\n" : "\n\n";
}

}  // namespace

TSupportLog::TSupportLog(std::string path, const std::string& version, const std::string& platform,
                         size_t cap, std::time_t started)
    : path_(std::move(path)),
      header_(std::string(kRunMarker) + LocalTime(started) + ", version " + version + ", " +
              platform + "\n"),
      cap_(cap) {}

void TSupportLog::Add(const std::string& key, const std::string& value) {
  // Line breaks in the text (CR LF, CR or LF) go on in indented lines.
  std::string text = key + ": " + value;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += "\n  ";
    } else {
      line += c;
    }
  }
  line += '\n';
  // A run over the cap is cut anyway: lines past it are only counted, so
  // memory stays bounded too.
  if (lines_left_out_ > 0 || header_.size() + lines_size_ + line.size() > cap_) {
    ++lines_left_out_;
    return;
  }
  lines_size_ += line.size();
  lines_.push_back(std::move(line));
}

std::string TSupportLog::RunText() const {
  std::string text = header_;
  size_t kept = lines_.size();
  std::string note;
  if (lines_left_out_ > 0) {
    // Whole lines while they fit with the note after them; the note is sized
    // for the largest count, so a shorter number always fits.
    auto note_for = [](size_t count) {
      return "[... " + std::to_string(count) +
             " more lines of this run left out: the log is full]\n";
    };
    const size_t room = note_for(lines_.size() + lines_left_out_).size();
    size_t size = header_.size();
    kept = 0;
    while (kept < lines_.size() && size + lines_[kept].size() + room <= cap_)
      size += lines_[kept++].size();
    note = note_for(lines_.size() - kept + lines_left_out_);
  }
  for (size_t i = 0; i < kept; ++i) text += lines_[i];
  return text + note;
}

bool TSupportLog::Write() noexcept {
  try {
    if (path_.empty()) return false;
    size_t slash = path_.find_last_of(std::string("/") + fw::kPathDelimiter);
    if (slash != std::string::npos && slash > 0) fw::ForceDirectories(path_.substr(0, slash));

    // One byte more than the cap: it tells whether the tail starts a line.
    std::string old;
    bool cut = false;
    if (!ReadTail(path_, cap_ + 1, old, cut)) return false;
    if (cut) {
      size_t first = NextRun(old, 1);  // the first whole run in the tail
      old = first == std::string::npos ? std::string() : old.substr(first);
    }
    // Our own earlier copy of this run, if it is still the file's end.
    const bool ours_at_end = !written_.empty() && EndsWith(old, written_);
    std::string before = ours_at_end ? old.substr(0, old.size() - written_.size()) : old;
    const std::string run = RunText();
    std::string tail = Separator(before) + run;

    if (!cut && before.size() + tail.size() <= cap_) {
      if (ours_at_end && tail == written_) return true;
      // Only grown since the last Write (the usual case): append the new lines.
      if (!ours_at_end || StartsWith(tail, written_)) {
        TFile file(std::fopen(path_.c_str(), "ab"));
        if (!file ||
            !WriteAndClose(std::move(file), tail.substr(ours_at_end ? written_.size() : 0)))
          return false;
        written_ = tail;
        return true;
      }
    }

    // Rewrite: the oldest runs go until the newest fits.
    size_t from = 0;
    while (from < before.size() && before.size() - from + tail.size() > cap_) {
      size_t next = NextRun(before, from + 1);
      from = next == std::string::npos ? before.size() : next;
    }
    before.erase(0, from);
    tail = Separator(before) + run;
    const std::string fresh = path_ + ".new";
    TFile file(std::fopen(fresh.c_str(), "wb"));
    if (!file || !WriteAndClose(std::move(file), before + tail)) {
      std::remove(fresh.c_str());
      return false;
    }
    // Renaming onto an existing file fails on Windows: remove it first there.
    if (std::rename(fresh.c_str(), path_.c_str()) != 0 &&
        (std::remove(path_.c_str()) != 0 || std::rename(fresh.c_str(), path_.c_str()) != 0)) {
      std::remove(fresh.c_str());
      return false;
    }
    written_ = tail;
    return true;
  } catch (...) {
    return false;
  }
}

std::string TSupportLog::DefaultPath() {
  std::string folder = fw::UserStateFolder();
  if (folder.empty()) return {};
  return folder + fw::kPathDelimiter + "upgrade-wizard" + fw::kPathDelimiter + "support.log";
}

std::string TSupportLog::Escape(const std::string& bytes, size_t limit) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  size_t count = std::min(bytes.size(), limit);
  for (size_t i = 0; i < count; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += static_cast<char>(byte);
        } else {
          out += "\\x";
          out += kDigits[byte >> 4];
          out += kDigits[byte & 15];
        }
    }
  }
  if (bytes.size() > count)
    out += " [" + std::to_string(bytes.size() - count) + " more bytes left out]";
  return out;
}

std::string TSupportLog::LocalTime(std::time_t time) {
  // Copied at once: both calls share one static record.
  const std::tm* local_record = std::localtime(&time);
  if (!local_record) return "unknown time";
  const std::tm local = *local_record;
  const std::tm* utc_record = std::gmtime(&time);
  int offset = 0;  // minutes east of UTC
  if (utc_record) {
    const std::tm utc = *utc_record;
    int days = local.tm_year != utc.tm_year ? (local.tm_year > utc.tm_year ? 1 : -1)
                                            : local.tm_yday - utc.tm_yday;
    offset = days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  }
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  char text[96];  // room for any int the record holds
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                offset / 60, offset % 60);
  return text;
}
