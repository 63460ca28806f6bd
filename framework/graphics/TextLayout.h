#pragma once
// Line breaking of DrawText: "&" prefixes, hard breaks at CR LF / LF / CR,
// word breaks at blanks, tab stops and end ellipsis. Measures through a
// per-character advance so it needs no font of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct TTextLine {
  std::string Text;
  std::vector<bool> Underline;  // one flag per character of Text
  int Width = 0;
};

class TTextLayout {
 public:
  using TAdvance = std::function<int(uint8_t ch)>;
  // tab_width 0: tabs are ordinary (zero-width) characters.
  TTextLayout(TAdvance advance, int tab_width) : advance_(std::move(advance)), tab_width_(tab_width) {}

  // The lines of text for DrawText's format flags in a rectangle max_width wide.
  std::vector<TTextLine> Lines(std::string_view text, unsigned format, int max_width) const;
  // Width of one line from its start, tab stops included.
  int Width(std::string_view text) const;
  // The pen position after ch when it starts at x.
  int Next(int x, uint8_t ch) const;

 private:
  void StripPrefixes(std::string_view text, unsigned format, std::string& out,
                     std::vector<bool>& underline) const;
  void Wrap(TTextLine line, int max_width, std::vector<TTextLine>& out) const;
  void Ellipsis(TTextLine& line, int max_width) const;
  TTextLine Slice(const TTextLine& line, size_t begin, size_t end) const;

  TAdvance advance_;
  int tab_width_;
};

}  // namespace fw
