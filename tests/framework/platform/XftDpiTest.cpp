// The X11 backend's screen dpi: Xft.dpi read from the resource database's
// text as the desktop sets it.
#include <gtest/gtest.h>

#include "framework/platform/linux/X11Display.h"

namespace fw {
namespace {

TEST(XftDpiTest, ReadFromTheResourceText) {
  struct Case {
    const char* resources;
    int dpi;
  };
  for (Case c : {Case{"Xft.dpi:\t144\n", 144}, Case{"Xcursor.size:\t24\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
                 Case{"Xft.dpi:\t120.5", 121}, Case{"Xft.dpi:\t96\nXft.dpi:\t144\n", 144},
                 Case{"Xft.antialias:\t1\n", 0}, Case{"", 0}, Case{"Xft.dpi:\tlarge\n", 0}, Case{"Xft.dpi:\t-5\n", 0},
                 Case{"*Xft.dpi:\t144\n", 0}, Case{"Xft.dpix:\t144\n", 0}}) {
    EXPECT_EQ(XftDpiFromResources(c.resources), c.dpi) << c.resources;
  }
}

}  // namespace
}  // namespace fw
