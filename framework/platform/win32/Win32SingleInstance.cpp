// Implements for Windows (SingleInstance.h): one copy per session, a named
// mutex in the session's "Local\" namespace, owned by the first copy's main
// thread. Ownership, not the name's existence, decides: a later copy that
// holds a handle for a moment keeps the name alive, and a first copy that
// ended without letting go leaves the mutex abandoned, which the next copy
// takes. The first copy's window handle is kept in a named shared record
// beside it (handles are 32 significant bits in every process, so one LONG
// holds them).
#include "framework/platform/SingleInstance.h"

#include <chrono>
#include <string>
#include <thread>

#include <windows.h>

namespace fw {

struct TSingleInstance::TState {
  HANDLE mutex = nullptr;
  HANDLE mapping = nullptr;
  volatile LONG* record = nullptr;
  bool first = true;
  ~TState() {
    if (record) ::UnmapViewOfFile(const_cast<LONG*>(record));
    if (mapping) ::CloseHandle(mapping);
    if (mutex) {
      if (first) ::ReleaseMutex(mutex);
      ::CloseHandle(mutex);
    }
  }
};

TSingleInstance::TSingleInstance(const std::string& name) : state_(std::make_unique<TState>()) {
  std::wstring base = L"Local\\" + std::wstring(name.begin(), name.end());
  state_->mutex = ::CreateMutexW(nullptr, FALSE, (base + L".running").c_str());
  if (!state_->mutex) return;  // no mutex: run unchecked
  DWORD taken = ::WaitForSingleObject(state_->mutex, 0);
  state_->first = taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
  state_->mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                         (base + L".window").c_str());
  if (!state_->mapping) return;
  state_->record = static_cast<volatile LONG*>(::MapViewOfFile(state_->mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(LONG)));
  // An earlier first copy's record is stale now.
  if (state_->record && state_->first) ::InterlockedExchange(state_->record, 0);
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::First() const { return state_->first; }

void TSingleInstance::PublishWindow(uint64_t native_window) {
  if (!state_->first || !state_->record) return;
  ::InterlockedExchange(state_->record, static_cast<LONG>(native_window));
}

uint64_t TSingleInstance::FirstWindow(int timeout_ms) const {
  if (state_->first || !state_->record) return 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    LONG value = ::InterlockedCompareExchange(state_->record, 0, 0);
    if (value != 0) return static_cast<uint32_t>(value);
    if (std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace fw
