#pragma once
// Inside the Windows platform layer only: our texts (the program's
// single-byte code page, as file names and captions are) to and from the
// system's wide strings. No Windows header here.
#include <string>

namespace fw::win32 {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace fw::win32
