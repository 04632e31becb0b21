import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { readDefaultAdvance } from '../storage';
import { isLeavingOnPurpose } from '../../shared/reload';
import { loadRevision, loadState, saveState, type StateSlices } from './stateSync.ts';
import { readJournal, takeLegacyBase, writeJournal } from './syncJournal';
import { addSyncNotice, dismissSyncNotice, onSyncNoticesChanged, readSyncNotices } from './syncNotices';
import { createSyncEngine, type SyncEngine, type SyncNoticeItem } from './syncEngine';

/** How often a page in view asks whether another computer saved. */
export const REVISION_CHECK_MS = 60_000;

export interface StateSync {
  stateLoaded: boolean;
  /** Why the document could not be loaded; the frame blocks editing while it is set. */
  loadError: string;
  retryLoad: () => void;
  saveError: string;
  /** The server answered that the session has ended. */
  sessionEnded: boolean;
  /** Browser storage refused the journal of pending changes. */
  journalError: string;
  /** Which of the user's changes another computer's save kept out, each until dismissed. */
  notices: SyncNoticeItem[];
  dismissNotice: (id: number) => void;
  notify: (text: string) => void;
  /** Sends what is pending at once and waits for the queue; true when everything is saved. */
  flush: () => Promise<boolean>;
}

/**
 * The sync engine (syncEngine.ts) for as long as the frame is mounted: it gets
 * every change of the slices, and its status is the hook's answer. `persist`
 * writes slices to browser storage at once.
 */
export function useStateSync(
  server: boolean, user: number | null, slices: StateSlices, apply: (slices: StateSlices) => void,
  persist: (slices: StateSlices) => void = () => undefined,
): StateSync {
  const applyRef = useRef(apply);
  applyRef.current = apply;
  const persistRef = useRef(persist);
  persistRef.current = persist;
  const [engine] = useState<SyncEngine>(() =>
    createSyncEngine(
      {
        load: loadState,
        revision: loadRevision,
        save: saveState,
        advanceDays: readDefaultAdvance,
        apply: (next) => applyRef.current(next),
        persist: (next) => persistRef.current(next),
        journal: { read: readJournal, write: writeJournal, takeLegacy: takeLegacyBase },
        noticeStore: { read: readSyncNotices, add: addSyncNotice, dismiss: dismissSyncNotice },
      },
      slices,
      server,
    ),
  );
  const status = useSyncExternalStore(engine.subscribe, engine.getStatus);

  useEffect(() => {
    engine.start();
    return () => engine.stop();
  }, [engine]);
  useEffect(() => engine.setUser(user), [engine, user]);
  useEffect(() => (server ? onSyncNoticesChanged((list) => engine.noticesChanged(list)) : undefined), [engine, server]);
  useEffect(() => engine.changed(slices), [engine, slices]);

  // Another computer's work shows up without a save of this one: on focus, when the network returns, every minute in view.
  useEffect(() => {
    if (!server) return;
    const check = () => void engine.check();
    const every = setInterval(() => {
      if (document.visibilityState === 'visible') check();
    }, REVISION_CHECK_MS);
    window.addEventListener('focus', check);
    window.addEventListener('online', check);
    return () => {
      clearInterval(every);
      window.removeEventListener('focus', check);
      window.removeEventListener('online', check);
    };
  }, [server, engine]);

  // Leaving with changes not yet on the server: send them where the browser lets a request outlive the page, and ask.
  useEffect(() => {
    if (!server) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      if (!engine.leaving()) return;
      // The changes stay in browser storage either way; a reload of our own needs no question.
      if (isLeavingOnPurpose()) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [server, engine]);

  const retryLoad = useCallback(() => engine.retryLoad(), [engine]);
  const flush = useCallback(() => engine.flush(), [engine]);
  const dismissNotice = useCallback((id: number) => engine.dismissNotice(id), [engine]);
  const notify = useCallback((text: string) => engine.notify(text), [engine]);
  return { ...status, retryLoad, flush, dismissNotice, notify };
}
