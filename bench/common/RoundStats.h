#pragma once
// The figures every benchmark reports the same way: ours against a peer
// measured in interleaved rounds (ours, peer, peer, ours, ...), one ratio
// per round (a busy moment slows both halves of a round alike), and their
// median with the spread over the rounds. The summary line, starting
// "RESULT", is what scripts/bench gathers into its one table.
#include <algorithm>
#include <cmath>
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
  // Half the interquartile range, as a percentage of the median: the
  // scatter of the rounds, which more rounds do not narrow.
  double SpreadPercent() const {
    double m = Median();
    return m > 0 ? 50 * (Quantile(PerRound, 0.75) - Quantile(PerRound, 0.25)) / m : 0;
  }
  // Half the distribution-free 95 % interval of the median (the order
  // statistics k and n + 1 - k, k the largest with (n - 1.96 sqrt(n)) / 2 at
  // least k; the whole range below 6 rounds), as a percentage of the
  // median: how far the median may be off. It narrows as rounds are added.
  // RoundStats.awk's median_interval is the same.
  double MedianIntervalPercent() const {
    double m = Median();
    const size_t n = PerRound.size();
    if (n == 0 || m <= 0) return 0;
    std::vector<double> sorted = PerRound;
    std::sort(sorted.begin(), sorted.end());
    double k = std::floor((static_cast<double>(n) - 1.96 * std::sqrt(static_cast<double>(n))) / 2);
    size_t low = k < 1 ? 0 : static_cast<size_t>(k) - 1;
    return 50 * (sorted[n - 1 - low] - sorted[low]) / m;
  }
};

// One row of the table: "RESULT|benchmark|ours|peer|median|min|max|±%|rounds|goal|check|median±%"
// (± the scatter of the rounds, median± the 95 % interval of the median).
// goal is ">=X" (a speed ratio, higher is better) or "<=X" (a time or memory
// ratio, lower is better); check is "identical", "DIFFERENT" or "-".
inline void PrintResult(const std::string& benchmark, const std::string& ours,
                        const std::string& peer, const TRatios& r, const std::string& goal,
                        const std::string& check) {
  std::printf("RESULT|%s|%s|%s|%.3f|%.3f|%.3f|%.1f|%zu|%s|%s|%.1f\n", benchmark.c_str(), ours.c_str(),
              peer.c_str(), r.Median(), r.Min(), r.Max(), r.SpreadPercent(), r.PerRound.size(),
              goal.c_str(), check.c_str(), r.MedianIntervalPercent());
  std::fflush(stdout);
}

}  // namespace bench
