#pragma once
// Process-wide switch: when true, damaged GIF data marks the picture or frame
// corrupted and keeps what could be decoded instead of raising an error.

namespace img {

extern bool TolerateCorruptGif;

}  // namespace img
