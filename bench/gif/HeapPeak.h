#pragma once
// Peak of live heap bytes in this program, for comparing what two decoders
// hold at their highest point.
//
// Method: this program replaces malloc, calloc, realloc, free and the aligned
// variants with thin wrappers over the C library's own allocator, so every
// heap block is counted whether it comes from C (giflib) or C++ (operator new
// ends in malloc). A block counts with the allocator's usable size, which is
// what it really takes. Stack memory is not counted. Under AddressSanitizer
// the sanitizer owns malloc, nothing is counted and Available() is false.
#include <cstddef>

class HeapPeak {
 public:
  // Starts a measurement: the peak restarts from the bytes live now.
  HeapPeak();
  static bool Available();
  // The highest number of live bytes above the start seen so far.
  size_t Bytes() const;

 private:
  long long start_;
};
