// Texts made from result codes.
#include <gtest/gtest.h>

#include "telnet/core/ResultText.h"

using namespace tn;

TEST(ResultText, CodesAndWordings) {
  struct Case {
    int code;
    const char* text;
  };
  // Codes without a wording, such as 10005 between known ones, 118 or -1, still give the bracketed
  // code followed by "(no description available)".
  const Case cases[] = {
      {10004, "[10004] Interrupted system call"},
      {10057, "[10057] Socket is not connected"},
      {10061, "[10061] Connection refused"},
      {10066, "[10066] Directory not empt"},
      {10093, "[10093] Winsock not loaded yet (WSANOTINITIALISED)"},
      {11004, "[11004] Valid name, no data record (check DNS setup)"},
      {10005, "[10005] (no description available)"},
      {118, "[118] (no description available)"},
      {-1, "[-1] (no description available)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultText(c.code), c.text);
  // ResultDescription gives "OK" for 0, and for 11001 the same bracketed form ResultText makes.
  EXPECT_EQ(ResultDescription(0), "OK");
  EXPECT_EQ(ResultDescription(11001), "[11001] Host not found");
}
