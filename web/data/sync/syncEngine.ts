// Keeps the frame's data slices in step with the server's state document,
// without React: the hook (useStateSync) only feeds it the slices and shows
// its status. It loads the document (again, with growing waits, while it
// fails for a signed-in user) and afterwards saves every change 700 ms after
// the last one, one save at a time, each carrying the revision the previous
// one returned, and only when the data differ from the last document shared
// with the server. A refused revision is merged with the server's document and
// saved again; a save the server forbids (403) is sent again without the
// changes it refused, which are named. Changes not yet confirmed survive the
// page as the signed-in user's journal, written at every change (see
// syncJournal).
import { SLICE_NAMES } from '../../shared/domain/slices';
import { mergeDocuments, notAppliedMessage } from './stateMerge';
import { applyEntries, describeEntry, journalEntries, placeEntries, type JournalEntry } from './journal';
import type { SyncNoticeItem } from './syncNotices';
import { buildDocument, sameContent, saveErrorText, slicesFromDocument, statusOf, type SaveOptions, type ServerState, type StateSaveResult, type StateSlices } from './stateSync';

export const SAVE_DELAY_MS = 700;
/** Waits between attempts to load the document after a failure. */
export const LOAD_RETRY_MS = [2_000, 4_000, 8_000, 16_000, 30_000];
/** Wait before a failed save is tried again on its own. */
export const SAVE_RETRY_MS = 15_000;
export const SESSION_ENDED = 'Sua sessão expirou. Entre novamente para salvar as alterações, que continuam guardadas neste computador.';
/** Merges after a refused revision before the save gives up and shows the banner. */
const MAX_MERGES = 3;

export type { SyncNoticeItem };
export const JOURNAL_REFUSED =
  'As alterações ainda não enviadas ao servidor não puderam ser guardadas neste computador (armazenamento do navegador cheio ou bloqueado). Não feche a página até que sejam salvas.';
const refusedMessage = (what: string[], why: string) =>
  `O servidor recusou estas alterações, que foram desfeitas: ${what.join('; ')}. ${why}`;

export interface SyncStatus {
  stateLoaded: boolean;
  /** Why the document could not be loaded; the frame blocks editing while it is set. */
  loadError: string;
  saveError: string;
  /** The server answered that the session has ended. */
  sessionEnded: boolean;
  /** What another computer's save kept out, each kept until the user dismisses it. */
  notices: SyncNoticeItem[];
  /** Browser storage refused the journal: the pending changes live only on this page. */
  journalError: string;
}

/** What the engine needs from the page; tests give their own. */
export interface SyncEnvironment {
  load: () => Promise<unknown | null>;
  /** The server's current revision (GET "/api/state/revision"). */
  revision?: () => Promise<number>;
  save: (doc: ServerState, options: SaveOptions) => Promise<StateSaveResult>;
  /** The credit delay written at every save. */
  advanceDays: () => number;
  /** Hands slices the engine set itself (a load or a merge) to the frame. */
  apply: (slices: StateSlices) => void;
  /** Writes slices to browser storage at once, before a newer base is recorded beside them. */
  persist: (slices: StateSlices) => void;
  /** The signed-in user's pending changes in browser storage; `write` is false when storage refused them. */
  journal: {
    read: (user: number) => JournalEntry[] | null;
    write: (user: number, entries: readonly JournalEntry[]) => boolean;
    /** An earlier version's whole-document base beside the mirror, taken once. */
    takeLegacy?: () => unknown | null;
  };
  /** The notices shared by the browser's tabs: add and dismiss work on the stored list. */
  noticeStore: {
    read: () => SyncNoticeItem[];
    add: (text: string, shown: readonly SyncNoticeItem[]) => SyncNoticeItem[];
    dismiss: (id: number, shown: readonly SyncNoticeItem[]) => SyncNoticeItem[];
  };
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
  /** The signed-in user (none: saving stops); the loaded document is applied once it is known. */
  setUser: (user: number | null) => void;
  /** Another tab changed the stored notices. */
  noticesChanged: (list: SyncNoticeItem[]) => void;
  retryLoad: () => void;
  /** Asks the server whether another computer saved since; a newer document is merged in as after a 409. */
  check: () => Promise<void>;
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
  let status: SyncStatus = {
    stateLoaded: !server, loadError: '', saveError: '', sessionEnded: false, notices: server ? env.noticeStore.read() : [], journalError: '',
  };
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
  /** `base` as slices: what the journal's entries are taken against. */
  let baseSlices: StateSlices | null = null;
  let loaded = !server;
  let user: number | null = null;
  let stopped = false;
  /** A document that arrived before the user was known. */
  let waiting: Doc | null = null;
  let queue: Promise<void> = Promise.resolve();
  let running = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let loadAttempt = 0;
  let loadFailures = 0;
  let loadRetry: ReturnType<typeof setTimeout> | null = null;
  let checking = false;
  /** The journal as last written, so an unchanged one is not written again. */
  let written = '';

