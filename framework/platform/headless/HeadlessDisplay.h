#pragma once
// The headless display: a 1024 x 768 screen that is only memory. It keeps the
// pixels each window presented, and gives tests synthetic input: the input is
// posted to the application's queue as the window messages a real display
// would produce, so tests pump with Application->ProcessMessages().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/graphics/Bitmap.h"
#include "framework/platform/Display.h"

namespace fw {

class THeadlessDisplay : public TDisplayBackend {
 public:
  THeadlessDisplay(int screen_width = 1024, int screen_height = 768);
  std::string Name() const override { return "headless"; }
  int ScreenWidth() const override { return screen_width_; }
  int ScreenHeight() const override { return screen_height_; }
  // UW_SCALE's, or what a test set.
  int Dpi(HWND) const override { return dpi_; }

  void CreateNativeWindow(HWND window, const TRect& client_bounds, const std::string& caption,
                          const TNativeWindowRole& role) override;
  void DestroyNativeWindow(HWND window) override;
  void ShowNativeWindow(HWND window, bool visible) override;
  void SetCaption(HWND window, const std::string& caption) override;
  void SetIcon(HWND window, const std::vector<const TBitmap*>& images) override;
  void SetBounds(HWND window, const TRect& client_bounds) override;
  TPoint ClientOrigin(HWND window) override;
  void Present(HWND window, const TBitmap& client, const TRect& dirty) override;
  bool KeepsPresented() const override { return KeepPresentedPictures; }
  void PutRows(HWND window, const TBitmap& rows, int top, TSize client, const TRect& dirty) override;
  void ShowRows(HWND window, const TRect& dirty) override;
  void DispatchNativeEvents(TMessageSink&) override {
    if (OnNativeEvents) OnNativeEvents();
  }
  std::string ClipboardText() override { return clipboard_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  void ModalLoopTurn(HWND window) override;
  void SetAccessibleSource(HWND window, TAccessibleSource* source) override;
  bool AccessibleEventsWanted() const override { return RecordAccessibleEvents; }
  void AccessibleEvent(HWND window, TAccessibleEvent event, int element) override;

  // --- Test API ---
  // Whether windows' paints come in bands of rows that the display keeps
  // (as on X11; the default), or as whole bitmaps that the form keeps and
  // presents again when told (CM_EXPOSE, as on Windows).
  bool KeepPresentedPictures = true;
  // The screen's dpi from now on (forms made afterwards paint at dpi / 96).
  void SetDpi(int dpi) { dpi_ = dpi; }
  // Visible native windows, in creation order.
  std::vector<HWND> TopLevelWindows() const;
  std::string WindowCaption(HWND window) const;
  TRect WindowBounds(HWND window) const;  // client area on the screen
  int IconCount(HWND window) const;
  // How many times the window had been presented when it last got its icon
  // (-1: never got one).
  int PresentsBeforeIcon(HWND window) const;
  TNativeWindowRole WindowRole(HWND window) const;
  // Input in client coordinates; posted to the application's queue.
  void Click(HWND window, int x, int y);        // move, button down, button up
  void DoubleClick(HWND window, int x, int y);  // a click, then the second press as a double click
  void MouseMove(HWND window, int x, int y);
  void MouseDown(HWND window, int x, int y);
  void MouseUp(HWND window, int x, int y);
  void RightClick(HWND window, int x, int y);  // move, right button down and up
  // A key (VK_*) with MK_SHIFT / MK_CONTROL / MK_ALT: key down, then key up.
  void KeyPress(HWND window, uint32_t vk, uint32_t modifiers = 0);
  // WM_CHAR per byte.
  void TypeText(HWND window, const std::string& text);
  // Presented pixel as 0x00RRGGBB; 0 outside.
  uint32_t Pixel(HWND window, int x, int y) const;
  // The pixels the window last presented (tests/support/PngFile.h writes
  // them as PNG); null when there is no such window.
  const TBitmap* WindowBitmap(HWND window) const;
  // How many times a window was presented, and the last presented rectangle.
  int PresentCount(HWND window) const;
  TRect LastPresentRect(HWND window) const;

  // Run whenever the application gathers native events, also during a wait
  // that dispatches nothing else: input posted here arrives as the user's
  // would while the program is busy. Empty: nothing.
  std::function<void()> OnNativeEvents;

  // The window's accessible source, as a screen reader reaches it; null
  // when there is none.
  TAccessibleSource* AccessibleSource(HWND window) const;
  // The changes forms report while RecordAccessibleEvents is on, oldest
  // first.
  struct TReportedEvent {
    HWND window;
    TAccessibleEvent event;
    int element;
    bool operator==(const TReportedEvent&) const = default;
  };
  bool RecordAccessibleEvents = false;
  std::vector<TReportedEvent> AccessibleEvents;
  // Run on each turn of a modal loop with the modal window (e.g. to click a
  // message box's button); empty: nothing.
  std::function<void(HWND modal_window)> OnModalLoop;

 private:
  struct Window {
    TRect bounds;
    std::string caption;
    TNativeWindowRole role;
    bool visible = false;
    int icons = 0;
    int presents_at_icon = -1;
    TBitmap pixels;
    int presents = 0;
    TRect last_present;
    uint64_t order = 0;
    TAccessibleSource* accessible = nullptr;
  };
  const Window* Find(HWND window) const;
  void Post(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

  int screen_width_, screen_height_;
  int dpi_;
  std::map<HWND, Window> windows_;
  uint64_t next_order_ = 0;
  std::string clipboard_;
};

}  // namespace fw
