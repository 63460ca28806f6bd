// Headless display backend, on every platform (Display.h). Implements: a 1024
// x 768 memory screen; native windows as kept pixel copies (Present copies the
// dirty rectangle); captions, bounds, icons; no native events (input comes
// from the test API, posted to the application's queue); a clipboard text set
// by tests; a hook run on each modal-loop turn; each window's accessible
// source kept for tests, and the changes forms report recorded when asked;
// the dpi of UW_SCALE or of a test.
#include "framework/platform/headless/HeadlessDisplay.h"

#include <algorithm>
#include <cstring>

#include "framework/core/MessageSink.h"
#include "framework/platform/common/PresentCopy.h"

namespace fw {

// The backend is made with the default 1024 x 768 screen.
std::unique_ptr<TDisplayBackend> CreateHeadlessBackend() { return std::make_unique<THeadlessDisplay>(); }

// A zero result from DpiFromEnvironment falls back to 96.
THeadlessDisplay::THeadlessDisplay(int screen_width, int screen_height)
    : screen_width_(screen_width), screen_height_(screen_height), dpi_(DpiFromEnvironment() ? DpiFromEnvironment() : 96) {}

void THeadlessDisplay::CreateNativeWindow(HWND window, const TRect& client_bounds, const std::string& caption,
                                          const TNativeWindowRole& role) {
  // operator[] creates the entry on first use. Creating a window with a handle already known
  // reuses its entry: bounds, caption, role, order and pixel size are reset, while visibility,
  // icons, present counts and the accessible source are kept. A new window starts hidden.
  Window& w = windows_[window];
  w.bounds = client_bounds;
  w.caption = caption;
  w.role = role;
  // next_order_ only grows, so TopLevelWindows lists windows by creation, and a recreated handle
  // moves to the end.
  w.order = next_order_++;
  w.pixels.SetSize(client_bounds.Width(), client_bounds.Height());
}

// After destruction, every query for the handle returns its default (empty caption, null bitmap, 0
// or -1 counts).
void THeadlessDisplay::DestroyNativeWindow(HWND window) { windows_.erase(window); }

void THeadlessDisplay::ShowNativeWindow(HWND window, bool visible) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.visible = visible;
}

void THeadlessDisplay::SetCaption(HWND window, const std::string& caption) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.caption = caption;
}

void THeadlessDisplay::SetIcon(HWND window, const std::vector<const TBitmap*>& images) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second.icons = static_cast<int>(images.size());
  // The present count at this moment is what PresentsBeforeIcon reports, so a test can check
  // whether the icon came before the first paint.
  it->second.presents_at_icon = it->second.presents;
}

void THeadlessDisplay::SetBounds(HWND window, const TRect& client_bounds) {
  auto it = windows_.find(window);
  // Only the recorded rectangle changes here. The kept pixels take the new size on the next
  // Present, whose KeepPresented copies the whole bitmap when the sizes differ.
  if (it != windows_.end()) it->second.bounds = client_bounds;
}

void THeadlessDisplay::Present(HWND window, const TBitmap& client, const TRect& dirty) {
  auto it = windows_.find(window);
  // Only 32-bit bitmaps are kept, because the copy moves 4 bytes a pixel. Other formats are
  // dropped without counting a present.
  if (it == windows_.end() || client.PixelFormat() != TPixelFormat::pf32bit) return;
  Window& w = it->second;
  KeepPresented(w.pixels, client, dirty);
  ++w.presents;
  w.last_present = dirty;
}

void THeadlessDisplay::PutRows(HWND window, const TBitmap& rows, int top, TSize client,
                               const TRect& dirty) {
  auto it = windows_.find(window);
  if (it == windows_.end() || rows.PixelFormat() != TPixelFormat::pf32bit) return;
  // Bands only update the pixels. The present is counted by ShowRows, so several PutRows calls
  // followed by one ShowRows count as one present.
  KeepPresentedRows(it->second.pixels, rows, top, client, dirty);
}

void THeadlessDisplay::ShowRows(HWND window, const TRect& dirty) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  ++it->second.presents;
  it->second.last_present = dirty;
}

void THeadlessDisplay::ModalLoopTurn(HWND window) {
  // An empty OnModalLoop leaves the turn to the application alone.
  if (OnModalLoop) OnModalLoop(window);
}

