// The records the application keeps: the slices of the slice table, written
// through to local storage on every change and, in server mode, kept in step
// with the server's state document.
import { useCallback, useEffect, useMemo, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { SLICES, STORAGE_SLICES, type SliceName, type StateSlices } from '../shared/domain/slices';
import { readSlices, reportStorageProblem } from './storage';
import { useWriteThrough } from './writeThrough';
import { useStateSync } from './sync/useStateSync';
import { layOver, useTabSharing } from './sync/tabSharing';
import { notAppliedMessage } from './sync/stateMerge';

export type SliceSetters = { [K in SliceName as `set${Capitalize<K>}`]: Dispatch<SetStateAction<StateSlices[K]>> };

export const setterName = (name: SliceName) => `set${name[0].toUpperCase()}${name.slice(1)}` as keyof SliceSetters;

function storedSlices() {
  const read = readSlices();
  if (read.problem) reportStorageProblem(read.problem);
  return read;
}

/** What browser storage keeps of the slices, key by key: the value and the slices it is made of. */
function storedEntries(s: StateSlices): [string, unknown, unknown[]][] {
  return [...STORAGE_SLICES].map(([key, names]) => {
    const parts = names.map((n) => s[n]);
    return [key, names.length > 1 ? Object.fromEntries(names.map((n) => [n, s[n]])) : parts[0], parts];
  });
}

/**
 * The data slices. A page computes a new value from the one it showed; when
 * a load or a merge changed the slice after that render, the page's change is
 * laid over the slice as it is now instead of replacing it. The sync sets
 * slices plainly (`replace`).
 */
export function useAppData(server: boolean, user: number | null) {
  const [start] = useState(storedSlices);
  const [slices, setSlices] = useState<StateSlices>(start.slices);
  const shown = useRef(slices);
  shown.current = slices;
  const context = useRef<StateSlices | null>(null);
  const notify = useRef<(text: string) => void>(() => undefined);
  context.current = slices;

  const setters = useMemo(() => {
    const setterOf = <K extends SliceName>(name: K) => (next: SetStateAction<StateSlices[K]>) => {
      const seen = shown.current[name];
      setSlices((all) => {
        const current = all[name];
        let value: StateSlices[K];
        if (typeof next === 'function') value = (next as (previous: StateSlices[K]) => StateSlices[K])(current);
        else if (current === seen || !context.current) value = next;
        else {
          const merged = layOver(name, seen, next, current, context.current);
          if (merged.notApplied.length) queueMicrotask(() => notify.current(notAppliedMessage(merged.notApplied)));
          value = merged.value;
        }
        return value === current ? all : { ...all, [name]: value };
      });
    };
    return Object.fromEntries(SLICES.map((s) => [setterName(s.name), setterOf(s.name)])) as unknown as SliceSetters;
  }, []);

  const applyFromTab = useCallback((parts: Partial<StateSlices>) => {
    setSlices((all) => {
      let out = all;
      for (const { name } of SLICES) {
        const value = parts[name];
        if (value && value !== out[name]) out = { ...out, [name]: value };
      }
      return out;
    });
  }, []);
  const applyLoaded = useCallback((loaded: StateSlices) => applyFromTab(loaded), [applyFromTab]);
  // Other tabs of this browser write the same keys: their changes are laid over this tab's.
  const write = useTabSharing(slices, applyFromTab, (text) => notify.current(text));
  const writer = useWriteThrough(write);
  const scheduleWrite = writer.schedule;
  // The sync writes slices it sets at once, before it records a newer base beside them.
  const persist = useCallback(
    (next: StateSlices) => {
      for (const [key, value] of storedEntries(next)) scheduleWrite(key, value);
      writer.flush();
    },
    [writer, scheduleWrite],
  );
  const sync = useStateSync(server, user, slices, applyLoaded, persist);
  notify.current = sync.notify;

  // Each key is written through whenever a slice it holds changes, and once at mount unless it already holds that value.
  const written = useRef<{ schedule: typeof scheduleWrite; parts: Map<string, unknown[]> } | null>(null);
  useEffect(() => {
    if (written.current?.schedule !== scheduleWrite) {
      const unchanged = storedEntries(start.slices).filter(([key]) => start.asStored.has(key));
      written.current = { schedule: scheduleWrite, parts: new Map(unchanged.map(([key, , parts]) => [key, parts])) };
    }
    const known = written.current.parts;
    for (const [key, value, parts] of storedEntries(slices)) {
      const last = known.get(key);
      if (last && last.every((part, i) => part === parts[i])) continue;
      known.set(key, parts);
      scheduleWrite(key, value);
    }
  }, [scheduleWrite, slices, start]);

  return { sync, slices, setters };
}
