// Implements for Windows (Socket.h): the error map. The system's numbers are
// the Winsock numbers the program reports; its text for a code; the
// provider (Windows, or Wine standing in for it).
#include <string>

#include "framework/platform/Socket.h"

#include <windows.h>

namespace fw::net {

std::string SystemErrorMessage(int code) {
  char* text = nullptr;
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = length && text ? std::string(text, length) : "System error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

TSocketProvider SocketProvider() {
  // Wine's own loader exports this; Windows has no such entry.
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  bool wine = ntdll && ::GetProcAddress(ntdll, "wine_get_version");
  return wine ? TSocketProvider::Wine : TSocketProvider::Winsock;
}

// The system's numbers are the ones we use; a C runtime errno is mapped for
// the few callers that have one.
int WinsockCodeFromErrno(int error) {
  if (error == 0 || error >= 10000) return error;
  return WSAEINVAL;
}

}  // namespace fw::net
