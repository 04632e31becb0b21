// Keeps the frame's data slices in step with the server's state document,
// without React: the hook (useStateSync) only feeds it the slices and shows
// its status. It loads the document (again, with growing waits, while it
// fails for a signed-in user) and afterwards saves every change 700 ms after
// the last one, one save at a time, each carrying the revision the previous
// one returned, and only when the data differ from the last document shared
// with the server. A refused revision is merged with the server's document and
// saved again. Changes not yet confirmed survive the page (see syncJournal).
import { SLICE_NAMES } from '../../shared/domain/slices';
import { mergeDocuments, notAppliedMessage } from './stateMerge';
import { buildDocument, sameContent, saveErrorText, slicesFromDocument, statusOf, type SaveOptions, type ServerState, type StateSaveResult, type StateSlices } from './stateSync';

export const SAVE_DELAY_MS = 700;
/** Waits between attempts to load the document after a failure. */
export const LOAD_RETRY_MS = [2_000, 4_000, 8_000, 16_000, 30_000];
/** Wait before a failed save is tried again on its own. */
export const SAVE_RETRY_MS = 15_000;
export const SESSION_ENDED = 'Sua sessão expirou. Entre novamente para salvar as alterações, que continuam guardadas neste computador.';
/** Merges after a refused revision before the save gives up and shows the banner. */
const MAX_MERGES = 3;

export interface SyncNoticeItem {
  id: number;
  text: string;
}

export interface SyncStatus {
  stateLoaded: boolean;
  /** Why the document could not be loaded; the frame blocks editing while it is set. */
  loadError: string;
  saveError: string;
  /** The server answered that the session has ended. */
  sessionEnded: boolean;
  /** What another computer's save kept out, each kept until the user dismisses it. */
  notices: SyncNoticeItem[];
}

/** What the engine needs from the page; tests give their own. */
export interface SyncEnvironment {
  load: () => Promise<unknown | null>;
  save: (doc: ServerState, options: SaveOptions) => Promise<StateSaveResult>;
  /** The credit delay written at every save. */
  advanceDays: () => number;
  /** Hands slices the engine set itself (a load or a merge) to the frame. */
  apply: (slices: StateSlices) => void;
  /** Writes slices to browser storage at once, before a newer base is recorded beside them. */
  persist: (slices: StateSlices) => void;
  journal: { read: () => unknown | null; keep: (base: unknown) => void; clear: () => void };
  noticeStore: { read: () => SyncNoticeItem[]; write: (list: SyncNoticeItem[]) => void };
}

type Doc = Record<string, unknown>;

export const sameSlices = (a: StateSlices, b: StateSlices | null) => b !== null && SLICE_NAMES.every((key) => a[key] === b[key]);
const asDoc = (value: unknown): Doc => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Doc) : {});

export interface SyncEngine {
  getStatus: () => SyncStatus;
  subscribe: (listener: () => void) => () => void;
  /** Starts the first load (server mode). */
  start: () => void;
  /** The frame's slices after a change (or after the engine's own `apply`). */
  changed: (slices: StateSlices) => void;
  /** Saving runs only while a user is signed in. */
  setSignedIn: (signedIn: boolean) => void;
  retryLoad: () => void;
  /** Sends what is pending at once and waits for the queue; true when everything is saved. */
  flush: () => Promise<boolean>;
  /** The slices hold changes the server has not confirmed. */
  hasUnsavedChanges: () => boolean;
  /** The page is being left: sends a pending save along; true when the user should be asked. */
  leaving: () => boolean;
  /** Adds a notice of the user's changes that were not applied. */
  notify: (text: string) => void;
  dismissNotice: (id: number) => void;
  stop: () => void;
}

