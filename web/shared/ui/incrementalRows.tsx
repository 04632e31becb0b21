import { useCallback, useEffect, useRef, useState } from 'react';

// Long lists (a register of a thousand employees) are rendered in steps: the
// first rows at once, more whenever the end of what is shown comes near the
// visible area. Without IntersectionObserver (tests) everything is rendered.
export const FIRST_ROWS = 40;
export const MORE_ROWS = 80;

export interface IncrementalRows<T> {
  shown: readonly T[];
  /** Rows not rendered yet. */
  remaining: number;
  /** Number of rows asked for so far; keys the sentinel so each step observes a fresh element. */
  step: number;
  /** Ref of the element placed after the shown rows. */
  sentinel: (node: Element | null) => void;
}

/**
 * `first` is how many rows the first paint holds (fewer for cards below the fold).
 * `resetKey` changes when the list is a different one (a new search text, another
 * filter): the list starts again from its first rows. A change of the rows
 * themselves (a flag set on one employee) keeps what has been rendered.
 */
export function useIncrementalRows<T>(rows: readonly T[], resetKey: unknown = null, first = FIRST_ROWS): IncrementalRows<T> {
  const [count, setCount] = useState(first);
  const [key, setKey] = useState(resetKey);
  if (!Object.is(key, resetKey)) {
    setKey(resetKey);
    setCount(first);
  }
  const observer = useRef<IntersectionObserver | null>(null);
  useEffect(() => () => observer.current?.disconnect(), []);
  const sentinel = useCallback((node: Element | null) => {
    observer.current?.disconnect();
    observer.current = null;
    if (!node || typeof IntersectionObserver === 'undefined') return;
    observer.current = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setCount((c) => c + MORE_ROWS);
      },
      { rootMargin: '800px 0px' },
    );
    observer.current.observe(node);
  }, []);
  const limit = typeof IntersectionObserver === 'undefined' ? rows.length : count;
  const shown = rows.length > limit ? rows.slice(0, limit) : rows;
  return { shown, remaining: rows.length - shown.length, step: count, sentinel };
}

export interface LeadingGroup<G, T> {
  group: G;
  shown: readonly T[];
  /** Items of this group not rendered yet; only the last group listed can have any. */
  remaining: number;
}

/**
 * The first `count` items of groups laid end to end (stores with their
 * employees): the whole groups before, the start of the group where the count
 * ends, and none of the groups after it.
 */
export function leadingGroups<G, T>(groups: readonly G[], itemsOf: (group: G) => readonly T[], count: number): LeadingGroup<G, T>[] {
  const out: LeadingGroup<G, T>[] = [];
  let left = count;
  for (const group of groups) {
    if (left <= 0 && out.length > 0) break;
    const items = itemsOf(group);
    const shown = items.length > left ? items.slice(0, Math.max(0, left)) : items;
    out.push({ group, shown, remaining: items.length - shown.length });
    left -= shown.length;
  }
  return out;
}

/** The table row after the shown rows that asks for more when it comes into view. */
export function MoreRows({ rows, colSpan }: { rows: IncrementalRows<unknown>; colSpan: number }) {
  if (rows.remaining <= 0) return null;
  return (
    <tr key={rows.step} ref={rows.sentinel} aria-hidden="true">
      <td colSpan={colSpan} className="px-4 py-6 text-center">
        <span className="initial-loading-spinner" />
      </td>
    </tr>
  );
}

/** The same for a list of cards. */
export function MoreItems({ rows }: { rows: IncrementalRows<unknown> }) {
  if (rows.remaining <= 0) return null;
  return <div key={rows.step} ref={rows.sentinel} aria-hidden="true" className="h-6" />;
}
