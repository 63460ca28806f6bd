/*
 * Keeps fontconfig lookup answers and face measurements in a per-program cache file, trusted only
 * while a stamp of fontconfig's inputs is unchanged. CurrentStamp builds that stamp from
 * environment variables and from the modification times of configuration files and font folders.
 * The constructor loads the file only when its first line carries the same stamp, and Find and
 * FindMeasure answer from the two loaded maps. Store and StoreMeasure update a map and then
 * rewrite the whole file through a process-specific temporary that is renamed over the old file.
 */
#include "framework/platform/linux/FontFileCache.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "framework/platform/StateFolder.h"

namespace fw::platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeFolder(const char* xdg, const char* below_home) {
  std::string folder = Env(xdg);
  // The XDG variable is used only when it holds an absolute path; otherwise the folder is HOME
  // plus the suffix, or empty when HOME is unset. For example, XDG_CACHE_HOME="cache" gives
  // "$HOME/.cache".
  if (!folder.empty() && folder[0] == '/') return folder;
  std::string home = Env("HOME");
  return home.empty() ? "" : home + below_home;
}

// One path's part of the stamp: its modification time, or "-" when missing.
void StampPath(std::ostringstream& out, const std::string& path) {
  struct stat st {};
  out << path << '=';
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    out << '-';
  else
    out << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
  out << ';';
}

// A font folder and the folders in it, two levels down: adding or
// removing a font changes the time of the folder it lies in.
void StampFontFolder(std::ostringstream& out, const std::string& folder, int depth) {
  StampPath(out, folder);
  if (depth == 0) return;
  std::error_code ec;
  std::vector<std::string> below;
  // A missing or unreadable folder ends the loop through ec instead of throwing. The names are
  // sorted so the stamp does not depend on listing order.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_directory(ec)) below.push_back(entry.path().string());
  std::sort(below.begin(), below.end());
  for (const std::string& b : below) StampFontFolder(out, b, depth - 1);
}

}  // namespace

TFontFileCache::TFontFileCache(std::string path, std::string stamp)
    : path_(std::move(path)), stamp_(std::move(stamp)) {
  if (path_.empty()) return;
  std::ifstream in(path_);
  std::string line;
  // Unless the first line is exactly "stamp", a tab and today's stamp, nothing is loaded, and the
  // next Write replaces the file with today's stamp.
  if (!std::getline(in, line) || line != "stamp\t" + stamp_) return;
  while (std::getline(in, line)) {
    if (line.empty()) return;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // getline yields no field after a trailing tab, so an answer with an empty path would split
    // into five fields. The extra empty field restores six.
    if (line.back() == '\t') fields.emplace_back();
    if (fields.size() == 3 && fields[0] == "measure") {
      measures_[fields[1]] = std::atoi(fields[2].c_str());
      continue;
    }
    // Records read before the damaged line stay loaded.
    if (fields.size() != 6) return;  // damaged: the rest is not trusted
    TFontFile file;
    file.index = std::atoi(fields[4].c_str());
    file.name = fields[5];
    // The key is rebuilt through Key, so it matches what Find looks up. A malformed index reads as
    // 0 through atoi.
    answers_[Key(fields[0], fields[1] == "1", fields[2] == "1", fields[3] == "1")] = file;
  }
}

std::string TFontFileCache::Key(const std::string& family, bool bold, bool italic, bool require_family) {
  // For example, ("Sans", true, false, true) gives "Sans\t1\t0\t1".
  return family + '\t' + (bold ? '1' : '0') + '\t' + (italic ? '1' : '0') + '\t' + (require_family ? '1' : '0');
}

std::optional<TFontFile> TFontFileCache::Find(const std::string& family, bool bold, bool italic,
                                              bool require_family) const {
  auto it = answers_.find(Key(family, bold, italic, require_family));
  if (it == answers_.end()) return std::nullopt;
  // A kept file that has gone since is asked again.
  if (!it->second.name.empty() && ::access(it->second.name.c_str(), R_OK) != 0) return std::nullopt;
  return it->second;
}

void TFontFileCache::Store(const std::string& family, bool bold, bool italic, bool require_family,
                           const TFontFile& file) {
  // Names with tabs or line ends cannot be kept in the file; they are asked every time.
  for (const std::string* text : {&family, &file.name})
    if (text->find_first_of("\t\n\r") != std::string::npos) return;
  answers_[Key(family, bold, italic, require_family)] = TFontFile{file.name, file.index};
  // The whole file is rewritten on each store.
  Write();
}

std::optional<int> TFontFileCache::FindMeasure(const std::string& key) const {
  auto it = measures_.find(key);
  if (it == measures_.end()) return std::nullopt;
  return it->second;
}

void TFontFileCache::StoreMeasure(const std::string& key, int value) {
  if (key.empty() || key.find_first_of("\t\n\r") != std::string::npos) return;
  measures_[key] = value;
  Write();
}

void TFontFileCache::Write() const {
  if (path_.empty()) return;
  std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!ForceDirectories(folder)) return;
  // Naming the temporary after the process id keeps two running copies from writing into the same
  // temporary file.
  std::string temporary = path_ + "." + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "stamp\t" << stamp_ << '\n';
    for (const auto& [key, file] : answers_) out << key << '\t' << file.index << '\t' << file.name << '\n';
    for (const auto& [key, value] : measures_) out << "measure\t" << key << '\t' << value << '\n';
    // On a failed write, the temporary is removed and the old file stays as it was.
    if (!out.flush()) {
      out.close();
      std::remove(temporary.c_str());
      return;
    }
  }
  // Another copy writing at the same moment writes the same answers.
  if (std::rename(temporary.c_str(), path_.c_str()) != 0) std::remove(temporary.c_str());
}

std::string TFontFileCache::DefaultPath() {
  std::string cache = HomeFolder("XDG_CACHE_HOME", "/.cache");
  // program_invocation_short_name is glibc's base name of the running program.
  std::string program = program_invocation_short_name;
  if (cache.empty() || program.empty()) return "";
  return cache + "/" + program + "/font-files";
}

std::string TFontFileCache::CurrentStamp() {
  std::ostringstream out;
  // What fontconfig reads from the environment, and the locale it matches for.
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LC_ALL",
                           "LC_CTYPE", "LANG"})
    out << name << '=' << Env(name) << ';';
  std::string config = HomeFolder("XDG_CONFIG_HOME", "/.config");
  std::string data = HomeFolder("XDG_DATA_HOME", "/.local/share");
  std::string cache = HomeFolder("XDG_CACHE_HOME", "/.cache");
  std::string home = Env("HOME");
  for (const std::string& path :
       {std::string("/etc/fonts"), std::string("/etc/fonts/fonts.conf"), std::string("/etc/fonts/conf.d"),
        std::string("/etc/fonts/local.conf"), std::string("/var/cache/fontconfig"), config + "/fontconfig",
        config + "/fontconfig/fonts.conf", config + "/fontconfig/conf.d", cache + "/fontconfig",
        home.empty() ? std::string() : home + "/.fonts.conf", Env("FONTCONFIG_FILE")})
    StampPath(out, path);
  // Font folders are stamped two levels deep.
  for (const std::string& folder : {std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
                                    data + "/fonts", home.empty() ? std::string() : home + "/.fonts"})
    StampFontFolder(out, folder, 2);
  return out.str();
}

}  // namespace fw::platform
