// Implements for Windows (StateFolder.h): the user's state folder, the local
// application data folder, asked of the shell (loaded then), else taken from
// %LOCALAPPDATA%.
#include "framework/platform/StateFolder.h"
#include "framework/platform/win32/Win32LateLibrary.h"
#include "framework/platform/win32/Win32Text.h"

#include <memory>
#include <vector>

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace fw {

const char kPathDelimiter = '\\';

namespace {

using win32::Narrow;
using win32::Wide;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The shell's libraries are loaded when the folder is first asked for
// (Win32LateLibrary.h).
std::wstring FromShell() {
  using TGetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
  using TCoTaskMemFree = void(WINAPI*)(LPVOID);
  static const win32::TLateLibrary shell(L"shell32.dll"), com(L"ole32.dll");
  auto get_folder = shell.Entry<TGetKnownFolderPath>("SHGetKnownFolderPath");
  auto task_mem_free = com.Entry<TCoTaskMemFree>("CoTaskMemFree");
  if (!get_folder || !task_mem_free) return {};
  struct TaskMemFree {
    TCoTaskMemFree free;
    void operator()(wchar_t* p) const { free(p); }
  };
  wchar_t* raw = nullptr;
  // Not verified: a profile whose folder is missing still gets one made.
  HRESULT result = get_folder(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &raw);
  std::unique_ptr<wchar_t, TaskMemFree> owned(raw, TaskMemFree{task_mem_free});
  if (FAILED(result) || !owned) return {};
  return owned.get();
}

std::wstring FromEnvironment() {
  DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> buffer(size);
  DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer.data(), size);
  if (n == 0 || n >= size) return {};
  return std::wstring(buffer.data(), n);
}

// "C:\..." or "\\server\share\...": only such a folder is the same from
// every working directory.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// Where the folders that may be made begin: past "C:\" or past
// "\\server\share\", which cannot be made.
size_t FirstMadeComponent(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && IsSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    size_t server_end = path.find_first_of("\\/", 2);
    if (server_end == std::string::npos) return path.size();
    size_t share_end = path.find_first_of("\\/", server_end + 1);
    return share_end == std::string::npos ? path.size() : share_end + 1;
  }
  return 0;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string UserStateFolder() {
  std::wstring folder = FromShell();
  if (folder.empty()) folder = FromEnvironment();
  std::string path = Narrow(folder);
  if (!IsAbsolute(path)) return {};
  // "C:\" keeps its separator: "C:" alone would be the drive's working folder.
  while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
  return path;
}

bool ForceDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  for (size_t end = folder.find_first_of("\\/", FirstMadeComponent(folder));;
       end = folder.find_first_of("\\/", end + 1)) {
    std::string prefix = folder.substr(0, end);
    // Protected folders on the way (C:\Users) may answer "access denied"
    // rather than "already exists": what counts is that they are there.
    if (prefix.size() > FirstMadeComponent(folder) && !IsSeparator(prefix.back()) &&
        !IsFolder(prefix) && !::CreateDirectoryW(Wide(prefix).c_str(), nullptr) &&
        !IsFolder(prefix))
      return false;
    if (end == std::string::npos) break;
  }
  return IsFolder(folder);
}

}  // namespace fw
