/*
 * Implements a multi-line edit box that keeps all of its content in the base control's single text
 * string and rebuilds the line list from it whenever it is needed. Key presses and typed
 * characters edit that string through Insert and the backspace branch, moving caret_ as a byte
 * index into it. Arrow keys up and down, and presses on the scroll bar, change only top_line_.
 * Paint shifts the drawn text up by top_line_ line heights inside the clipped text area.
 */
#include "framework/controls/Memo.h"

#include "framework/controls/AccessibleTree.h"
#include <algorithm>

#include "framework/controls/Paint3D.h"

namespace fw {

namespace {
// Width kept free for the vertical bar at the client's right edge, and the largest size of each
// arrow box.
constexpr int kScrollBarWidth = 16;

// Draws four rows, 1, 3, 5 and 7 pixels wide, around the box centre; up puts the 1-pixel row on
// top and down puts it at the bottom. For a 16-pixel box at Left 0, cx is 8, so the widest row
// spans 5 to 11.
void DrawArrow(TCanvas& canvas, const TRect& box, bool up, bool enabled) {
  int cx = box.Left + box.Width() / 2, cy = box.Top + box.Height() / 2;
  TColor color = enabled ? clBtnText : clGrayText;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    FillSolid(canvas, Rect(cx - i, y, cx + i + 1, y + 1), color);
  }
}
}  // namespace

TMemo::TMemo(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetWantKeys(wkArrows | wkChars | wkReturn);
}

// Treats CR LF as one break and a lone CR or LF as a break each, so "a\r\nb\n" gives "a" and "b".
// Empty text gives no lines at all, while "\n" gives one empty line, because the trailing empty
// entry is dropped below.
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  const std::string& text = Text();
  if (text.empty()) return lines;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // Skips the LF of a CR LF pair so the pair does not count as two breaks.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  lines.push_back(current);
  // A text that ends with a line break has no empty last line.
  char last = text.back();
  if ((last == '\n' || last == '\r') && !lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Joins with CR LF and puts none after the last line, so ["a", ""] becomes "a\r\n", which Lines
// reads back as just ["a"].
void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  SetText(text);
}

// Repaints only on a real change.
void TMemo::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  Invalidate();
}

void TMemo::SetScrollBars(TScrollStyle value) {
  if (value == scroll_bars_) return;
  scroll_bars_ = value;
  Invalidate();
}

// Any new text moves the caret to the end and scrolls back to the first line before OnChange runs.
void TMemo::TextChanged() {
  caret_ = static_cast<int>(Text().size());
  top_line_ = 0;
  Invalidate();
  if (OnChange) OnChange(this);
}

// The first 2 pixels are the sunken double frame drawn in Paint and the final 1 is padding. For a
// 185 x 89 client with a vertical bar, this gives 3..166 across and 3..86 down.
TRect TMemo::TextArea() const {
  TRect r = Inflate(ClientRect(), -2, -2);
  if (scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth)
    r.Right = std::max(r.Left, r.Right - kScrollBarWidth);
  return Inflate(r, -1, -1);
}

// A max_length_ of 0 or below means no limit. Otherwise the text is cut to the room left: with a
// limit of 10 and 8 bytes present, "abcd" inserts "ab". With no room, nothing changes.
void TMemo::Insert(const std::string& text) {
  if (read_only_) return;
  std::string current = Text();
  std::string insert = text;
  if (max_length_ > 0) {
    int room = max_length_ - static_cast<int>(current.size());
    if (room < static_cast<int>(insert.size())) insert.resize(static_cast<size_t>(std::max(0, room)));
  }
  if (insert.empty()) return;
  int at = std::clamp(caret_, 0, static_cast<int>(current.size()));
  current.insert(static_cast<size_t>(at), insert);
  SetText(current);
  // Set after SetText, so this value is the one left however the text change is handled.
  caret_ = at + static_cast<int>(insert.size());
}

// Left and Right move by one byte, Home and End go to the ends of the whole text, and Up and Down
// scroll without moving the caret. Keys not listed return before the repaint.
void TMemo::KeyDown(uint32_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  int len = static_cast<int>(Text().size());
  switch (key) {
    case VK_LEFT:
      caret_ = std::max(0, caret_ - 1);
      break;
    case VK_RIGHT:
      caret_ = std::min(len, caret_ + 1);
      break;
    case VK_UP:
      top_line_ = std::max(0, top_line_ - 1);
      break;
    case VK_DOWN:
      // Scrolling stops at the last line's index; with no lines top_line_ stays 0.
      top_line_ = std::min(std::max(0, static_cast<int>(Lines().size()) - 1), top_line_ + 1);
      break;
    case VK_HOME:
      caret_ = 0;
      break;
    case VK_END:
      caret_ = len;
      break;
    case VK_RETURN:
      Insert("\r\n");
      break;
    case VK_BACK:
      if (read_only_ || caret_ <= 0) break;
      {
        std::string text = Text();
        int from = caret_ - 1;
        // Removes a CR LF pair as one: with "a\r\n" and caret 3, from goes to 1, two bytes are
        // erased and the caret lands on 1.
        if (from > 0 && text[static_cast<size_t>(from)] == '\n' && text[static_cast<size_t>(from - 1)] == '\r') --from;
        text.erase(static_cast<size_t>(from), static_cast<size_t>(caret_ - from));
        SetText(text);
        caret_ = from;
      }
      break;
    default:
      return;
  }
  Invalidate();
}

