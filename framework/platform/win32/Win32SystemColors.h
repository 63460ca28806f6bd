#pragma once
// Inside the Windows display only: the user's colours. No Windows header here.

namespace fw::win32 {

// Fills the framework's system colour table from the system's colours and
// takes the high-contrast setting; at start and on each WM_SYSCOLORCHANGE.
void ReadSystemColors();

}  // namespace fw::win32
