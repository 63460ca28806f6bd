// Implements for Windows (Win32Text.h): single-byte texts to and from the
// system's wide strings.
#include "framework/platform/win32/Win32Text.h"

#include <windows.h>

namespace fw::win32 {

// Ties the header's constant to CP_ACP, so the header itself needs no Windows include.
static_assert(kSystemCodePage == CP_ACP);

std::wstring Wide(std::string_view text, unsigned code_page) {
  // The first call, with no output buffer, only counts the characters needed. Empty text or a
  // failed call gives 0, and so an empty result.
  int n = ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// Measures first, then converts into a string of exactly that size. A failed count yields an empty
// string.
std::string Narrow(std::wstring_view text, unsigned code_page) {
  int n = ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr,
                        nullptr);
  return narrow;
}

}  // namespace fw::win32