void TMemo::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  unsigned char c = static_cast<unsigned char>(key);
  // Control characters and DEL are dropped here; Return reaches the text through KeyDown instead.
  // Bytes of 128 and above pass through.
  if (c < ' ' || c == 127) return;
  Insert(std::string(1, key));
}

void TMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TWinControl::MouseDown(button, shift, x, y);
  TRect area = TextArea();
  // Only presses right of the text area's padding act; the halves are of the whole control's
  // height, not of the bar.
  if (x < area.Right + 1 || Height() <= 0) return;
  // A press on the scroll bar: upper half scrolls up, lower half down.
  int lines = static_cast<int>(Lines().size());
  if (y < Height() / 2) top_line_ = std::max(0, top_line_ - 1);
  else top_line_ = std::min(std::max(0, lines - 1), top_line_ + 1);
  Invalidate();
}

void TMemo::DoEnter() { TWinControl::DoEnter(); }
void TMemo::DoExit() { TWinControl::DoExit(); }

void TMemo::PaintScrollBar(TCanvas& canvas, const TRect& bar, int lines, int visible) {
  if (bar.IsEmpty()) return;
  FillSolid(canvas, bar, cl3DLight);
  // Each arrow box is at most kScrollBarWidth tall and never more than half the bar.
  int box = std::min(kScrollBarWidth, bar.Height() / 2);
  bool scrollable = lines > visible;
  for (bool up : {true, false}) {
    TRect b = up ? Rect(bar.Left, bar.Top, bar.Right, bar.Top + box) : Rect(bar.Left, bar.Bottom - box, bar.Right, bar.Bottom);
    TRect face = b;
    FillSolid(canvas, face, clBtnFace);
    Frame3D(canvas, face, clBtnFace, cl3DDkShadow);
    // Frame3D shrinks face each call, so these two frames nest into a raised button edge.
    Frame3D(canvas, face, clBtnHighlight, clBtnShadow);
    DrawArrow(canvas, b, up, scrollable && Enabled());
  }
  int track = bar.Height() - 2 * box;
  // No thumb when every line fits or when the track is under 8 pixels.
  if (!scrollable || track < 8 || lines <= 0) return;
  // The thumb scales with the visible share of the lines and is at least 8 pixels. With track 57,
  // 20 lines and 6 visible, it is 17; range is 14, and a top_line_ of 7 puts it 40 * 7 / 14 = 20
  // pixels down.
  int thumb = std::max(8, track * visible / lines);
  int range = std::max(1, lines - visible);
  int pos = (track - thumb) * std::min(top_line_, range) / range;
  TRect t = Rect(bar.Left, bar.Top + box + pos, bar.Right, bar.Top + box + pos + thumb);
  FillSolid(canvas, t, clBtnFace);
  Frame3D(canvas, t, clBtnFace, cl3DDkShadow);
  Frame3D(canvas, t, clBtnHighlight, clBtnShadow);
}

void TMemo::Paint(TCanvas& canvas) {
  TRect r = ClientRect();
  if (r.IsEmpty()) return;
  Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
  Frame3D(canvas, r, cl3DDkShadow, cl3DLight);
  FillSolid(canvas, r, Enabled() ? Color() : clBtnFace);
  TRect area = TextArea();
  // The height of "0" is the line height, at least 1 so the divisions below never divide by zero.
  int line = std::max(1, canvas.TextHeight("0"));
  int lines = static_cast<int>(Lines().size());
  if (scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth) {
    TRect bar = Rect(std::max(r.Left, r.Right - kScrollBarWidth), r.Top, r.Right, r.Bottom);
    PaintScrollBar(canvas, bar, lines, std::max(1, area.Height() / line));
  }
  if (area.IsEmpty()) return;
  canvas.IntersectClipRect(area);
  TRect text = area;
  // Scrolls by moving the text rectangle up; the clip set above hides the lines pushed out.
  text.Top -= top_line_ * line;
  // Grows the rectangle to hold one line more than the text has, so DrawText has room for the
  // lines below the area.
  text.Bottom = std::max(text.Bottom, text.Top + (lines + 1) * line);
  canvas.Brush().Style = TBrushStyle::bsClear;
  canvas.Font().SetColor(Enabled() ? Font().Color() : clGrayText);
  unsigned flags = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS | (word_wrap_ ? DT_WORDBREAK : 0u);
  canvas.DrawText(Text(), text, flags);
}

void TMemo::DescribeAccessible(TAccessibleBuilder& out) {
  TAccessibleElement memo;
  memo.role = TAccessibleRole::Text;
  memo.value = Text();
  // Adds the read-only flag to the common state built for any control.
  memo.state = out.CommonState(*this) | (read_only_ ? asReadOnly : 0);
  out.Add(*this, std::move(memo));
}

}  // namespace fw
