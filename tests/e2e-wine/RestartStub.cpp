// restart.exe for the Wine walks (walk-wine.sh): stands in for the program
// the wizard's Finish starts. It writes "restart-ran" in its own folder, so
// the walk can tell that Finish started it, and ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return 1;
  path.resize(n);
  path.erase(path.find_last_of(L"\\/") + 1);
  path += L"restart-ran";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  static const char kText[] = "restart.exe started by the wizard\r\n";
  DWORD written = 0;
  bool ok =
      ::WriteFile(file, kText, sizeof kText - 1, &written, nullptr) && written == sizeof kText - 1;
  return ::CloseHandle(file) && ok ? 0 : 1;
}
