#pragma once
// Inside the Windows platform layer only: our single-byte texts to and from
// the system's wide strings. No Windows header here.
#include <string>
#include <string_view>

namespace fw::win32 {

// File names are in the system's own single-byte code page (CP_ACP); the
// form's texts, captions and typed characters are in code page 1252.
constexpr unsigned kSystemCodePage = 0;
constexpr unsigned kFormCodePage = 1252;

std::wstring Wide(std::string_view text, unsigned code_page = kSystemCodePage);
std::string Narrow(std::wstring_view text, unsigned code_page = kSystemCodePage);

}  // namespace fw::win32
