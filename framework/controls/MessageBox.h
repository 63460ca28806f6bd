#pragma once
// Modal message boxes: a window of their own with the text, an icon and the
// buttons, running a nested message loop until a button closes it.
#include <string>

#include "framework/core/Messages.h"

namespace fw {

enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Returns the id of the button that closed the box (IDCANCEL when the box was
// closed by its close button or the loop ended through WM_QUIT, which is
// posted again for the outer loop).
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
// A box with the application title as caption and one OK button.
void ShowMessage(const std::string& text);

}  // namespace fw
