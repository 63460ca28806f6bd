#pragma once
// The figures every benchmark reports the same way: ours against a peer
// measured in interleaved rounds (ours, peer, peer, ours, ...), one ratio
// per round (a busy moment slows both halves of a round alike), and their
// median with the spread over the rounds. The summary line, starting
// "RESULT", is what scripts/bench gathers into its one table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  double at = q * static_cast<double>(values.size() - 1);
  size_t low = static_cast<size_t>(at);
  size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

inline double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

// Whether a round starts with ours: ours, peer | peer, ours | ours, peer ...
inline bool OursFirst(int round) { return round % 2 == 0; }

struct TRatios {
  std::vector<double> PerRound;

  double Median() const { return bench::Median(PerRound); }
  double Min() const { return PerRound.empty() ? 0 : *std::min_element(PerRound.begin(), PerRound.end()); }
  double Max() const { return PerRound.empty() ? 0 : *std::max_element(PerRound.begin(), PerRound.end()); }
  // Half the interquartile range, as a percentage of the median.
  double SpreadPercent() const {
    double m = Median();
    return m > 0 ? 50 * (Quantile(PerRound, 0.75) - Quantile(PerRound, 0.25)) / m : 0;
  }
};

// One row of the table: "RESULT|benchmark|ours|peer|median|min|max|±%|rounds|goal|check".
// goal is ">=X" (a speed ratio, higher is better) or "<=X" (a time or memory
// ratio, lower is better); check is "identical", "DIFFERENT" or "-".
inline void PrintResult(const std::string& benchmark, const std::string& ours,
                        const std::string& peer, const TRatios& r, const std::string& goal,
                        const std::string& check) {
  std::printf("RESULT|%s|%s|%s|%.3f|%.3f|%.3f|%.1f|%zu|%s|%s\n", benchmark.c_str(), ours.c_str(),
              peer.c_str(), r.Median(), r.Min(), r.Max(), r.SpreadPercent(), r.PerRound.size(),
              goal.c_str(), check.c_str());
  std::fflush(stdout);
}

}  // namespace bench
