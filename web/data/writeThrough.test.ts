import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createWriteThrough } from './writeThrough';

class FakePage extends EventTarget {
  visibilityState: DocumentVisibilityState = 'visible';
}

describe('coalesced write-through', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // Each key's first value (the frame's start) is written right after the first frame; the tests start after it.
  function setUp() {
    const writes: Array<[string, unknown]> = [];
    const page = new FakePage();
    const writer = createWriteThrough((key, value) => writes.push([key, value]), { delayMs: 250, target: page, doc: page });
    writer.schedule('db', 0);
    writer.schedule('occurrences', []);
    expect(writes).toEqual([]);
    vi.advanceTimersByTime(20);
    expect(writes).toEqual([['db', 0], ['occurrences', []]]);
    writes.length = 0;
    return { writes, page, writer };
  }

  it('writes each key once with its last value, after the changes stop', () => {
    const { writes, writer } = setUp();
    writer.schedule('db', 1);
    vi.advanceTimersByTime(200);
    writer.schedule('db', 2);
    writer.schedule('occurrences', ['a']);
    vi.advanceTimersByTime(200);
    expect(writes).toEqual([]);
    vi.advanceTimersByTime(50);
    expect(writes).toEqual([['db', 2], ['occurrences', ['a']]]);
    vi.advanceTimersByTime(1000);
    expect(writes).toHaveLength(2);
  });

  it.each([
    ['pagehide', (page: FakePage) => page.dispatchEvent(new Event('pagehide'))],
    ['beforeunload', (page: FakePage) => page.dispatchEvent(new Event('beforeunload'))],
    ['the page turning hidden', (page: FakePage) => {
      page.visibilityState = 'hidden';
      page.dispatchEvent(new Event('visibilitychange'));
    }],
  ])('writes what is pending at once on %s', (_name, leave) => {
    const { writes, page, writer } = setUp();
    writer.schedule('db', 'typed just now');
    leave(page);
    expect(writes).toEqual([['db', 'typed just now']]);
    vi.advanceTimersByTime(1000);
    expect(writes).toHaveLength(1);
  });

  it('does not write when the page only becomes visible again, and flushes on dispose', () => {
    const { writes, page, writer } = setUp();
    writer.schedule('db', 1);
    page.dispatchEvent(new Event('visibilitychange'));
    expect(writes).toEqual([]);
    writer.dispose();
    expect(writes).toEqual([['db', 1]]);
    page.dispatchEvent(new Event('pagehide'));
    expect(writes).toHaveLength(1);
  });
});
