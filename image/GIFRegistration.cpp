// The GIF picture class made known to the framework: graphic class, file
// format and clipboard format.
#include "image/GIFImage.h"

namespace img {

namespace {

unsigned& ClipboardFormatNumber() {
  static unsigned number = 0;
  return number;
}

}  // namespace

unsigned GIFClipboardFormat() {
  return ClipboardFormatNumber();
}

void RegisterGIFImage() {
  ClipboardFormatNumber() = fw::RegisterClipboardFormat("GIF Image");
  fw::RegisterGraphicClass("TGIFImage", [] { return std::make_unique<TGIFImage>(); });
  fw::RegisterFileFormat("gif", "CompuServe GIF Image", "TGIFImage");
}

void UnregisterGIFImage() {
  fw::UnregisterGraphicClass("TGIFImage");
}

}  // namespace img
