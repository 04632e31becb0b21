import { useCallback, useEffect, useMemo, useRef } from 'react';

// Coalesced write-through of the frame's data slices to browser storage.
//
// Rewriting the whole local database (about 1 MB with a thousand employees) on
// every change cost more than a frame, so a change only marks its slice as
// pending; the pending slices are serialised and written together shortly
// after the last change, and at once when the page is hidden, closed or
// reloaded, so no change is lost to leaving the page. The first value of each
// key (the frame's start) is written right after the first frame is painted,
// not 250 ms later: a start that only rewrites what it read must not linger and
// then overwrite what another tab stored meanwhile.

export const WRITE_DELAY_MS = 250;
/** Name of the user-timing measure of each flush (read by the benchmark). */
export const WRITE_MEASURE = 'tarvo:write-through';

export type Write = (key: string, value: unknown) => void;

export interface WriteThrough {
  /** Marks `value` as the next content of `key`; a later call for the same key replaces it. */
  schedule(key: string, value: unknown): void;
  /** Writes every pending value now. */
  flush(): void;
  /** Flushes and stops listening to the page's life cycle. */
  dispose(): void;
}

export interface WriteThroughOptions {
  delayMs?: number;
  /** Where the page-hide events come from; none in tests without a window. */
  target?: Pick<Window, 'addEventListener' | 'removeEventListener'> | null;
  doc?: Pick<Document, 'visibilityState' | 'addEventListener' | 'removeEventListener'> | null;
}

export function createWriteThrough(write: Write, options: WriteThroughOptions = {}): WriteThrough {
  const delayMs = options.delayMs ?? WRITE_DELAY_MS;
  const target = options.target === undefined ? (typeof window === 'undefined' ? null : window) : options.target;
  const doc = options.doc === undefined ? (typeof document === 'undefined' ? null : document) : options.doc;
  const pending = new Map<string, unknown>();
  const started = new Set<string>();
  let timer: ReturnType<typeof setTimeout> | undefined;

  const flush = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    if (pending.size === 0) return;
    const start = typeof performance === 'undefined' ? 0 : performance.now();
    const entries = [...pending];
    pending.clear();
    for (const [key, value] of entries) write(key, value);
    if (typeof performance !== 'undefined' && typeof performance.measure === 'function') {
      try {
        performance.measure(WRITE_MEASURE, { start, end: performance.now() });
      } catch {
        /* user timing is optional */
      }
    }
  };
  // The start's writes wait for the first paint only.
  let startPending = false;
  const afterFirstFrame = () => {
    if (startPending) return;
    startPending = true;
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    const run = () => {
      startPending = false;
      flush();
    };
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
    else setTimeout(run, 0);
  };
  const onHidden = () => {
    if (!doc || doc.visibilityState === 'hidden') flush();
  };
  target?.addEventListener('pagehide', flush);
  target?.addEventListener('beforeunload', flush);
  doc?.addEventListener('visibilitychange', onHidden);

  return {
    schedule(key, value) {
      pending.set(key, value);
      if (!started.has(key)) {
        started.add(key);
        afterFirstFrame();
        return;
      }
      if (startPending) return;
      if (timer !== undefined) clearTimeout(timer);
      timer = setTimeout(flush, delayMs);
    },
    flush,
    dispose() {
      flush();
      target?.removeEventListener('pagehide', flush);
      target?.removeEventListener('beforeunload', flush);
      doc?.removeEventListener('visibilitychange', onHidden);
    },
  };
}

/**
 * The frame's write-through for as long as it is mounted: returns a stable
 * `schedule` and `flush`; unmounting flushes what is still pending.
 */
export function useWriteThrough(write: Write): Pick<WriteThrough, 'schedule' | 'flush'> {
  const writer = useRef<WriteThrough | null>(null);
  useEffect(() => {
    const created = createWriteThrough(write);
    writer.current = created;
    return () => {
      created.dispose();
      if (writer.current === created) writer.current = null;
    };
    // The writer lives as long as the frame; `write` is stable (a module function or a memoized one).
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  // Before the first effect ran (or after unmount) a value is written at once.
  const schedule = useCallback((key: string, value: unknown) => (writer.current ? writer.current.schedule(key, value) : write(key, value)), [write]);
  const flush = useCallback(() => writer.current?.flush(), []);
  return useMemo(() => ({ schedule, flush }), [schedule, flush]);
}
