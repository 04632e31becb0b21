// Small helpers the benchmark scripts share.

/** Median of the values; NaN when there are none. */
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  if (!sorted.length) return NaN;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export const pad = (n) => String(n).padStart(2, '0');

/** The month `k` months before "YYYY-MM". */
export function monthBefore(month, k) {
  const [y, m] = month.split('-').map(Number);
  const total = y * 12 + (m - 1) - k;
  return `${Math.floor(total / 12)}-${pad((total % 12) + 1)}`;
}
