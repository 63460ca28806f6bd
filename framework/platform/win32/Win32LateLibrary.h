#pragma once
// A system library loaded when first needed instead of with the program:
// the shell's libraries (and under Wine the many they bring) cost the start
// memory and time that the first page does not need. Freed at exit.
#include <windows.h>

namespace fw::win32 {

class TLateLibrary {
 public:
  explicit TLateLibrary(const wchar_t* name) : module_(::LoadLibraryW(name)) {}
  ~TLateLibrary() {
    if (module_) ::FreeLibrary(module_);
  }
  TLateLibrary(const TLateLibrary&) = delete;
  TLateLibrary& operator=(const TLateLibrary&) = delete;

  // The entry `name` as a function of type F; null when the library or the entry is missing.
  template <class F>
  F Entry(const char* name) const {
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_;
};

}  // namespace fw::win32
