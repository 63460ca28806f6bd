/*
 * Each test gets a fresh application whose backend is a headless display, plus one 320×240 form
 * that is created but not yet shown. Tests build controls, call ShowForm, then send clicks, keys
 * and text through the display. Each input helper calls Pump afterwards, so queued messages are
 * handled before the test asserts. The pixel helpers read the form window's pixels back from the
 * display, in window coordinates. display_ stays a raw pointer after the Application takes
 * ownership, and it is only valid until TearDown calls DoneApplication.
 */
#pragma once
// A headless application with one shown form, and pixel helpers.
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/Application.h"
#include "framework/controls/Form.h"
#include "framework/platform/headless/HeadlessDisplay.h"

namespace fw::test {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    auto display = std::make_unique<THeadlessDisplay>();
    // The raw pointer must be taken before the move, because the unique_ptr is empty afterwards.
    display_ = display.get();
    Application->SetBackend(std::move(display));
    form_ = Create<TForm>(Application);
    form_->SetBounds(0, 0, 320, 240);
    form_->Font().SetName("DejaVu Sans");
  }
  void TearDown() override { DoneApplication(); }

  void ShowForm() {
    form_->Show();
    Pump();
  }
  void Pump() { Application->ProcessMessages(); }
  HWND Window() { return form_->Handle(); }
  uint32_t Background() const { return ColorToPixel(clBtnFace); }
  uint32_t Pixel(int x, int y) { return display_->Pixel(Window(), x, y); }
  // Pixels inside r (window coordinates) that differ from colour.
  int CountOther(const TRect& r, uint32_t colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Pixel(x, y) != colour) ++n;
    return n;
  }
  // The columns / rows that hold ink (not colour) inside r.
  TRect InkBounds(const TRect& r, uint32_t colour) {
    // The rectangle starts inside out (Left = r.Right, Right = r.Left), so the first ink pixel
    // pulls every edge in. If no pixel differs, the result keeps Right <= Left, which callers can
    // test as empty. A single ink pixel at (12, 20) gives (12, 20, 13, 21).
    TRect ink{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Pixel(x, y) != colour) {
          ink.Left = std::min(ink.Left, x);
          ink.Top = std::min(ink.Top, y);
          ink.Right = std::max(ink.Right, x + 1);
          ink.Bottom = std::max(ink.Bottom, y + 1);
        }
    return ink;
  }
  void Click(TControl* c, int dx = -1, int dy = -1) {
    TPoint o = c->FormOrigin();
    // A negative dx or dy means the control's centre on that axis. A 75×25 button is clicked at
    // (37, 12) from its form origin.
    display_->Click(Window(), o.X + (dx < 0 ? c->Width() / 2 : dx), o.Y + (dy < 0 ? c->Height() / 2 : dy));
    Pump();
  }
  void Key(uint32_t vk, uint32_t modifiers = 0) {
    display_->KeyPress(Window(), vk, modifiers);
    Pump();
  }
  void Type(const std::string& text) {
    display_->TypeText(Window(), text);
    Pump();
  }

  THeadlessDisplay* display_ = nullptr;
  TForm* form_ = nullptr;
};

}  // namespace fw::test
