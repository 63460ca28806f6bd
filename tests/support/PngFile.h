#pragma once
// PNG files of bitmaps and of what the headless display shows, for tests
// (screenshots, the pictures of the documentation). Only tests write PNG: the
// program does not link libpng.
#include <string>

#include "framework/core/Messages.h"

namespace fw {

class TBitmap;
class THeadlessDisplay;

namespace test {

// Writes the pixels as an 8-bit RGB PNG file; EInvalidGraphicOperation for an
// empty bitmap or when the encoder fails.
void SaveToPngFile(const TBitmap& bitmap, const std::string& file_name);
// The pixels the window last presented on the headless display; nothing
// when the display has no such window.
void SaveWindowPng(const THeadlessDisplay& display, HWND window, const std::string& file_name);

}  // namespace test
}  // namespace fw
