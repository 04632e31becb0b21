// What lets unsaved changes outlive the page: each user's pending changes as
// record-level entries (journal.ts) under a key of that user's own, written
// at every change. The next page life of the same user lays them over the
// server's document; another user who signs in on this computer neither sees
// nor sends them, and they wait for their owner.
import { KEYS, readKey, removeKey, writeKey } from '../storage';
import { SLICE_NAMES, SLICE_STORAGE, type SliceName } from '../../shared/domain/slices';
import type { JournalEntry } from './journal';

const keyOf = (user: number) => `${KEYS.journalPrefix}${user}`;

/** The pending changes `user` left on this computer, or null when there are none. */
export function readJournal(user: number): JournalEntry[] | null {
  const text = readKey(keyOf(user));
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    const entries = value && typeof value === 'object' ? (value as { entries?: unknown }).entries : undefined;
    if (!Array.isArray(entries)) return null;
    return entries.filter(
      (e): e is JournalEntry => e && typeof e === 'object' && SLICE_NAMES.includes(e.list as SliceName) && typeof e.key === 'string',
    );
  } catch {
    return null;
  }
}

/** Stores the user's pending changes (none: removes the key); false when storage refused it. */
export function writeJournal(user: number, entries: readonly JournalEntry[]): boolean {
  if (entries.length === 0) {
    removeKey(keyOf(user));
    return readKey(keyOf(user)) === null;
  }
  const text = JSON.stringify({ user, entries });
  if (writeKey(keyOf(user), text)) return true;
  // The mirror is only a copy of the server's document: the journal goes before it.
  for (const key of Object.values(SLICE_STORAGE)) removeKey(key);
  return writeKey(keyOf(user), text);
}

/**
 * The whole-document base an earlier version kept beside the mirror, whose
 * user it does not say; read once, on the first start of this version, and
 * then removed.
 */
export function takeLegacyBase(): unknown | null {
  const text = readKey(KEYS.stateBase);
  if (!text) return null;
  removeKey(KEYS.stateBase);
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}
