/*
 * Counts live heap bytes by defining malloc, free and their relatives as wrappers over the C
 * library's own entry points, adding or subtracting each block's usable size and keeping the
 * highest total seen. A HeapPeak resets that high mark to the bytes live when it is made and
 * reports the rise above that start. Under AddressSanitizer the wrappers are not compiled, so the
 * counters stay at zero.
 */
#include "HeapPeak.h"

#include <malloc.h>

#include <cerrno>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define UW_HEAP_COUNTED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UW_HEAP_COUNTED 0
#endif
#endif
#ifndef UW_HEAP_COUNTED
#define UW_HEAP_COUNTED 1
#endif

namespace {

// One thread allocates here; plain counters keep the wrappers cheap so the
// speed figures measured in the same run are not disturbed.
long long live_bytes = 0;
long long peak_bytes = 0;

}  // namespace

#if UW_HEAP_COUNTED

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// A null block from a failed allocation changes nothing; the usable size can exceed the size asked
// for.
void* Counted(void* block) {
  if (block) {
    live_bytes += static_cast<long long>(malloc_usable_size(block));
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  }
  return block;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
  return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
  return Counted(__libc_calloc(count, size));
}

void free(void* block) noexcept {
  if (!block) return;
  // The size is read before the block goes back, since it cannot be asked afterwards.
  live_bytes -= static_cast<long long>(malloc_usable_size(block));
  __libc_free(block);
}

void* realloc(void* block, size_t size) noexcept {
  // Taken before the call, which may move or release the block; a failed realloc with nonzero size
  // leaves the old block live and the count unchanged.
  long long old_size = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
  void* moved = __libc_realloc(block, size);
  if (moved) {
    live_bytes -= old_size;
    return Counted(moved);
  }
  if (size == 0) live_bytes -= old_size;  // realloc(p, 0) freed the block
  return nullptr;
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
  // Rejects products that would wrap, such as count 2^63 with size 2; a zero size skips the test
  // and its division.
  if (size != 0 && count > static_cast<size_t>(-1) / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, count * size);
}

void* memalign(size_t alignment, size_t size) noexcept {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

void* valloc(size_t size) noexcept {
  return memalign(4096, size);
}

}  // extern "C"

#endif

// The peak counter is shared, so a new HeapPeak also restarts the peak seen by any earlier one.
HeapPeak::HeapPeak() : start_(live_bytes) {
  peak_bytes = live_bytes;
}

bool HeapPeak::Available() {
  return UW_HEAP_COUNTED != 0;
}

size_t HeapPeak::Bytes() const {
  // Gives 0 when live bytes never rose above the start.
  return peak_bytes > start_ ? static_cast<size_t>(peak_bytes - start_) : 0;
}
