#pragma once
// The user of the Windows tests, at the system's own level: native window
// lookups and input, kept apart from the framework's headers, whose message
// names the system's headers make into macros.
#include <cstdint>
#include <memory>

namespace fw::test {

// What the menu's native window was while it showed.
struct TSeenMenu {
  uint64_t popup = 0;    // the menu's window; 0: none showed
  uint64_t owner = 0;    // its owner window
  uint64_t capture = 0;  // the UI thread's mouse capture
  uint64_t active = 0;   // the UI thread's active window
  bool frameless_popup = false;
  bool topmost_tool_window = false;
  bool needed_the_fallback = false;  // still open 2 s after the click
};

// On a thread of its own: waits for a visible tool window of the calling
// thread (the menu), looks at it, then clicks near the screen's bottom right
// corner through the system's input. Closes the menu itself after 2 s if
// the click did not, so the loop never waits for ever.
class TMenuUser {
 public:
  TMenuUser();
  ~TMenuUser();
  bool Done() const;
  bool PopupVisible() const;
  void Join();
  const TSeenMenu& Seen() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// A right click posted to a native window, at client coordinates.
void PostRightClick(uint64_t window, int x, int y);
// The calling thread's mouse capture (0: none).
uint64_t ThreadCapture();

}  // namespace fw::test
