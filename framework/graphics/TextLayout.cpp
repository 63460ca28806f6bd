/*
 * Turns DrawText text into measured lines in stages. StripPrefixes removes the "&" markers and
 * records one underline flag per remaining character. Lines then splits at CR LF, LF or CR unless
 * DT_SINGLELINE is set, Wrap breaks at blanks under DT_WORDBREAK, and Ellipsis shortens lines
 * under DT_END_ELLIPSIS. Every width comes from Width, which walks Next from x = 0, so a line's
 * width is measured again whenever its text changes.
 */
#include "framework/graphics/TextLayout.h"

#include "framework/graphics/Canvas.h"

namespace fw {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// With tab_width_ 8, x = 5 moves to 8 and x = 8 moves to 16: a tab that is already on a stop goes
// on to the next one. With tab_width_ 0 a tab is measured by advance_ like any other character.
int TTextLayout::Next(int x, uint8_t ch) const {
  if (ch == '\t' && tab_width_ > 0) return (x / tab_width_ + 1) * tab_width_;
  return x + advance_(ch);
}

// Tab stops depend on the pen position, so the widths of two pieces need not add up to the width
// of the two joined.
int TTextLayout::Width(std::string_view text) const {
  int x = 0;
  for (char c : text) x = Next(x, static_cast<uint8_t>(c));
  return x;
}

// out and underline always end with the same length; with DT_NOPREFIX the text is copied and
// nothing is underlined.
void TTextLayout::StripPrefixes(std::string_view text, unsigned format, std::string& out,
                                std::vector<bool>& underline) const {
  out.clear();
  underline.clear();
  if (format & DT_NOPREFIX) {
    out.assign(text);
    underline.assign(out.size(), false);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      underline.push_back(false);
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone "&" at the end shows nothing
    char next = text[++i];
    // "a&bc" gives "abc" with only "b" underlined. "&&" gives one "&" that is not underlined, and
    // a control character after "&" is never underlined.
    out.push_back(next);
    // "&&" is one "&"; "&x" underlines x unless prefixes are hidden.
    underline.push_back(next != '&' && !(format & DT_HIDEPREFIX) && static_cast<uint8_t>(next) >= 0x20);
  }
}

// Tab stops restart at the slice's start, so its width is measured anew rather than taken from the
// whole line.
TTextLine TTextLayout::Slice(const TTextLine& line, size_t begin, size_t end) const {
  TTextLine part;
  part.Text = line.Text.substr(begin, end - begin);
  part.Underline.assign(line.Underline.begin() + static_cast<std::ptrdiff_t>(begin),
                        line.Underline.begin() + static_cast<std::ptrdiff_t>(end));
  part.Width = Width(part.Text);
  return part;
}

// Greedy: each line takes its first word, with any blanks before it, then adds words while the
// text from start through the word fits. With every character 10 wide and max_width 50, "aa bb cc"
// gives "aa bb" (50) and then "cc". An empty line still yields one empty slice, so blank lines are
// kept.
void TTextLayout::Wrap(TTextLine line, int max_width, std::vector<TTextLine>& out) const {
  const std::string& s = line.Text;
  size_t n = s.size();
  size_t start = 0;
  do {
    // The first word of a line is taken whole, however wide: it is clipped
    // rather than split.
    size_t end = start;
    while (end < n && IsBlank(s[end])) ++end;
    while (end < n && !IsBlank(s[end])) ++end;
    // Stays n when the loop runs out of words, meaning the rest of the text went onto this line.
    size_t next_start = n;
    while (end < n) {
      size_t word = end;
      while (word < n && IsBlank(s[word])) ++word;
      if (word == n) {
        end = n;  // trailing blanks stay on the last line
        break;
      }
      size_t word_end = word;
      while (word_end < n && !IsBlank(s[word_end])) ++word_end;
      if (Width(std::string_view(s).substr(start, word_end - start)) > max_width) {
        next_start = word;  // the blanks at the break are dropped
        break;
      }
      end = word_end;
    }
    out.push_back(Slice(line, start, end));
    start = next_start;
  } while (start < n);
}

// Drops characters until the text plus "..." fits. With characters 10 wide and max_width 50,
// "abcdefgh" (80) becomes "ab...". The text may shrink to nothing, and "..." alone can still be
// wider than max_width.
void TTextLayout::Ellipsis(TTextLine& line, int max_width) const {
  if (line.Width <= max_width) return;
  int dots = Width("...");
  while (!line.Text.empty() && Width(line.Text) + dots > max_width) {
    line.Text.pop_back();
    line.Underline.pop_back();
  }
  line.Text += "...";
  line.Underline.insert(line.Underline.end(), 3, false);
  line.Width = Width(line.Text);
}

// Wrapping and the ellipsis both use the same max_width; the ellipsis is applied after wrapping,
// line by line.
std::vector<TTextLine> TTextLayout::Lines(std::string_view text, unsigned format, int max_width) const {
  std::string clean;
  std::vector<bool> underline;
  StripPrefixes(text, format, clean, underline);

  std::vector<TTextLine> hard;
  if (format & DT_SINGLELINE) {
    // In single-line mode CR and LF remain ordinary characters; the width is set in the loop
    // below.
    hard.push_back(TTextLine{clean, underline, 0});
  } else {
    TTextLine current;
    for (size_t i = 0; i < clean.size(); ++i) {
      char c = clean[i];
      if (c == '\r' || c == '\n') {
        hard.push_back(std::move(current));
        current = TTextLine{};
        // CR LF counts as one break, while CR CR gives an empty line between the two.
        if (c == '\r' && i + 1 < clean.size() && clean[i + 1] == '\n') ++i;
        continue;
      }
      current.Text.push_back(c);
      current.Underline.push_back(underline[i]);
    }
    // The last piece is pushed even when empty, so "" gives one line and "a\n" gives "a" followed
    // by an empty line.
    hard.push_back(std::move(current));
  }

  std::vector<TTextLine> lines;
  // DT_SINGLELINE wins over DT_WORDBREAK.
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  for (TTextLine& line : hard) {
    if (wrap) {
      Wrap(std::move(line), max_width, lines);
    } else {
      line.Width = Width(line.Text);
      lines.push_back(std::move(line));
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (TTextLine& line : lines) Ellipsis(line, max_width);
  return lines;
}

}  // namespace fw
