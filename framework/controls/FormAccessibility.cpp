/*
 * Describes a form to the accessibility backend. A default action is only stored and posted as a
 * message. When the message runs it, the element is looked up again by role and name in a fresh
 * description, since indexes may have changed. Presented compares the last element list with the
 * current one and sends the differences as events.
 */
#include "framework/controls/FormAccessibility.h"

#include "framework/controls/CustomForm.h"
#include "framework/controls/FormHost.h"
#include "framework/platform/Display.h"

namespace fw {

TAccessibleElements TFormAccessibility::AccessibleElements() { return DescribeForm(form_).Elements(); }

void TFormAccessibility::DoAccessibleAction(int element) {
  TAccessibleElements now = AccessibleElements();
  // Index 0 and out-of-range indexes are ignored. RunPendingAction's search also starts at 1.
  if (element <= 0 || element >= static_cast<int>(now.size()) || !form_.HandleAllocated()) return;
  // A later request replaces one not yet run.
  pending_ = now[static_cast<size_t>(element)];
  if (TFormHost* host = FormHost()) host->PostMessage(form_.Handle(), CM_ACCESSIBLEACTION, 0, 0);
}

void TFormAccessibility::RunPendingAction() {
  if (!pending_) return;
  TAccessibleElement wanted = *pending_;
  // Cleared before the action runs, so the action may queue another.
  pending_.reset();
  TAccessibleBuilder now = DescribeForm(form_);
  const TAccessibleElements& elements = now.Elements();
  for (size_t i = 1; i < elements.size(); ++i) {
    if (elements[i].role != wanted.role || elements[i].name != wanted.name) continue;
    const auto& action = now.Action(static_cast<int>(i));
    if (action && !(elements[i].state & asUnavailable)) action();
    // Only the first match is tried, even if it is unavailable or has no action.
    return;
  }
}

void TFormAccessibility::Presented() {
  TFormHost* host = FormHost();
  if (!host || !form_.HandleAllocated() || !host->Backend().AccessibleEventsWanted()) return;
  TAccessibleElements now = AccessibleElements();
  for (const TAccessibleChange& change : AccessibleChanges(last_, now))
    host->Backend().AccessibleEvent(form_.Handle(), change.event, change.element);
  last_ = std::move(now);
}

}  // namespace fw
