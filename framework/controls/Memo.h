#pragma once
// A multi-line edit box: Lines / Text (lines joined with CR LF), ReadOnly,
// WordWrap, and a vertical scroll bar with ScrollBars ssVertical or ssBoth.
#include <string>
#include <vector>

#include "framework/controls/WinControl.h"

namespace fw {

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  std::string ClassName() const override { return "TMemo"; }

  // The text split at CR LF, LF or CR.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void Clear() { SetText(""); }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value);
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int value) { max_length_ = value; }
  // First visible line (of the laid-out text).
  int TopLine() const { return top_line_; }

  TNotifyEvent OnChange;

  void Paint(TCanvas& canvas) override;
  void DescribeAccessible(TAccessibleBuilder& out) override;
  void KeyDown(uint32_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;

 protected:
  void TextChanged() override;

 private:
  TRect TextArea() const;
  void Insert(const std::string& text);
  void PaintScrollBar(TCanvas& canvas, const TRect& bar, int lines, int visible);

  bool read_only_ = false;
  bool word_wrap_ = true;
  TScrollStyle scroll_bars_ = TScrollStyle::ssNone;
  int max_length_ = 0;
  int caret_ = 0;
  int top_line_ = 0;
};

}  // namespace fw