const THeadlessDisplay::Window* THeadlessDisplay::Find(HWND window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

std::vector<HWND> THeadlessDisplay::TopLevelWindows() const {
  std::vector<std::pair<uint64_t, HWND>> list;
  for (const auto& [handle, w] : windows_)
    if (w.visible) list.push_back({w.order, handle});
  // Hidden windows are left out. Orders are unique, so sorting the pairs orders by creation alone.
  std::sort(list.begin(), list.end());
  std::vector<HWND> out;
  for (const auto& item : list) out.push_back(item.second);
  return out;
}

std::string THeadlessDisplay::WindowCaption(HWND window) const {
  const Window* w = Find(window);
  return w ? w->caption : std::string();
}

TRect THeadlessDisplay::WindowBounds(HWND window) const {
  const Window* w = Find(window);
  return w ? w->bounds : TRect{};
}

int THeadlessDisplay::IconCount(HWND window) const {
  const Window* w = Find(window);
  return w ? w->icons : 0;
}

int THeadlessDisplay::PresentsBeforeIcon(HWND window) const {
  const Window* w = Find(window);
  return w ? w->presents_at_icon : -1;
}

TNativeWindowRole THeadlessDisplay::WindowRole(HWND window) const {
  const Window* w = Find(window);
  return w ? w->role : TNativeWindowRole{};
}

void THeadlessDisplay::Post(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // With no message loop, the input is dropped.
  if (TMessageSink* loop = MessageLoop()) loop->PostMessage(window, message, wParam, lParam);
}

void THeadlessDisplay::Click(HWND window, int x, int y) {
  MouseMove(window, x, y);
  MouseDown(window, x, y);
  MouseUp(window, x, y);
}

// The order is move, down, up, double-click, up. As on Windows, the second press arrives as
// WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
void THeadlessDisplay::DoubleClick(HWND window, int x, int y) {
  Click(window, x, y);
  Post(window, WM_LBUTTONDBLCLK, 0, MakeLParam(x, y));
  MouseUp(window, x, y);
}

void THeadlessDisplay::MouseMove(HWND window, int x, int y) { Post(window, WM_MOUSEMOVE, 0, MakeLParam(x, y)); }
TPoint THeadlessDisplay::ClientOrigin(HWND window) {
  const Window* w = Find(window);
  // The origin is the top-left of the recorded client bounds, or (0, 0) for an unknown window.
  return w ? TPoint{w->bounds.Left, w->bounds.Top} : TPoint{0, 0};
}

void THeadlessDisplay::RightClick(HWND window, int x, int y) {
  MouseMove(window, x, y);
  Post(window, WM_RBUTTONDOWN, 0, MakeLParam(x, y));
  Post(window, WM_RBUTTONUP, 0, MakeLParam(x, y));
}

void THeadlessDisplay::MouseDown(HWND window, int x, int y) { Post(window, WM_LBUTTONDOWN, 0, MakeLParam(x, y)); }
void THeadlessDisplay::MouseUp(HWND window, int x, int y) { Post(window, WM_LBUTTONUP, 0, MakeLParam(x, y)); }

void THeadlessDisplay::KeyPress(HWND window, uint32_t vk, uint32_t modifiers) {
  // The modifiers ride in the second part of MakeLParam, with the first part 0, on both the down
  // and the up message.
  Post(window, WM_KEYDOWN, vk, MakeLParam(0, static_cast<int>(modifiers)));
  Post(window, WM_KEYUP, vk, MakeLParam(0, static_cast<int>(modifiers)));
}

void THeadlessDisplay::TypeText(HWND window, const std::string& text) {
  // Each byte is its own WM_CHAR, widened as unsigned so bytes above 127 are not negative. A
  // multibyte UTF-8 character therefore arrives as several messages.
  for (char c : text) Post(window, WM_CHAR, static_cast<unsigned char>(c), 0);
}

uint32_t THeadlessDisplay::Pixel(HWND window, int x, int y) const {
  const Window* w = Find(window);
  // An unknown window gives 0; coordinates are handed to PixelRGB as they are.
  return w ? w->pixels.PixelRGB(x, y) : 0;
}

const TBitmap* THeadlessDisplay::WindowBitmap(HWND window) const {
  const Window* w = Find(window);
  return w ? &w->pixels : nullptr;
}

int THeadlessDisplay::PresentCount(HWND window) const {
  const Window* w = Find(window);
  return w ? w->presents : 0;
}

TRect THeadlessDisplay::LastPresentRect(HWND window) const {
  const Window* w = Find(window);
  return w ? w->last_present : TRect{};
}

void THeadlessDisplay::SetAccessibleSource(HWND window, TAccessibleSource* source) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.accessible = source;
}

void THeadlessDisplay::AccessibleEvent(HWND window, TAccessibleEvent event, int element) {
  // The handle is not checked against the known windows, so events for any handle are recorded
  // while recording is on.
  if (RecordAccessibleEvents) AccessibleEvents.push_back({window, event, element});
}

TAccessibleSource* THeadlessDisplay::AccessibleSource(HWND window) const {
  const Window* w = Find(window);
  return w ? w->accessible : nullptr;
}

}  // namespace fw
