import { useEffect, useRef, useState } from 'react';
import { readDefaultAdvance } from '../app/storage';
import { buildDocument, loadState, saveErrorText, saveState, slicesFromDocument, type StateSlices } from './stateSync.ts';

export const SAVE_DELAY_MS = 700;

export interface StateSync {
  stateLoaded: boolean;
  saveError: string;
}

/**
 * Server mode: loads the document once at mount and replaces the slices with
 * it; afterwards every change is saved 700 ms after the last one, one save at
 * a time, each carrying the revision the previous save returned.
 */
export function useStateSync(server: boolean, slices: StateSlices, apply: (slices: StateSlices) => void): StateSync {
  const [stateLoaded, setStateLoaded] = useState(!server);
  const [saveError, setSaveError] = useState('');
  const revision = useRef(0);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const latest = useRef(slices);
  latest.current = slices;
  const applyRef = useRef(apply);
  applyRef.current = apply;

  useEffect(() => {
    if (!server) return;
    let alive = true;
    loadState().then(
      (doc) => {
        if (!alive || doc === null || doc === undefined) return;
        const loaded = slicesFromDocument(doc);
        revision.current = loaded.revision;
        applyRef.current(loaded.slices);
        setStateLoaded(true);
      },
      (error) => {
        console.error('Falha ao conectar ao D1', error);
        if (alive) setStateLoaded(false);
      },
    );
    return () => {
      alive = false;
    };
  }, [server]);

  const { employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs } = slices;
  useEffect(() => {
    if (!server || !stateLoaded) return;
    const timer = setTimeout(() => {
      // Built when the timer fires, from the values of the last change.
      const snapshot = latest.current;
      const advanceDays = readDefaultAdvance();
      queue.current = queue.current.then(async () => {
        try {
          const result = await saveState(buildDocument(snapshot, revision.current, advanceDays));
          revision.current = result.revision;
          setSaveError('');
        } catch (error) {
          console.error('Falha ao salvar no D1', error);
          setSaveError(saveErrorText(error));
        }
      });
    }, SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [server, stateLoaded, employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs]);

  return { stateLoaded, saveError };
}
