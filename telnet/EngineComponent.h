#pragma once
// Base of components that forward everything to an engine by number. It only
// decides which exception a failed engine call becomes.
#include <memory>
#include <string>

#include "framework/core/Component.h"
#include "telnet/EngineError.h"

namespace tn {

class TEngineComponent : public fw::TComponent {
 public:
  explicit TEngineComponent(fw::TComponent* owner) : fw::TComponent(owner) {}
  std::string ClassName() const override { return "TEngineComponent"; }

  virtual std::unique_ptr<EEngineError> MakeError(int code, const std::string& text) const;
};

}  // namespace tn
