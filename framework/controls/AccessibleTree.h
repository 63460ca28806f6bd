#pragma once
// The accessible description of a form, for screen readers: the form's
// client area, then what every showing control adds in z-order
// (TControl::DescribeAccessible); hidden controls add nothing. Two
// descriptions of the same form give the changes a reader should hear.
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/Accessibility.h"

namespace fw {

class TControl;
class TCustomForm;

class TAccessibleBuilder {
 public:
  explicit TAccessibleBuilder(TCustomForm& form);

  // Adds an element of `control`; its bounds are in the control's own
  // coordinates (the whole control when empty). An edit or a progress bar
  // without a name takes the name of the text or radio item just before it,
  // as a dialog's unnamed field takes its label's.
  void Add(const TControl& control, TAccessibleElement element, std::function<void()> action = {});

  // The state every control shares: unavailable (itself or a parent
  // disabled), focusable, focused (the active form's focused control).
  TAccessibleState CommonState(const TControl& control) const;

  void FocusClient() { elements_.front().state |= asFocused; }

  const TAccessibleElements& Elements() const { return elements_; }
  // The default action of element i; empty when it has none.
  const std::function<void()>& Action(int i) const { return actions_.at(static_cast<size_t>(i)); }

 private:
  TCustomForm& form_;
  TAccessibleElements elements_;
  std::vector<std::function<void()>> actions_;
};

// Describes the form as it is now.
TAccessibleBuilder DescribeForm(TCustomForm& form);

// "Alt+N" for a caption with "&N"; empty without an accelerator.
std::string AccessibleShortcut(const std::string& caption);

struct TAccessibleChange {
  TAccessibleEvent event;
  int element;
  bool operator==(const TAccessibleChange&) const = default;
};

// What changed from `before` to `after` (two descriptions of one form; an
// empty `before` is the form's first). The same elements in the same order:
// names, values and states that changed; otherwise the whole list was
// reordered (a page change, a control shown or hidden). A focus move (or
// the focused element after a reorder) ends the list.
std::vector<TAccessibleChange> AccessibleChanges(const TAccessibleElements& before, const TAccessibleElements& after);

}  // namespace fw
