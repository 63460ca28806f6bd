/*
 * Builds a flat list of accessibility elements for a form. Element 0 is the form itself, and the
 * form's DescribeAccessible adds an entry for each control through Add, with bounds in form
 * coordinates and a parallel list of actions. AccessibleChanges compares two such snapshots and
 * gives the events to announce.
 */
#include "framework/controls/AccessibleTree.h"

#include "framework/controls/Control.h"
#include "framework/controls/CustomForm.h"
#include "framework/controls/Screen.h"
#include "framework/controls/WinControl.h"

namespace fw {
namespace {

// The walk starts at the control itself; any disabled ancestor makes it unavailable.
bool EnabledUpToForm(const TControl& control) {
  for (const TControl* c = &control; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

// An unnamed edit or progress bar borrows the name of the element just before it, when that
// element is static text or a radio button.
bool TakesItsLabel(TAccessibleRole role) { return role == TAccessibleRole::Text || role == TAccessibleRole::ProgressBar; }
bool GivesItsName(TAccessibleRole role) {
  return role == TAccessibleRole::StaticText || role == TAccessibleRole::RadioButton;
}

int FocusedIndex(const TAccessibleElements& elements) {
  for (size_t i = 0; i < elements.size(); ++i)
    if (elements[i].state & asFocused) return static_cast<int>(i);
  return -1;
}

// The same structure means the same count and the same roles in order; names and values may
// differ.
bool SameElements(const TAccessibleElements& before, const TAccessibleElements& after) {
  if (before.size() != after.size()) return false;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i].role != after[i].role) return false;
  return true;
}

}  // namespace

TAccessibleBuilder::TAccessibleBuilder(TCustomForm& form) : form_(form) {
  TAccessibleElement client;
  client.role = form.Modal() ? TAccessibleRole::Dialog : TAccessibleRole::Client;
  client.name = form.Caption();
  client.bounds = form.ClientRect();
  client.state = EnabledUpToForm(form) ? 0 : asUnavailable;
  elements_.push_back(client);
  // An empty action keeps actions_ indexed in step with elements_.
  actions_.emplace_back();
}

TAccessibleState TAccessibleBuilder::CommonState(const TControl& control) const {
  TAccessibleState state = EnabledUpToForm(control) ? 0 : asUnavailable;
  if (auto* win = dynamic_cast<const TWinControl*>(&control)) {
    if (win->CanFocus()) state |= asFocusable;
    // Focused only when the control is the form's active control and the form is the screen's
    // active form.
    if (form_.ActiveControl() == win && Screen().ActiveForm() == &form_) state |= asFocused;
  }
  return state;
}

void TAccessibleBuilder::Add(const TControl& control, TAccessibleElement element, std::function<void()> action) {
  TPoint origin = control.FormOrigin();
  // Empty bounds mean the whole control: at form origin (10,20) with size 80x24, the element gets
  // (10,20,90,44).
  TRect own = element.bounds.IsEmpty() ? Rect(0, 0, control.Width(), control.Height()) : element.bounds;
  element.bounds = Offset(own, origin.X, origin.Y);
  const TAccessibleElement& last = elements_.back();
  // The size check leaves out the form element at index 0 as a name source.
  if (element.name.empty() && TakesItsLabel(element.role) && elements_.size() > 1 && GivesItsName(last.role))
    element.name = last.name;
  elements_.push_back(std::move(element));
  actions_.push_back(std::move(action));
}

TAccessibleBuilder DescribeForm(TCustomForm& form) {
  TAccessibleBuilder builder(form);
  form.DescribeAccessible(builder);
  // With no control focused, the active form itself has the focus.
  if (FocusedIndex(builder.Elements()) < 0 && Screen().ActiveForm() == &form) builder.FocusClient();
  return builder;
}

std::string AccessibleShortcut(const std::string& caption) {
  // AccelChar gives 0 when the caption has no accelerator, and the result is then empty.
  char key = AccelChar(caption);
  return key ? std::string("Alt+") + key : std::string();
}

// Empty after gives nothing. With no before, only a dialog gives DialogStart. A changed structure
// gives one Reorder. Otherwise names, values and states are compared per element, ignoring the
// focus bit. Focus is reported when the structure changed or the focused index moved.
std::vector<TAccessibleChange> AccessibleChanges(const TAccessibleElements& before, const TAccessibleElements& after) {
  std::vector<TAccessibleChange> changes;
  if (after.empty()) return changes;
  const bool same = SameElements(before, after);
  if (before.empty()) {
    if (after[0].role == TAccessibleRole::Dialog) changes.push_back({TAccessibleEvent::DialogStart, 0});
  } else if (!same) {
    changes.push_back({TAccessibleEvent::Reorder, 0});
  } else {
    for (size_t i = 0; i < after.size(); ++i) {
      const int n = static_cast<int>(i);
      if (before[i].name != after[i].name) changes.push_back({TAccessibleEvent::NameChange, n});
      if (before[i].value != after[i].value) changes.push_back({TAccessibleEvent::ValueChange, n});
      if ((before[i].state & ~asFocused) != (after[i].state & ~asFocused))
        changes.push_back({TAccessibleEvent::StateChange, n});
    }
  }
  const int focus = FocusedIndex(after);
  if (focus >= 0 && (!same || focus != FocusedIndex(before))) changes.push_back({TAccessibleEvent::Focus, focus});
  return changes;
}

}  // namespace fw
