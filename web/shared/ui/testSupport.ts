import { vi } from 'vitest';

/**
 * Runs `check` as in a browser whose windowed lists never scroll: the
 * sentinel rows are observed but never come into view, so only the first
 * rows are laid out.
 */
export function withRowsOutOfView(check: () => void): void {
  class StillObserver {
    observe() {}
    disconnect() {}
  }
  vi.stubGlobal('IntersectionObserver', StillObserver);
  try {
    check();
  } finally {
    vi.unstubAllGlobals();
  }
}
