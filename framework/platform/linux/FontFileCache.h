#pragma once
// fontconfig's answers kept between runs. Loading fontconfig's configuration
// (dozens of XML files) cost a third of the work before the first page
// showed, for the same two or three answers every time. The answers are
// kept in a small file with a stamp of everything that could change them
// (the configuration files and font folders with their times, the
// environment variables fontconfig and the locale read); a different stamp
// or a kept file that is gone throws the kept answers away.
//
// Measurements of the faces found (the pixel height that draws a font at a
// display scale, which takes some hundred hinted glyphs to find) are kept
// the same way, under a key naming all they depend on.
//
// File format, one record a line, tab-separated:
//   stamp <stamp text>
//   <family> <bold 0/1> <italic 0/1> <require_family 0/1> <index> <path or empty>
//   measure <key> <value>
#include <map>
#include <optional>
#include <string>

#include "framework/platform/FontFiles.h"

namespace fw::platform {

class TFontFileCache {
 public:
  // Reads `path` (the file may be missing); `stamp` is today's stamp.
  TFontFileCache(std::string path, std::string stamp);

  std::optional<TFontFile> Find(const std::string& family, bool bold, bool italic, bool require_family) const;
  // Keeps an answer and writes the file (whole, through a temporary file).
  void Store(const std::string& family, bool bold, bool italic, bool require_family, const TFontFile& file);
  std::optional<int> FindMeasure(const std::string& key) const;
  void StoreMeasure(const std::string& key, int value);

  // Where the answers are kept for this program: $XDG_CACHE_HOME (else
  // $HOME/.cache) / the program's name / font-files; empty when unknown.
  static std::string DefaultPath();
  // The stamp of fontconfig's configuration and font folders as they are now.
  static std::string CurrentStamp();

 private:
  static std::string Key(const std::string& family, bool bold, bool italic, bool require_family);
  void Write() const;

  std::string path_;
  std::string stamp_;
  std::map<std::string, TFontFile> answers_;
  std::map<std::string, int> measures_;
};

}  // namespace fw::platform
