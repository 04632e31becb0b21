// What lets unsaved changes outlive the page. While this browser holds
// changes the server has not confirmed, the last document both shared is kept
// in browser storage next to the slices themselves (which the frame writes
// through at every change). The next page life then merges those slices into
// the server's document instead of replacing them: nothing typed is lost to a
// reload, a closed window, a sign-out or an ended session.
import { KEYS, readKey, removeKey, writeKey } from '../storage';

/** The base document kept by an earlier page life, or null when everything was saved. */
export function readPendingBase(): unknown | null {
  const text = readKey(KEYS.stateBase);
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

/** Records that the slices in storage hold changes made on top of `base`. */
export function keepPendingBase(base: unknown): void {
  // A refused write is already told by the slices' own write-through.
  writeKey(KEYS.stateBase, JSON.stringify(base), undefined, () => undefined);
}

export function clearPendingBase(): void {
  removeKey(KEYS.stateBase);
}

/** The notices of changes another computer kept out, kept until the user dismisses them. */
export function readSyncNotices(): { id: number; text: string }[] {
  try {
    const value: unknown = JSON.parse(readKey(KEYS.syncNotices) ?? '[]');
    if (!Array.isArray(value)) return [];
    return value.filter((n): n is { id: number; text: string } => n && typeof n.id === 'number' && typeof n.text === 'string');
  } catch {
    return [];
  }
}

export function writeSyncNotices(list: { id: number; text: string }[]): void {
  if (list.length === 0) removeKey(KEYS.syncNotices);
  else writeKey(KEYS.syncNotices, JSON.stringify(list), undefined, () => undefined);
}
