#pragma once
// Where the faces come from: fontconfig on Linux; on Windows the faces the
// program carries as resources (so it renders the same on any Windows and
// under Wine, and needs no font installed).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fw::platform {

struct TFontFile {
  std::string name;               // the file's path, or the name of a face held in memory
  int index = 0;                  // the face within the file
  const uint8_t* data = nullptr;  // the face's bytes when it is held in memory
  size_t size = 0;
  bool Empty() const { return name.empty(); }
};

// The face of `family` in that weight and slant. With require_family only
// that family answers (empty otherwise); without, the closest face there is.
TFontFile FindFontFile(const std::string& family, bool bold, bool italic, bool require_family);
// A measurement of a face kept from an earlier run, where the platform
// keeps them (Linux, beside the font files' answers; the faces carried on
// Windows are measured in each run). `key` names all the value depends on.
std::optional<int> KeptMeasure(const std::string& key);
void KeepMeasure(const std::string& key, int value);
// Releases the lookup's own caches once no face is needed any more.
void ReleaseFontFiles();

}  // namespace fw::platform
