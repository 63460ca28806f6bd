#pragma once
// Root of the network component classes.
#include "framework/core/Component.h"

namespace tftp {

class TNetBaseComponent : public fw::TComponent {
 public:
  using fw::TComponent::TComponent;
  std::string ClassName() const override { return "TNetBaseComponent"; }
};

}  // namespace tftp
