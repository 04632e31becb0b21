// Where the shared records reach the pages: each slice as the pages read it,
// and setters that give back what is stored of the fields a page did not change.
import { useMemo, type Dispatch, type SetStateAction } from 'react';
import { SLICES, type Slice, type StateSlices } from '../shared/domain/slices';
import { cnpjsWithUnreadable, putBackRecords, readCnpjs, readRecords, readTexts, withUnreadable, type ReadCnpjs, type ReadList, type ReadTexts } from '../shared/domain/readState';
import { setterName, type SliceSetters, type useAppData } from './useAppData';

type AppData = ReturnType<typeof useAppData>;

interface Reader {
  /** The slice as the pages see it; memoised by the stored value, so cheap to ask again. */
  view: (stored: unknown) => unknown;
  /** What a page hands back, as it is to be stored over `stored`. */
  putBack: (next: unknown, stored: unknown) => unknown;
}

function readerOf(slice: Slice): Reader {
  if (slice.kind === 'map') {
    return { view: (v) => readCnpjs(v).readable, putBack: (next, v) => cnpjsWithUnreadable(next as StateSlices['companyCnpjs'], readCnpjs(v) as ReadCnpjs) };
  }
  if ('shape' in slice) {
    const read = (v: unknown): ReadList<unknown> => readRecords(v, slice.shape);
    return { view: (v) => read(v).readable, putBack: (next, v) => putBackRecords(next as unknown[], read(v)) };
  }
  return { view: (v) => readTexts(v).readable, putBack: (next, v) => withUnreadable(next as unknown[], (readTexts(v) as ReadTexts).unreadable) };
}

const READERS = new Map(SLICES.map((slice) => [slice.name, readerOf(slice)]));
const readerFor = (name: Slice['name']) => READERS.get(name) as Reader;

/** The frame's records as the pages see them. */
export function useReadableData(data: AppData) {
  // Each view is memoised by the stored value, so a slice that did not change keeps its view and the pages' memos hold.
  const slices = Object.fromEntries(SLICES.map(({ name }) => [name, readerFor(name).view(data.slices[name])])) as StateSlices;

  const setters = useMemo(() => {
    const setterOf = (name: Slice['name']) => {
      const set = data.setters[setterName(name)] as Dispatch<SetStateAction<unknown>>;
      const reader = readerFor(name);
      return (action: SetStateAction<unknown>) =>
        set((previous: unknown) => {
          const next = typeof action === 'function' ? (action as (value: unknown) => unknown)(reader.view(previous)) : action;
          return reader.putBack(next, previous);
        });
    };
    return Object.fromEntries(SLICES.map((s) => [setterName(s.name), setterOf(s.name)])) as unknown as SliceSetters;
  }, [data.setters]);

  return { sync: data.sync, ...slices, ...setters };
}
