# The figures of interleaved rounds for the benchmarks' shell harnesses
# (RoundStats.h is the same for the C++ ones). A list is numbers separated
# by spaces, as the harnesses gather them.

# Sorts LIST into a[1..n], smallest first; returns n.
function sort(list, a,    n, i, j, t) {
  n = split(list, a, " ")
  for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  return n
}

# The Q-quantile of LIST (0: the least, 0.5: the median, 1: the greatest),
# between neighbours by linear interpolation; 0 for an empty list.
function quantile(list, q,    a, n, at, low) {
  n = sort(list, a)
  if (n == 0) return 0
  at = q * (n - 1); low = int(at)
  return low + 1 < n ? a[low + 1] + (a[low + 2] - a[low + 1]) * (at - low) : a[n]
}

# +- half the interquartile range of LIST, as a percentage of its median M.
function spread(list, m) { return m ? 50 * (quantile(list, 0.75) - quantile(list, 0.25)) / m : 0 }

# +- half the distribution-free 95 % interval of the median of LIST (the
# order statistics k and n + 1 - k, k the largest with (n - 1.96 sqrt(n)) / 2
# at least k; the whole range below 6 rounds), as a percentage of M: how
# far the median may be off. It narrows as rounds are added, which the
# scatter of the rounds (spread) does not.
function median_interval(list, m,    a, n, k) {
  n = sort(list, a)
  if (n == 0 || !m) return 0
  k = int((n - 1.96 * sqrt(n)) / 2)
  if (k < 1) k = 1
  return 50 * (a[n + 1 - k] - a[k]) / m
}
