// Prints the version information of an exe as Windows reads it (the fixed
// file version and the strings of its first translation), one NAME=VALUE
// a line, for check-zip.sh to compare:
//
//   package-version-info <program.exe>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the key from the translation and the name; translation "040904b0" and "ProductName" give
// \StringFileInfo\040904b0\ProductName. Empty when the value is missing or has zero length.
std::string Text(const std::vector<char>& block, const std::string& translation, const char* name) {
  const std::string key = "\\StringFileInfo\\" + translation + "\\" + name;
  char* value = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &size) || size == 0) return {};
  return std::string(value);
}

// Splits each DWORD into its high and low words, high part first: 0x00010002 and 0x00030004 print
// 1.2.3.4.
void PrintVersion(const char* name, DWORD high, DWORD low) {
  std::printf("%s=%u.%u.%u.%u\n", name, static_cast<unsigned>(HIWORD(high)), static_cast<unsigned>(LOWORD(high)),
              static_cast<unsigned>(HIWORD(low)), static_cast<unsigned>(LOWORD(low)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: package-version-info <program.exe>\n");
    return 2;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
  std::vector<char> block(size);
  // A size of 0 means the file has no version resource, so the empty buffer is never passed on.
  if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, block.data())) {
    std::fprintf(stderr, "package-version-info: no version information in %s\n", argv[1]);
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  // The fixed lines are optional, but a translation is required further down.
  if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size) && fixed) {
    PrintVersion("FixedFileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintVersion("FixedProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  }
  struct Translation {
    WORD language;
    WORD code_page;
  }* translations = nullptr;
  UINT translations_size = 0;
  // Only the first translation entry is used; the size check makes sure at least one entry is
  // present.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                      &translations_size) ||
      translations_size < sizeof(Translation)) {
    std::fprintf(stderr, "package-version-info: no translation in %s\n", argv[1]);
    return 1;
  }
  // Eight hex digits and the terminator: language 0x0409 and code page 0x04b0 give "040904b0".
  char translation[9];
  std::snprintf(translation, sizeof translation, "%04x%04x", translations->language, translations->code_page);
  // A missing string still prints as NAME= with an empty value, so all six names always appear.
  for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName",
                           "ProductVersion"}) {
    std::printf("%s=%s\n", name, Text(block, translation, name).c_str());
  }
  return 0;
}
