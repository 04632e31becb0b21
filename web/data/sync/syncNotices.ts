// The notices of changes that were not applied, kept in browser storage until
// the user dismisses them. Every tab of the browser adds and dismisses on the
// stored list itself (read, change, write at once), so two tabs never write
// their own lists over each other, and a tab opened later finds every notice.
import { KEYS, readKey, removeKey, writeKey } from '../storage';

export interface SyncNoticeItem {
  id: number;
  text: string;
}

export function readSyncNotices(): SyncNoticeItem[] {
  return parseNotices(readKey(KEYS.syncNotices));
}

export function parseNotices(text: string | null): SyncNoticeItem[] {
  try {
    const value: unknown = JSON.parse(text ?? '[]');
    if (!Array.isArray(value)) return [];
    return value.filter((n): n is SyncNoticeItem => n && typeof n.id === 'number' && typeof n.text === 'string');
  } catch {
    return [];
  }
}

function store(list: SyncNoticeItem[]): boolean {
  if (list.length === 0) {
    removeKey(KEYS.syncNotices);
    return true;
  }
  return writeKey(KEYS.syncNotices, JSON.stringify(list));
}

/** Adds a notice to the stored list; the list after it (this tab's own when storage refused it). */
export function addSyncNotice(text: string, shown: readonly SyncNoticeItem[]): SyncNoticeItem[] {
  const stored = readSyncNotices();
  if (stored.some((n) => n.text === text)) return stored;
  const id = Math.max(Date.now(), ...stored.map((n) => n.id + 1), ...shown.map((n) => n.id + 1));
  const next = [...stored, { id, text }];
  return store(next) ? next : [...shown, { id, text }];
}

/** Removes a notice from the stored list; the list after it. */
export function dismissSyncNotice(id: number, shown: readonly SyncNoticeItem[]): SyncNoticeItem[] {
  const next = readSyncNotices().filter((n) => n.id !== id);
  return store(next) ? next : shown.filter((n) => n.id !== id);
}

/** Calls `changed` with the stored list whenever another tab changes it. */
export function onSyncNoticesChanged(changed: (list: SyncNoticeItem[]) => void): () => void {
  if (typeof window === 'undefined') return () => undefined;
  const listener = (event: StorageEvent) => {
    if (event.key === KEYS.syncNotices || event.key === null) changed(parseNotices(event.newValue ?? readKey(KEYS.syncNotices)));
  };
  window.addEventListener('storage', listener);
  return () => window.removeEventListener('storage', listener);
}
