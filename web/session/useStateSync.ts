import { useCallback, useEffect, useRef, useState } from 'react';
import { readDefaultAdvance } from '../app/storage';
import { isLeavingOnPurpose } from '../app/reload';
import { mergeDocuments, notAppliedMessage } from './stateMerge';
import {
  buildDocument, loadState, sameContent, saveErrorText, saveState, slicesFromDocument, statusOf, type SaveOptions, type StateSlices,
} from './stateSync.ts';
import { clearPendingBase, keepPendingBase, readPendingBase } from './syncJournal';

export const SAVE_DELAY_MS = 700;
/** Waits between attempts to load the document after a failure. */
export const LOAD_RETRY_MS = [2_000, 4_000, 8_000, 16_000, 30_000];
/** Wait before a failed save is tried again on its own. */
export const SAVE_RETRY_MS = 15_000;
export const SESSION_ENDED = 'Sua sessão expirou. Entre novamente para salvar as alterações, que continuam guardadas neste computador.';
/** Merges after a refused revision before the save gives up and shows the banner. */
const MAX_MERGES = 3;

export interface StateSync {
  stateLoaded: boolean;
  /** Why the document could not be loaded; the frame blocks editing while it is set. */
  loadError: string;
  retryLoad: () => void;
  saveError: string;
  /** The server answered that the session has ended. */
  sessionEnded: boolean;
  /** Which of the user's changes another computer's save kept out. */
  notice: string;
  dismissNotice: () => void;
  /** Sends what is pending at once and waits for the queue; true when everything is saved. */
  flush: () => Promise<boolean>;
}

type Doc = Record<string, unknown>;

const SLICE_KEYS = [
  'employees', 'events', 'occurrences', 'stores', 'positions', 'unregisteredReasons', 'financialEntries', 'taxEntries', 'companyCnpjs',
] as const;
const sameSlices = (a: StateSlices, b: StateSlices | null) => b !== null && SLICE_KEYS.every((key) => a[key] === b[key]);
const asDoc = (value: unknown): Doc => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Doc) : {});

/**
 * Server mode: loads the document when the frame mounts (again, with growing
 * waits, while it fails for a signed-in user) and afterwards saves every
 * change 700 ms after the last one, one save at a time, each carrying the
 * revision the previous one returned, and only when the data differ from the
 * last document shared with the server. A refused revision is merged with the
 * server's document and saved again. Changes not yet confirmed survive the
 * page (see syncJournal).
 */
