// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FIRST_ROWS, leadingGroups, MORE_ROWS, MoreRows, useIncrementalRows } from './incrementalRows';

// A stand-in observer that lets the test say when the sentinel comes into view.
const observers: Array<{ callback: IntersectionObserverCallback; target?: Element }> = [];
class FakeObserver {
  entry: { callback: IntersectionObserverCallback; target?: Element };
  constructor(callback: IntersectionObserverCallback) {
    this.entry = { callback };
    observers.push(this.entry);
  }
  observe(target: Element) {
    this.entry.target = target;
  }
  disconnect() {
    this.entry.target = undefined;
  }
}
const scrollToEnd = () =>
  act(() => {
    for (const o of observers.filter((x) => x.target)) {
      o.callback([{ isIntersecting: true, target: o.target } as IntersectionObserverEntry], {} as IntersectionObserver);
    }
  });

function Table({ rows, resetKey }: { rows: number[]; resetKey?: string }) {
  const incremental = useIncrementalRows(rows, resetKey);
  return (
    <table>
      <tbody>
        {incremental.shown.map((n) => (
          <tr key={n} data-testid="row"><td>{n}</td></tr>
        ))}
        <MoreRows rows={incremental} colSpan={1} />
      </tbody>
    </table>
  );
}

const list = (n: number, offset = 0) => Array.from({ length: n }, (_, i) => i + offset);

beforeEach(() => {
  observers.length = 0;
  vi.stubGlobal('IntersectionObserver', FakeObserver);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('incremental rows', () => {
  it('renders the first rows, then more each time the end comes into view, up to all of them', () => {
    render(<Table rows={list(200)} />);
    expect(screen.getAllByTestId('row')).toHaveLength(FIRST_ROWS);
    scrollToEnd();
    expect(screen.getAllByTestId('row')).toHaveLength(FIRST_ROWS + MORE_ROWS);
    scrollToEnd();
    scrollToEnd();
    expect(screen.getAllByTestId('row')).toHaveLength(200);
    expect(observers.filter((o) => o.target)).toHaveLength(0);
  });

  it('keeps what was rendered when the rows change, and starts again when the selection changes', () => {
    const { rerender } = render(<Table rows={list(200)} resetKey="" />);
    scrollToEnd();
    rerender(<Table rows={list(200, 1)} resetKey="" />);
    expect(screen.getAllByTestId('row')).toHaveLength(FIRST_ROWS + MORE_ROWS);
    rerender(<Table rows={list(200, 1)} resetKey="ana" />);
    expect(screen.getAllByTestId('row')).toHaveLength(FIRST_ROWS);
  });

  it('renders every row where the browser has no observer', () => {
    vi.unstubAllGlobals();
    const saved = globalThis.IntersectionObserver;
    // jsdom has none; make sure of it for this case.
    vi.stubGlobal('IntersectionObserver', undefined);
    render(<Table rows={list(150)} />);
    expect(screen.getAllByTestId('row')).toHaveLength(150);
    vi.stubGlobal('IntersectionObserver', saved);
  });
});

describe('leading groups', () => {
  const groups = [
    { name: 'A', items: [1, 2, 3] },
    { name: 'B', items: [4, 5] },
    { name: 'C', items: [6, 7, 8, 9] },
  ];
  const cut = (count: number) =>
    leadingGroups(groups, (g) => g.items, count).map((g) => `${g.group.name}:${g.shown.join('')}${g.remaining ? `+${g.remaining}` : ''}`).join(' ');

  it.each([
    [2, 'A:12+1'],
    [3, 'A:123'],
    [4, 'A:123 B:4+1'],
    [5, 'A:123 B:45'],
    [6, 'A:123 B:45 C:6+3'],
    [9, 'A:123 B:45 C:6789'],
    [50, 'A:123 B:45 C:6789'],
  ])('the first %i items laid end to end: %s', (count, expected) => {
    expect(cut(count)).toBe(expected);
  });

  it('keeps the groups and their items in order and passes empty groups before the cut', () => {
    const withEmpty = [{ name: 'A', items: [] as number[] }, { name: 'B', items: [1, 2] }];
    expect(leadingGroups(withEmpty, (g) => g.items, 1).map((g) => [g.group.name, g.shown.length, g.remaining])).toEqual([['A', 0, 0], ['B', 1, 1]]);
  });
});
