#pragma once
// Errors of engine-backed components: the engine's result code and a message
// "code: text".
#include <cstdint>
#include <string>

#include "framework/core/Exception.h"

namespace tn {

class EEngineError : public fw::Exception {
 public:
  EEngineError(int32_t code, const std::string& text)
      : fw::Exception(std::to_string(code) + ": " + text), Code(code) {}
  virtual ~EEngineError() = default;
  // Throws this error as its own class.
  [[noreturn]] virtual void Raise() const { throw *this; }
  int32_t Code;
};

class ETelnetError : public EEngineError {
 public:
  using EEngineError::EEngineError;
  [[noreturn]] void Raise() const override { throw *this; }
};

}  // namespace tn
