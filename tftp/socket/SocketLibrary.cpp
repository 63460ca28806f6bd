/*
 * Keeps the socket library's loaded and started state in process-wide atomics. It raises
 * ESocketLibraryError with the platform's text when loading fails or an entry is called too early.
 * It unloads the library when static objects are destroyed at process end.
 */
#include "tftp/socket/SocketLibrary.h"

#include <atomic>

#include "framework/core/SysUtils.h"
#include "framework/platform/Socket.h"
#include "tftp/core/NetExceptions.h"

namespace tftp {

namespace {

// Set by the first successful WSAStartup; the started flag beside it is separate and changes only
// through SetSocketLibraryStarted.
std::atomic<bool> library_loaded{false};
std::atomic<bool> library_started{false};
std::atomic<int> startup_count{0};

// At process end: clean up a started library, then unload it.
struct TProcessEnd {
  // Runs when statics are destroyed after main returns; WSACleanup is skipped unless the library
  // was marked started.
  ~TProcessEnd() {
    if (TSocketLibrary::SocketLibraryStarted()) TSocketLibrary::WSACleanup();
    TSocketLibrary::UnloadSocketLibrary();
  }
} process_end;

}  // namespace

ESocketLibraryError::ESocketLibraryError(std::string title, int system_error_code)
    : ENetException(title), system_error_code_(system_error_code), error_title_(std::move(title)) {
  // With code 0 the message stays the bare title; otherwise it becomes, for example, "title: An
  // invalid argument was supplied." for WSAEINVAL.
  if (system_error_code_ != 0) {
    system_error_text_ = TSocketLibrary::SystemErrorText(system_error_code_);
    SetMessage(error_title_ + ": " + system_error_text_);
  }
}

int TSocketLibrary::WSAStartup(uint16_t version) {
  if (library_loaded.load()) return 0;
  if (int error = fw::net::LoadSocketLibrary(); error != 0)
    throw ESocketLibraryError(fw::Format("Error on loading Winsock2 library (%s)", {LibraryName}), error);
  // Only the caller whose exchange flips the flag counts a start-up, so two racing first calls add
  // one to StartupCount, not two. A version other than Version22 still leaves the library loaded
  // but returns WSAEINVAL.
  if (library_loaded.exchange(true)) return 0;
  ++startup_count;
  // The platform layer speaks version 2.2 only.
  return version == Version22 ? 0 : fw::net::WSAEINVAL;
}

void TSocketLibrary::WSACleanup() {}

void TSocketLibrary::UnloadSocketLibrary() {
  // One atomic exchange, so that only one caller does the unloading.
  library_loaded.exchange(false);
}

bool TSocketLibrary::Loaded() { return library_loaded.load(); }

void TSocketLibrary::RequireEntry(const char* name) {
  if (!Loaded())
    throw ESocketLibraryError(fw::Format("Error on call Winsock2 library function %s", {name}),
                              fw::net::WSANOTINITIALISED);
}

bool TSocketLibrary::SocketLibraryStarted() { return library_started.load(); }

void TSocketLibrary::SetSocketLibraryStarted(bool started) { library_started = started; }

int TSocketLibrary::StartupCount() { return startup_count.load(); }

std::string TSocketLibrary::SystemErrorText(int code) {
  switch (code) {
    case fw::net::WSANOTINITIALISED:
      return "Either the application has not called WSAStartup, or WSAStartup failed.";
    case fw::net::WSAEINVAL:
      return "An invalid argument was supplied.";
    default:
      return fw::net::SystemErrorMessage(code);
  }
}

}  // namespace tftp
