#pragma once
// Inside the platform layer only: the event sources registered with a
// platform's wait (see EventWait.h), in the order they registered. Sources
// register when they are first needed (on any thread) and leave when they
// go away; the wait serves a copy.
#include <algorithm>
#include <mutex>
#include <vector>

namespace fw::platform {

template <class Source>
class TSourceList {
 public:
  void Add(Source* source) {
    std::lock_guard<std::mutex> hold(lock_);
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
  }
  void Remove(Source* source) {
    std::lock_guard<std::mutex> hold(lock_);
    std::erase(sources_, source);
  }
  // A copy: a source may register or leave while the wait serves it.
  std::vector<Source*> All() const {
    std::lock_guard<std::mutex> hold(lock_);
    return sources_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Source*> sources_;
};

// The one list of the sources of a kind that the platform's wait serves.
template <class Source>
TSourceList<Source>& Registered() {
  static TSourceList<Source> sources;
  return sources;
}

// The time-out that ends first; -1 is no limit.
inline int SoonerTimeout(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace fw::platform