  const documentOf = (from: StateSlices) => buildDocument(from, revision, env.advanceDays(), base ?? {});
  const share = (doc: Doc, slices: StateSlices) => {
    base = doc;
    baseSlices = slices;
  };

  /** Writes the user's pending changes (what `latest` holds beyond the base) at once. */
  const recordJournal = () => {
    if (!server || user === null || !baseSlices) return;
    const entries = journalEntries(baseSlices, latest);
    const text = JSON.stringify(entries);
    if (text === written && !status.journalError) return;
    const ok = env.journal.write(user, entries);
    written = ok ? text : '';
    update({ journalError: ok ? '' : JOURNAL_REFUSED });
  };
  const adopt = (next: StateSlices) => {
    latest = next;
    env.apply(next);
  };
  const addNotice = (text: string) => {
    if (!text) return;
    update({ notices: env.noticeStore.add(text, status.notices) });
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
    if (stopped || loaded || !status.loadError || user === null) return;
    const wait = LOAD_RETRY_MS[Math.min(loadFailures, LOAD_RETRY_MS.length) - 1] ?? LOAD_RETRY_MS[0];
    loadRetry = setTimeout(() => {
      loadRetry = null;
      runLoad();
    }, wait);
  };
  /** The server's document replaces the slices, with the user's own pending changes laid over it. */
  const finishLoad = (serverDoc: Doc, owner: number) => {
    waiting = null;
    const shared = slicesFromDocument(serverDoc);
    let pending = env.journal.read(owner);
    if (!pending) {
      // Unsaved changes of an earlier version: the mirror against its base, given to whoever signs in first.
      const legacy = env.journal.takeLegacy?.();
      if (legacy) pending = journalEntries(slicesFromDocument(legacy).slices, latest);
    }
    let next = shared.slices;
    if (pending?.length) {
      const merged = applyEntries(serverDoc, pending, env.advanceDays());
      next = slicesFromDocument(merged.document).slices;
      addNotice(notAppliedMessage(merged.notApplied));
    }
    revision = shared.revision;
    share(serverDoc, shared.slices);
    adopt(next);
    env.persist(next);
    written = pending?.length ? '' : '[]';
    recordJournal();
    loaded = true;
    update({ loadError: '', stateLoaded: true });
    scheduleSave();
  };
  const runLoad = () => {
    clearLoadRetry();
    const attempt = ++loadAttempt;
    update({ loadError: '' }); // the loading screen shows while an attempt runs
    env.load().then(
      (doc) => {
        if (stopped || attempt !== loadAttempt || doc === null || doc === undefined) return;
        if (user === null) waiting = asDoc(doc);
        else finishLoad(asDoc(doc), user);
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
  const canSave = () => !stopped && user !== null && !status.sessionEnded && base !== null;

  /** After a save: the journal keeps only what the slices hold beyond it. */
  const settle = () => {
    update({ saveError: '' });
    recordJournal();
  };

  /**
   * The server forbade the save (403): the changes are sent list by list,
   * and a list it still forbids record by record, so that every change it
   * allows goes through; the ones it refuses are undone here and named.
   */
  const saveAllowed = async (options: SaveOptions, why: string): Promise<void> => {
    if (!baseSlices || !base) return;
    const entries = journalEntries(baseSlices, latest);
    const lists = [...new Set(entries.map((e) => e.list))];
    const groups: JournalEntry[][] = lists.map((list) => entries.filter((e) => e.list === list));
    const refused: JournalEntry[] = [];
    let reason = why;
    const attempt = async (group: JournalEntry[]): Promise<'saved' | 'refused'> => {
      const slices = placeEntries(baseSlices as StateSlices, group, 'value');
      const doc = documentOf(slices);
      try {
        const result = await env.save(doc, options);
        revision = result.revision;
        share({ ...doc, revision: result.revision }, slices);
        return 'saved';
      } catch (error) {
        if (statusOf(error) !== 403) throw error;
        reason = saveErrorText(error);
        return 'refused';
      }
    };
    while (groups.length) {
      const group = groups.shift() as JournalEntry[];
      if ((await attempt(group)) === 'saved') continue;
      if (group.length > 1) groups.unshift(...group.map((e) => [e]));
      else refused.push(...group);
    }
    if (refused.length) {
      // What the user did meanwhile stays; only the refused records go back to the server's.
      const undo = refused.map((e): JournalEntry => ('from' in e ? { list: e.list, key: e.key, value: e.from } : { list: e.list, key: e.key }));
      adopt(placeEntries(latest, undo, 'value'));
      const personOf = (record: unknown) => describePerson(record, latest);
      addNotice(refusedMessage(refused.map((e) => describeEntry(e, personOf)), reason));
    }
    settle();
  };

  const saveStep = async (options: SaveOptions) => {
    if (!canSave()) return;
    let doc = documentOf(latest);
    let snapshot = latest;
    for (let merges = 0; ; ) {
      if (sameContent(doc, base)) {
        settle();
        return;
      }
      let failure: unknown;
      try {
        const result = await env.save(doc, options);
        revision = result.revision;
        share({ ...doc, revision: result.revision }, snapshot);
        settle();
        return;
      } catch (error) {
        failure = error;
      }
      if (statusOf(failure) === 409 && merges < MAX_MERGES) {
        merges += 1;
        try {
          // Another computer saved first: lay this computer's changes over its document.
          mergeIn(asDoc(await env.load()));
          snapshot = latest;
          doc = documentOf(snapshot);
          continue;
        } catch (error) {
          failure = error;
        }
      }
      if (statusOf(failure) === 403) {
        try {
          await saveAllowed(options, saveErrorText(failure));
          if (!sameSlices(latest, baseSlices)) scheduleSave();
          return;
        } catch (error) {
          failure = error;
        }
      }
      if (statusOf(failure) === 401) {
        endSession();
        recordJournal();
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

  /** Lays this computer's changes over a newer document of the server, naming what another computer kept out. */
  const mergeIn = (serverDoc: Doc) => {
    const merged = mergeDocuments(base, documentOf(latest), serverDoc);
    const next = slicesFromDocument(merged.document).slices;
    const shared = slicesFromDocument(serverDoc);
    share(serverDoc, shared.slices);
    revision = shared.revision;
    adopt(next);
    env.persist(next);
    recordJournal();
    addNotice(notAppliedMessage(merged.notApplied));
  };

  /** Appends a save step; with an idle queue it starts at once (so a request can leave with the page). */
  const enqueueSave = (options: SaveOptions = {}) => enqueue(() => saveStep(options));
  const enqueue = (run: () => Promise<void>) => {
    const step = () => run().finally(() => void (running -= 1));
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
      // Every change is in the journal before anything else happens: a crash right after it loses nothing.
      recordJournal();
      scheduleSave();
    },
    setUser(value) {
      if (user === value) return;
      user = value;
      if (value === null) {
        clearTimer();
        clearLoadRetry();
        return;
      }
      if (waiting && !loaded) finishLoad(waiting, value);
      scheduleLoadRetry();
      if (loaded) scheduleSave();
    },
    noticesChanged(list) {
      update({ notices: list });
    },
    retryLoad: () => runLoad(),
    async check() {
      if (!env.revision || checking || !loaded || !canSave()) return;
      checking = true;
      try {
        if ((await env.revision()) <= revision) return;
        // In the save queue, so it never crosses a save under way.
        await enqueue(async () => {
          const doc = asDoc(await env.load());
          if (!canSave() || slicesFromDocument(doc).revision <= revision) return;
          mergeIn(doc);
          if (!sameSlices(latest, baseSlices)) scheduleSave();
        });
      } catch (error) {
        // The next check, or the next save, tries again.
        console.error('Falha ao consultar o D1', error);
      } finally {
        checking = false;
      }
    },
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
      update({ notices: env.noticeStore.dismiss(id, status.notices) });
    },
    stop() {
      stopped = true;
      clearTimer();
      clearLoadRetry();
    },
  };
}

function describePerson(record: unknown, slices: StateSlices): string {
  const id = record && typeof record === 'object' ? (record as { employeeId?: unknown }).employeeId : undefined;
  const person = slices.employees.find((e) => e.id === id);
  return person?.employee?.trim() || 'funcionário sem nome';
}
