#pragma once
// The form class applications derive from.
#include "framework/controls/CustomForm.h"

namespace fw {

class TForm : public TCustomForm {
 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  std::string ClassName() const override { return "TForm"; }
};

}  // namespace fw
