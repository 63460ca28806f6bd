#include "image/TolerateCorruptGif.h"

namespace img {

bool TolerateCorruptGif = true;

}  // namespace img