export function createSyncEngine(env: SyncEnvironment, initial: StateSlices, server = true): SyncEngine {
  let status: SyncStatus = { stateLoaded: !server, loadError: '', saveError: '', sessionEnded: false, notices: server ? env.noticeStore.read() : [] };
  const listeners = new Set<() => void>();
  const update = (changes: Partial<SyncStatus>) => {
    const next = { ...status, ...changes };
    if ((Object.keys(changes) as (keyof SyncStatus)[]).every((k) => next[k] === status[k])) return;
    status = next;
    for (const listener of listeners) listener();
  };

  let latest = initial;
  let revision = 0;
  /** The last document loaded or saved: what both sides share. */
  let base: Doc | null = null;
  let loaded = !server;
  let signedIn = false;
  let stopped = false;
  /** The slices this engine set itself (a load or a merge), which are no edit of the user's. */
  let applied: StateSlices | null = null;
  /** Browser storage holds `base` as the base of the pending changes. */
  let baseKept = false;
  let queue: Promise<void> = Promise.resolve();
  let running = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let loadAttempt = 0;
  let loadFailures = 0;
  let loadRetry: ReturnType<typeof setTimeout> | null = null;

  const documentOf = (from: StateSlices) => buildDocument(from, revision, env.advanceDays(), base ?? {});

  const keepBase = () => {
    // The data go to storage first: a base newer than the data beside it would read as edits undoing the server's.
    env.persist(latest);
    if (base) env.journal.keep(base);
    baseKept = true;
  };
  const adopt = (next: StateSlices) => {
    applied = next;
    latest = next;
    env.apply(next);
  };
  /** After a save or a check: storage keeps the base only while the slices hold more than it. */
  const settle = (saved: StateSlices) => {
    if (sameSlices(latest, saved)) {
      env.journal.clear();
      baseKept = false;
    } else {
      keepBase();
    }
  };
  const addNotice = (text: string) => {
    if (!text) return;
    const id = Math.max(Date.now(), ...status.notices.map((n) => n.id + 1));
    const notices = [...status.notices, { id, text }];
    env.noticeStore.write(notices);
    update({ notices });
  };
  const endSession = () => {
    update({ sessionEnded: true });
  };

  // ---- load -----------------------------------------------------------------
  const clearLoadRetry = () => {
    if (loadRetry !== null) clearTimeout(loadRetry);
    loadRetry = null;
  };
  const scheduleLoadRetry = () => {
    clearLoadRetry();
    if (stopped || loaded || !status.loadError || !signedIn) return;
    const wait = LOAD_RETRY_MS[Math.min(loadFailures, LOAD_RETRY_MS.length) - 1] ?? LOAD_RETRY_MS[0];
    loadRetry = setTimeout(() => {
      loadRetry = null;
      runLoad();
    }, wait);
  };
  const runLoad = () => {
    clearLoadRetry();
    const attempt = ++loadAttempt;
    update({ loadError: '' }); // the loading screen shows while an attempt runs
    env.load().then(
      (doc) => {
        if (stopped || attempt !== loadAttempt || doc === null || doc === undefined) return;
        const serverDoc = asDoc(doc);
        const pending = env.journal.read();
        let next = slicesFromDocument(serverDoc).slices;
        if (pending) {
          // An earlier page life left changes unsaved: they go on top of the server's document.
          const local = buildDocument(latest, 0, env.advanceDays(), pending);
          const merged = mergeDocuments(pending, local, serverDoc);
          next = slicesFromDocument(merged.document).slices;
          addNotice(notAppliedMessage(merged.notApplied));
        }
        revision = slicesFromDocument(serverDoc).revision;
        base = serverDoc;
        adopt(next);
        if (pending) keepBase();
        else {
          env.persist(next);
          env.journal.clear();
          baseKept = false;
        }
        loaded = true;
        update({ loadError: '', stateLoaded: true });
        scheduleSave();
      },
      (error) => {
        console.error('Falha ao conectar ao D1', error);
        if (stopped || attempt !== loadAttempt) return;
        // Before a sign-in the server refuses the load as a rule; the sign-in reloads the page.
        if (statusOf(error) === 401) {
          endSession();
          return;
        }
        loadFailures += 1;
        update({ loadError: saveErrorText(error) });
        scheduleLoadRetry();
      },
    );
  };

  // ---- save -----------------------------------------------------------------
  const clearTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const canSave = () => !stopped && signedIn && !status.sessionEnded && base !== null;

  const saveStep = async (options: SaveOptions) => {
    if (!canSave()) return;
    let snapshot = latest;
    let doc = documentOf(snapshot);
    for (let merges = 0; ; ) {
      if (sameContent(doc, base)) {
        update({ saveError: '' });
        settle(snapshot);
        return;
      }
      let failure: unknown;
      try {
        const result = await env.save(doc, options);
        revision = result.revision;
        base = { ...doc, revision: result.revision };
        update({ saveError: '' });
        settle(snapshot);
        return;
      } catch (error) {
        failure = error;
      }
      if (statusOf(failure) === 409 && merges < MAX_MERGES) {
        merges += 1;
        try {
          // Another computer saved first: lay this computer's changes over its document.
          const serverDoc = asDoc(await env.load());
          const merged = mergeDocuments(base, documentOf(latest), serverDoc);
          snapshot = slicesFromDocument(merged.document).slices;
          base = serverDoc;
          revision = slicesFromDocument(serverDoc).revision;
          adopt(snapshot);
          keepBase();
          addNotice(notAppliedMessage(merged.notApplied));
          doc = documentOf(snapshot);
          continue;
        } catch (error) {
          failure = error;
        }
      }
      if (statusOf(failure) === 401) {
        endSession();
        keepBase();
        update({ saveError: SESSION_ENDED });
        return;
      }
      console.error('Falha ao salvar no D1', failure);
      update({ saveError: saveErrorText(failure) });
      // Without a new change nothing would try again: the banner would stay although the server is back.
      if (timer === null && !stopped) {
        timer = setTimeout(() => {
          timer = null;
          void enqueueSave();
        }, SAVE_RETRY_MS);
      }
      return;
    }
  };

  /** Appends a save step; with an idle queue it starts at once (so a request can leave with the page). */
  const enqueueSave = (options: SaveOptions = {}) => {
    const step = () => saveStep(options).finally(() => void (running -= 1));
    running += 1;
    queue = running === 1 ? step() : queue.then(step);
    return queue;
  };

  const scheduleSave = () => {
    clearTimer();
    if (!loaded || !server || stopped) return;
    timer = setTimeout(() => {
      timer = null;
      void enqueueSave();
    }, SAVE_DELAY_MS);
  };

  const hasUnsavedChanges = () => server && loaded && (base === null || !sameContent(documentOf(latest), base));

  return {
    getStatus: () => status,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      stopped = false;
      if (server) runLoad();
    },
    changed(slices) {
      if (slices === latest || sameSlices(slices, latest)) return;
      latest = slices;
      if (!server || !loaded) return;
      // The first edit after a load or a save records its base, so a reload cannot lose it.
      if (!baseKept && !sameSlices(slices, applied)) keepBase();
      scheduleSave();
    },
    setSignedIn(value) {
      if (signedIn === value) return;
      signedIn = value;
      if (!value) {
        clearTimer();
        clearLoadRetry();
        return;
      }
      scheduleLoadRetry();
      if (loaded) scheduleSave();
    },
    retryLoad: () => runLoad(),
    async flush() {
      if (!server || !loaded) return true;
      if (timer !== null) {
        clearTimer();
        void enqueueSave();
      } else if (base && !sameContent(documentOf(latest), base)) {
        void enqueueSave();
      }
      while (running > 0) await queue;
      return !status.sessionEnded && status.saveError === '' && base !== null && sameContent(documentOf(latest), base);
    },
    hasUnsavedChanges,
    leaving() {
      if (!hasUnsavedChanges()) return false;
      if (timer !== null && running === 0 && canSave()) {
        clearTimer();
        void enqueueSave({ keepalive: true });
      }
      return true;
    },
    notify: addNotice,
    dismissNotice(id) {
      const notices = status.notices.filter((n) => n.id !== id);
      env.noticeStore.write(notices);
      update({ notices });
    },
    stop() {
      stopped = true;
      clearTimer();
      clearLoadRetry();
    },
  };
}
