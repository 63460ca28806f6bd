/*
 * Draws a caption and, with AutoSize, sizes itself to it. Setters that change the text's extent
 * (AutoSize, WordWrap, ShowAccelChar), caption and font changes, and Loaded all call AdjustBounds.
 * AdjustBounds does nothing while loading. Alignment, Layout and Transparent only repaint. Paint
 * measures the text again for vertical layout. DialogChar gives FocusControl focus when the key
 * matches the caption's accelerator.
 */
#include "framework/controls/Label.h"

#include "framework/controls/AccessibleTree.h"
#include <cctype>

#include "framework/controls/WinControl.h"

namespace fw {

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TLabel::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  AdjustBounds();
}

void TLabel::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
  if (value == show_accel_char_) return;
  show_accel_char_ = value;
  AdjustBounds();
  Invalidate();
}

unsigned TLabel::DrawTextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  if (word_wrap_) flags |= DT_WORDBREAK;
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  switch (alignment_) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
  }
  return flags;
}

void TLabel::AdjustBounds() {
  if (!auto_size_ || IsLoading()) return;
  TCanvas& canvas = MeasureCanvas();
  // Width 0 lets the measured width follow the text. With WordWrap, the current width is kept and
  // only the height is measured.
  TRect r = Rect(0, 0, word_wrap_ ? Width() : 0, 0);
  // An empty caption still has the height of a line.
  const std::string& caption = Caption();
  // A lone "&" with accelerators shown draws nothing, so it is measured as a space.
  bool blank = caption.empty() || (show_accel_char_ && caption == "&");
  canvas.DrawText(blank ? std::string_view(" ") : std::string_view(caption), r, DrawTextFlags() | DT_CALCRECT);
  int width = word_wrap_ ? Width() : r.Width();
  int left = Left();
  // A right-aligned label keeps its right edge where it was.
  if (!word_wrap_ && alignment_ == taRightJustify) left = Left() + Width() - width;
  SetBounds(left, Top(), width, r.Height());
}

void TLabel::Paint(TCanvas& canvas) {
  TRect client = ClientRect();
  if (client.IsEmpty()) return;
  if (!transparent_) {
    canvas.Brush().Color = Color();
    canvas.Brush().Style = TBrushStyle::bsSolid;
    canvas.FillRect(client);
  }
  canvas.Brush().Style = TBrushStyle::bsClear;
  unsigned flags = DrawTextFlags();
  TRect r = client;
  if (layout_ != TTextLayout::tlTop) {
    TRect calc = client;
    canvas.DrawText(Caption(), calc, flags | DT_CALCRECT);
    // Client height 20 and text height 14 leave 6: centred moves the top down 3, bottom moves it
    // 6. Taller text gives a negative value.
    int free = client.Height() - calc.Height();
    r.Top += layout_ == TTextLayout::tlCenter ? free / 2 : free;
  }
  if (!Enabled()) {
    // Disabled text: embossed, a highlight copy under a shadow copy.
    TRect shifted = Offset(r, 1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    canvas.DrawText(Caption(), shifted, flags);
    canvas.Font().SetColor(clBtnShadow);
  }
  canvas.DrawText(Caption(), r, flags);
}

bool TLabel::DialogChar(char key) {
  if (!show_accel_char_ || !focus_control_) return false;
  // The key is upper-cased before comparing with the accelerator.
  if (AccelChar(Caption()) != std::toupper(static_cast<unsigned char>(key))) return false;
  if (!focus_control_->CanFocus()) return false;
  focus_control_->SetFocus();
  return true;
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TLabel::TextChanged() {
  TGraphicControl::TextChanged();
  AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::DescribeAccessible(TAccessibleBuilder& out) {
  TAccessibleElement text;
  text.role = TAccessibleRole::StaticText;
  // With accelerators shown, the & markers are stripped from the name and the accelerator is given
  // as the shortcut.
  text.name = show_accel_char_ ? StripAccelChars(Caption()) : Caption();
  if (show_accel_char_) text.shortcut = AccessibleShortcut(Caption());
  text.state = out.CommonState(*this);
  out.Add(*this, std::move(text));
}

}  // namespace fw
