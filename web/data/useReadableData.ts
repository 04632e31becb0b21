// Where the shared records reach the pages: each slice as the pages can read
// it, and setters that put the unreadable entries back into what is saved.
import { useMemo, useRef, type Dispatch, type SetStateAction } from 'react';
import { SLICES, type Slice, type SliceName, type StateSlices } from '../shared/domain/slices';
import { cnpjsWithUnreadable, readCnpjs, readRecords, readTexts, withUnreadable } from '../shared/domain/readState';
import { setterName, type SliceSetters, type useAppData } from './useAppData';

type AppData = ReturnType<typeof useAppData>;

interface ReadSlice {
  readable: unknown;
  /** The entries left out: a list's, or a map's by key. */
  unreadable: unknown[] | Record<string, unknown>;
}

/** How a slice of each kind is read, and how what a page hands back gets the unreadable entries again. */
function readerOf(slice: Slice): { read: (value: unknown) => ReadSlice; putBack: (next: unknown, unreadable: ReadSlice['unreadable']) => unknown } {
  if (slice.kind === 'map') {
    return { read: readCnpjs, putBack: (next, unreadable) => cnpjsWithUnreadable(next as StateSlices['companyCnpjs'], unreadable as Record<string, unknown>) };
  }
  const read = 'shape' in slice ? (list: unknown) => readRecords(list, slice.shape) : readTexts;
  return { read, putBack: (next, unreadable) => withUnreadable(next as unknown[], unreadable as unknown[]) };
}

const READERS = new Map(SLICES.map((slice) => [slice.name, readerOf(slice)]));

const countOf = (unreadable: ReadSlice['unreadable']) => (Array.isArray(unreadable) ? unreadable.length : Object.keys(unreadable).length);

/** The frame's records as the pages see them, and how many entries could not be read. */
export function useReadableData(data: AppData) {
  // A slice that did not change keeps its view, so the pages' memos hold.
  const views = useRef(new Map<SliceName, { value: unknown; view: ReadSlice }>());
  const read = useMemo(() => {
    const out = new Map<SliceName, ReadSlice>();
    for (const { name } of SLICES) {
      const value = data.slices[name];
      const known = views.current.get(name);
      const view = known && known.value === value ? known.view : (READERS.get(name) as ReturnType<typeof readerOf>).read(value);
      views.current.set(name, { value, view });
      out.set(name, view);
    }
    return out;
  }, [data.slices]);

  const setters = useMemo(() => {
    const setterOf = (name: SliceName) => {
      const set = data.setters[setterName(name)] as Dispatch<SetStateAction<unknown>>;
      const reader = READERS.get(name) as ReturnType<typeof readerOf>;
      return (action: SetStateAction<unknown>) =>
        set((previous: unknown) => {
          const { readable, unreadable } = reader.read(previous);
          const next = typeof action === 'function' ? (action as (value: unknown) => unknown)(readable) : action;
          return reader.putBack(next, unreadable);
        });
    };
    return Object.fromEntries(SLICES.map((s) => [setterName(s.name), setterOf(s.name)])) as unknown as SliceSetters;
  }, [data.setters]);

  const slices = Object.fromEntries([...read].map(([name, view]) => [name, view.readable])) as StateSlices;
  const unreadableCount = [...read.values()].reduce((sum, view) => sum + countOf(view.unreadable), 0);
  return { sync: data.sync, unreadableCount, ...slices, ...setters };
}