export function useStateSync(server: boolean, authenticated: boolean, slices: StateSlices, apply: (slices: StateSlices) => void): StateSync {
  const [stateLoaded, setStateLoaded] = useState(!server);
  const [loadError, setLoadError] = useState('');
  const [loadAttempt, setLoadAttempt] = useState(0);
  const [loadFailures, setLoadFailures] = useState(0);
  const [saveError, setSaveErrorState] = useState('');
  const [sessionEnded, setSessionEndedState] = useState(false);
  const [notice, setNotice] = useState('');

  const revision = useRef(0);
  /** The last document loaded or saved: what both sides share. */
  const base = useRef<Doc | null>(null);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const running = useRef(0);
  const loaded = useRef(!server);
  const latest = useRef(slices);
  latest.current = slices;
  /** The slices this hook set itself (a load or a merge), which are no edit of the user's. */
  const applied = useRef<StateSlices | null>(null);
  /** Browser storage holds `base` as the base of the pending changes. */
  const baseKept = useRef(false);
  const saveErrorRef = useRef('');
  const sessionEndedRef = useRef(false);
  const applyRef = useRef(apply);
  applyRef.current = apply;
  const retrySave = useRef<() => void>(() => undefined);

  const setSaveError = useCallback((text: string) => {
    saveErrorRef.current = text;
    setSaveErrorState(text);
  }, []);

  const keepBase = useCallback(() => {
    if (base.current) keepPendingBase(base.current);
    baseKept.current = true;
  }, []);

  const adopt = useCallback((next: StateSlices) => {
    applied.current = next;
    applyRef.current(next);
  }, []);

  /** After a save or a check: storage keeps the base only while the slices hold more than it. */
  const settle = useCallback((saved: StateSlices) => {
    if (sameSlices(latest.current, saved)) {
      clearPendingBase();
      baseKept.current = false;
    } else {
      keepBase();
    }
  }, [keepBase]);

  const documentOf = useCallback(
    (from: StateSlices) => buildDocument(from, revision.current, readDefaultAdvance(), base.current ?? {}),
    [],
  );

  // ---- load ---------------------------------------------------------------
  useEffect(() => {
    if (!server) return;
    let current = true;
    setLoadError(''); // the loading screen shows while an attempt runs
    loadState().then(
      (doc) => {
        if (!current || doc === null || doc === undefined) return;
        const serverDoc = asDoc(doc);
        const pending = readPendingBase();
        let next = slicesFromDocument(serverDoc).slices;
        if (pending) {
          // An earlier page life left changes unsaved: they go on top of the server's document.
          const local = buildDocument(latest.current, 0, readDefaultAdvance(), pending);
          const merged = mergeDocuments(pending, local, serverDoc);
          next = slicesFromDocument(merged.document).slices;
          if (merged.notApplied.length) setNotice(notAppliedMessage(merged.notApplied));
        }
        revision.current = slicesFromDocument(serverDoc).revision;
        base.current = serverDoc;
        if (pending) keepBase();
        else clearPendingBase();
        adopt(next);
        loaded.current = true;
        setLoadError('');
        setStateLoaded(true);
      },
      (error) => {
        console.error('Falha ao conectar ao D1', error);
        if (!current) return;
        // Before a sign-in the server refuses the load as a rule; the sign-in reloads the page.
        if (statusOf(error) === 401) {
          sessionEndedRef.current = true;
          setSessionEndedState(true);
          return;
        }
        setLoadError(saveErrorText(error));
        setLoadFailures((n) => n + 1);
      },
    );
    return () => {
      current = false;
    };
  }, [server, loadAttempt, adopt, keepBase]);

  useEffect(() => {
    if (!server || stateLoaded || !loadError || !authenticated) return;
    const wait = LOAD_RETRY_MS[Math.min(loadFailures, LOAD_RETRY_MS.length) - 1] ?? LOAD_RETRY_MS[0];
    const retry = setTimeout(() => setLoadAttempt((n) => n + 1), wait);
    return () => clearTimeout(retry);
  }, [server, stateLoaded, loadError, loadFailures, authenticated]);

  const retryLoad = useCallback(() => setLoadAttempt((n) => n + 1), []);

  // ---- save ---------------------------------------------------------------
  const saveStep = useCallback(
    async (options: SaveOptions) => {
      if (sessionEndedRef.current || !base.current) return;
      let snapshot = latest.current;
      let doc = documentOf(snapshot);
      for (let merges = 0; ; ) {
        if (sameContent(doc, base.current)) {
          setSaveError('');
          settle(snapshot);
          return;
        }
        let failure: unknown;
        try {
          const result = await saveState(doc, options);
          revision.current = result.revision;
          base.current = { ...doc, revision: result.revision };
          setSaveError('');
          settle(snapshot);
          return;
        } catch (error) {
          failure = error;
        }
        if (statusOf(failure) === 409 && merges < MAX_MERGES) {
          merges += 1;
          try {
            // Another computer saved first: lay this computer's changes over its document.
            const serverDoc = asDoc(await loadState());
            const merged = mergeDocuments(base.current, documentOf(latest.current), serverDoc);
            base.current = serverDoc;
            revision.current = slicesFromDocument(serverDoc).revision;
            keepBase();
            if (merged.notApplied.length) setNotice(notAppliedMessage(merged.notApplied));
            snapshot = slicesFromDocument(merged.document).slices;
            adopt(snapshot);
            doc = documentOf(snapshot);
            continue;
          } catch (error) {
            failure = error;
          }
        }
        if (statusOf(failure) === 401) {
          sessionEndedRef.current = true;
          setSessionEndedState(true);
          keepBase();
          setSaveError(SESSION_ENDED);
          return;
        }
        console.error('Falha ao salvar no D1', failure);
        setSaveError(saveErrorText(failure));
        // Without a new change nothing would try again: the banner would stay although the server is back.
        if (timer.current === null) {
          timer.current = setTimeout(() => {
            timer.current = null;
            retrySave.current();
          }, SAVE_RETRY_MS);
        }
        return;
      }
    },
    [adopt, documentOf, keepBase, setSaveError, settle],
  );

  /** Appends a save step; with an idle queue it starts at once (so a request can leave with the page). */
  const enqueueSave = useCallback(
    (options: SaveOptions = {}) => {
      const step = () => saveStep(options).finally(() => void (running.current -= 1));
      running.current += 1;
      queue.current = running.current === 1 ? step() : queue.current.then(step);
      return queue.current;
    },
    [saveStep],
  );
  retrySave.current = () => void enqueueSave();

  const { employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs } = slices;
  useEffect(() => {
    if (!server || !stateLoaded) return;
    // The first edit after a load or a save records its base, so a reload cannot lose it.
    if (!baseKept.current && !sameSlices(latest.current, applied.current)) keepBase();
    timer.current = setTimeout(() => {
      timer.current = null;
      void enqueueSave();
    }, SAVE_DELAY_MS);
    return () => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    };
  }, [server, stateLoaded, enqueueSave, keepBase, employees, events, occurrences, stores, positions, unregisteredReasons, financialEntries, taxEntries, companyCnpjs]);

  const flush = useCallback(async () => {
    if (!server || !loaded.current) return true;
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
      void enqueueSave();
    } else if (base.current && !sameContent(documentOf(latest.current), base.current)) {
      void enqueueSave();
    }
    while (running.current > 0) await queue.current;
    return !sessionEndedRef.current && saveErrorRef.current === '' && base.current !== null && sameContent(documentOf(latest.current), base.current);
  }, [server, enqueueSave, documentOf]);

  // Leaving with a save pending or failed: send it where the browser lets a request outlive the page, and ask.
  useEffect(() => {
    if (!server) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!loaded.current) return;
      const unsaved = timer.current !== null || running.current > 0 || saveErrorRef.current !== '' || sessionEndedRef.current;
      if (!unsaved) return;
      if (timer.current !== null && running.current === 0 && !sessionEndedRef.current) {
        clearTimeout(timer.current);
        timer.current = null;
        void enqueueSave({ keepalive: true });
      }
      // The changes stay in browser storage either way; a reload of our own needs no question.
      if (isLeavingOnPurpose()) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [server, enqueueSave]);

  const dismissNotice = useCallback(() => setNotice(''), []);

  return { stateLoaded, loadError, retryLoad, saveError, sessionEnded, notice, dismissNotice, flush };
}
