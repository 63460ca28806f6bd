#pragma once
// What a window shows, as assistive technology (a screen reader) reads it:
// a flat list of elements, the window's client area first. The controls
// layer describes its forms this way (controls/AccessibleTree.h); a display
// backend serves the list through the platform's accessibility interface and
// raises the platform's events for the changes the form reports.
#include <string>
#include <vector>

#include "framework/core/Messages.h"
#include "framework/core/Types.h"

namespace fw {

enum class TAccessibleRole { Client, Dialog, StaticText, PushButton, RadioButton, Text, ProgressBar };

using TAccessibleState = unsigned;
constexpr TAccessibleState asUnavailable = 1;
constexpr TAccessibleState asFocusable = 2;
constexpr TAccessibleState asFocused = 4;
constexpr TAccessibleState asChecked = 8;
constexpr TAccessibleState asDefault = 16;
constexpr TAccessibleState asReadOnly = 32;

struct TAccessibleElement {
  TAccessibleRole role = TAccessibleRole::StaticText;
  std::string name;            // cp1252, as every text inside the program
  std::string value;           // an edit's text, a progress bar's "40%"
  std::string shortcut;        // "Alt+N"
  std::string default_action;  // "Press", "Check"; empty: none
  TAccessibleState state = 0;
  TRect bounds;  // in the form's client coordinates
  bool operator==(const TAccessibleElement&) const = default;
};

// Element 0 is the window's client area; the others are its children.
using TAccessibleElements = std::vector<TAccessibleElement>;

enum class TAccessibleEvent { Focus, ValueChange, StateChange, NameChange, Reorder, DialogStart };

// Answers for one window; the backend asks it while a client reads the tree.
class TAccessibleSource {
 public:
  virtual TAccessibleElements AccessibleElements() = 0;
  // The element's default action (a button's press); done on the window's
  // next turn of the loop, not inside the client's call.
  virtual void DoAccessibleAction(int element) = 0;

 protected:
  ~TAccessibleSource() = default;
};

}  // namespace fw
