#pragma once
// A form as the display backend's accessibility interface sees it: the
// form's description on request, default actions run on the form's next
// turn of the loop (a client's call must not wait for a modal box), and,
// after each change the form puts on the screen, the events a screen reader
// speaks (a focus move, a value or state change, a page change).
#include <optional>

#include "framework/controls/AccessibleTree.h"

namespace fw {

class TCustomForm;

class TFormAccessibility : public TAccessibleSource {
 public:
  explicit TFormAccessibility(TCustomForm& form) : form_(form) {}
  TFormAccessibility(const TFormAccessibility&) = delete;
  TFormAccessibility& operator=(const TFormAccessibility&) = delete;
  virtual ~TFormAccessibility() = default;

  TAccessibleElements AccessibleElements() override;
  void DoAccessibleAction(int element) override;

  // The form's message for a pending action: runs it when the element is
  // still there (found again by role and name).
  void RunPendingAction();
  // The form presented a change (the backend is told what changed) or was
  // hidden (the next showing starts anew).
  void Presented();
  void Hidden() { last_.clear(); }

 private:
  TCustomForm& form_;
  TAccessibleElements last_;
  std::optional<TAccessibleElement> pending_;
};

// Posted to a form to run its pending accessible action.
constexpr uint32_t CM_ACCESSIBLEACTION = WM_USER + 0x7F02;

}  // namespace fw
