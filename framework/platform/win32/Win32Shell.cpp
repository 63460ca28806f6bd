// Implements for Windows (Shell.h): shell open, the same search as on Linux
// (the program's own folder, then the absolute folders of PATH, never the
// working directory alone), then ShellExecute with the verb "open" on the path
// found, owned by the form's window (the shell's library loaded then).
#include "framework/platform/Shell.h"
#include "framework/platform/win32/Win32LateLibrary.h"
#include "framework/platform/win32/Win32Text.h"
#include "framework/platform/win32/Win32Windows.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <windows.h>
// Ours is the function of Shell.h, not the system's A/W macro.
#undef ShellExecute

namespace fw {
namespace {

constexpr int kFileNotFound = 2;
constexpr int kDllNotFound = 32;  // ShellExecute's own code for a missing library

using win32::Wide;

bool IsFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasFolder(const std::string& file) { return file.find_first_of("\\/:") != std::string::npos; }

// "C:\..." or "\\server\...": a folder that does not depend on the working
// directory.
bool IsAbsolute(const std::string& folder) {
  if (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) return true;
  return folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && (folder[1] == '\\' || folder[1] == '/');
}

std::string Join(const std::string& folder, const std::string& file) {
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + file;
  return folder + "\\" + file;
}

}  // namespace

std::string ProgramFolder() {
  std::vector<char> buffer(MAX_PATH * 4);
  DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  std::string path(buffer.data(), n);
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileBesideProgram(const std::string& name) {
  std::string own = ProgramFolder();
  return own.empty() ? name : Join(own, name);
}

std::string FindProgram(const std::string& file) {
  if (file.empty()) return {};
  if (HasFolder(file)) return IsFile(file) ? file : std::string();
  std::string own = ProgramFolder();
  if (!own.empty() && IsFile(Join(own, file))) return Join(own, file);
  const char* path = std::getenv("PATH");
  // Split by hand: a string stream would bring the C++ library's locales,
  // a fifth of the program's size, into the exe.
  std::string_view folders = path ? path : "";
  while (!folders.empty()) {
    size_t end = std::min(folders.find(';'), folders.size());
    std::string folder(folders.substr(0, end));
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (!IsAbsolute(folder)) continue;
    std::string candidate = Join(folder, file);
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

int ShellExecute(HWND owner, const std::string& verb, const std::string& file, const std::string& params,
                 const std::string& dir, int show) {
  if (!verb.empty() && verb != "open") return kFileNotFound;
  std::string program = FindProgram(file);
  if (program.empty()) return kFileNotFound;
  using TShellExecuteW = HINSTANCE(WINAPI*)(::HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  static const win32::TLateLibrary shell(L"shell32.dll");
  auto shell_execute = shell.Entry<TShellExecuteW>("ShellExecuteW");
  if (!shell_execute) return kDllNotFound;
  HINSTANCE result = shell_execute(win32::NativeWindowOf(owner), L"open", Wide(program).c_str(),
                                   params.empty() ? nullptr : Wide(params).c_str(),
                                   dir.empty() ? nullptr : Wide(dir).c_str(), show);
  return static_cast<int>(reinterpret_cast<intptr_t>(result));
}

}  // namespace fw
