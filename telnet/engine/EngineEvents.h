#pragma once
// The engine's events to its host: each one call of the host callback with
// the event id and pointer-sized arguments (codes, texts with their lengths,
// bytes). Silenced, it fires nothing: a destroyed engine must not call back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "telnet/engine/EngineTypes.h"

namespace tn {

class TEngineEvents {
 public:
  TEngineEvents(TEngineCallback callback, void* context)
      : callback_(callback), context_(context) {}

  void Silence() { callback_ = nullptr; }

  void Fire(int event, int argc, const intptr_t* argv, const int* lengths) const;
  void FireCode(int event, int code) const;
  void FireCodeText(int event, int code, const std::string& text) const;
  // ConnectionStatus: what happened, the code and its description.
  void FireStatus(const char* what, int code, const std::string& description) const;
  // data[length] must be writable: the host may read the bytes as text.
  void FireBytes(int event, uint8_t* data, size_t length) const;

 private:
  TEngineCallback callback_;
  void* context_;
};

}  // namespace tn
