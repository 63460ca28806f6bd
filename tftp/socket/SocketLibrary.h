#pragma once
// The loader of the socket library. The program's sockets go through the
// framework's socket layer: on Windows loading it loads "WS2_32.DLL" at run
// time, elsewhere there is no module and loading only marks the library as
// started. What stays everywhere is the rule that no entry may be called
// before start-up, the once-per-process start-up flag, and the clean-up at
// process end.
#include <cstdint>
#include <string>

namespace tftp {

class TSocketLibrary {
 public:
  static constexpr const char* LibraryName = "WS2_32.DLL";
  static constexpr uint16_t Version22 = 514;

  // Loads the library on first call and starts it; 0 on success.
  static int WSAStartup(uint16_t version);
  static void WSACleanup();
  // Forgets the library; every entry refuses calls again until the next start-up.
  static void UnloadSocketLibrary();
  static bool Loaded();

  // Entries call this first: an entry called while no library is loaded
  // raises ESocketLibraryError "Error on call Winsock2 library function %s".
  static void RequireEntry(const char* name);

  // Whether start-up has succeeded once in this process.
  static bool SocketLibraryStarted();
  static void SetSocketLibraryStarted(bool started);
  // How often start-up really ran; lets tests see that it ran once.
  static int StartupCount();

  // The platform's text for a system error code.
  static std::string SystemErrorText(int code);
};

}  // namespace tftp
