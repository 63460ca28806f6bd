// Message boxes: a real modal form sized to its text, with an icon and
// centred buttons; it runs ShowModal's nested loop, so posted messages keep
// flowing while it is up.
#include "framework/controls/MessageBox.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/FormHost.h"
#include "framework/controls/BitBtn.h"
#include "framework/controls/Form.h"
#include "framework/controls/Image.h"
#include "framework/controls/Label.h"
#include "framework/controls/Screen.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Canvas.h"

namespace fw {

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// The box's icon, drawn here: a red stop circle with a white X for errors,
// a blue circle with "?" or "i", a yellow triangle with "!".
std::unique_ptr<TBitmap> MakeIcon(unsigned kind) {
  auto bitmap = std::make_unique<TBitmap>(kIconSize, kIconSize);
  TCanvas& c = bitmap->Canvas();
  c.Brush().Color = clBtnFace;
  c.FillRect(Rect(0, 0, kIconSize, kIconSize));
  const double mid = (kIconSize - 1) / 2.0;
  auto disc = [&](TColor fill) {
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) {
        double d = std::hypot(x - mid, y - mid);
        if (d <= 15.0) c.SetPixel(x, y, d > 14.0 ? clBlack : fill);
      }
  };
  auto symbol = [&](const char* text, TColor color) {
    TFont font;
    font.SetName("DejaVu Sans");
    font.SetHeight(20);
    font.SetStyle(fsBold);
    font.SetColor(color);
    UseFont(c, font);
    c.Brush().Style = TBrushStyle::bsClear;
    TRect r = Rect(0, 0, kIconSize, kIconSize);
    c.DrawText(text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  };
  switch (kind) {
    case MB_ICONSTOP:
      disc(clRed);
      // The white X: two strokes three pixels wide.
      for (int i = 9; i <= 22; ++i)
        for (int w = -1; w <= 1; ++w) {
          c.SetPixel(i + w, i, clWhite);
          c.SetPixel(kIconSize - 1 - i + w, i, clWhite);
        }
      break;
    case MB_ICONQUESTION:
      disc(clBlue);
      symbol("?", clWhite);
      break;
    case MB_ICONWARNING:
      for (int y = 2; y < 30; ++y) {
        int half = (y - 2) / 2 + 1;
        for (int x = 16 - half; x < 16 + half; ++x)
          c.SetPixel(x, y, (x == 16 - half || x == 15 + half || y == 29) ? clBlack : clYellow);
      }
      symbol("!", clBlack);
      break;
    default:
      disc(clBlue);
      symbol("i", clWhite);
      break;
  }
  return bitmap;
}

// The width the title bar needs to show the whole caption: its text in a
// bold face, with room for the window's icon and close button.
int TitleWidth(const std::string& caption, const TFont& font) {
  constexpr int kIconAndButtons = 96;
  TFont bold;
  bold.Assign(&font);
  bold.SetStyle(fsBold);
  TCanvas& canvas = Screen().MeasureBitmap().Canvas();
  UseFont(canvas, bold);
  canvas.SetScale(Screen().DisplayScale());
  return canvas.TextWidth(caption) + kIconAndButtons;
}

struct ButtonSpec {
  const char* caption;
  int result;
};

std::vector<ButtonSpec> ButtonsFor(unsigned flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"&Yes", IDYES}, {"&No", IDNO}};
    default: return {{"OK", IDOK}};
  }
}

}  // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  InitFormHost();
  TForm box(nullptr);
  box.SetName("MessageBox");
  box.SetCaption(caption);
  box.SetBorderStyle(TFormBorderStyle::bsDialog);
  box.SetBorderIcons(biSystemMenu);
  box.SetPosition(TPosition::poScreenCenter);

  unsigned icon_kind = flags & 0xF0;
  int icon_width = icon_kind ? kIconSize + kMargin : 0;

  auto* label = Create<TLabel>(&box);
  label->SetName("Message");
  label->SetShowAccelChar(false);
  label->SetAutoSize(false);
  label->SetParent(&box);
  label->SetCaption(text);

  // Sized to the text: one line when it fits, else wrapped at two thirds of
  // the screen width.
  TCanvas& canvas = Screen().MeasureBitmap().Canvas();
  UseFont(canvas, label->Font());
  canvas.SetScale(Screen().DisplayScale());
  int limit = std::max(100, Screen().Width() * 2 / 3);
  TRect r = Rect(0, 0, 0, 0);
  canvas.DrawText(text.empty() ? " " : text, r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  if (r.Width() > limit) {
    r = Rect(0, 0, limit, 0);
    canvas.DrawText(text, r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
    label->SetWordWrap(true);
  }
  int text_width = r.Width(), text_height = r.Height();

  std::vector<ButtonSpec> specs = ButtonsFor(flags);
  int buttons_width = static_cast<int>(specs.size()) * kButtonWidth + (static_cast<int>(specs.size()) - 1) * kButtonGap;
  int content_height = std::max(text_height, icon_kind ? kIconSize : 0);
  int client_width = std::max({kMargin * 2 + icon_width + text_width, kMargin * 2 + buttons_width,
                               TitleWidth(caption, label->Font())});
  int client_height = kMargin + content_height + kMargin + kButtonHeight + kMargin;
  box.SetBounds(0, 0, client_width, client_height);

  int text_top = kMargin + (content_height - text_height) / 2;
  label->SetBounds(kMargin + icon_width, text_top, text_width + 1, text_height);
  if (icon_kind) {
    auto* image = Create<TImage>(&box);
    image->SetName("Icon");
    image->SetParent(&box);
    image->SetBounds(kMargin, kMargin, kIconSize, kIconSize);
    image->Picture().SetGraphic(MakeIcon(icon_kind));
  }

  int x = (client_width - buttons_width) / 2;
  int y = kMargin + content_height + kMargin;
  TButton* first = nullptr;
  for (const ButtonSpec& spec : specs) {
    auto* button = Create<TButton>(&box);
    button->SetParent(&box);
    button->SetCaption(spec.caption);
    button->SetBounds(x, y, kButtonWidth, kButtonHeight);
    button->SetModalResult(spec.result);
    if (!first) {
      first = button;
      button->SetDefault(true);
    }
    // Escape is Cancel where there is one, and OK when it is the only button.
    if (spec.result == IDCANCEL || specs.size() == 1) button->SetCancel(true);
    x += kButtonWidth + kButtonGap;
  }
  box.SetActiveControl(first);
  return box.ShowModal();
}

void ShowMessage(const std::string& text) {
  TFormHost& app = InitFormHost();
  MessageBox(text, app.Title(), MB_OK);
}

}  // namespace fw
