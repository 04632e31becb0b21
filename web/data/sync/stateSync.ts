// The state document exchanged with the server: every business slice in one
// JSON object with a revision. Loading replaces the frame's slices; saving
// sends the whole document back, one save at a time. Every request has a
// deadline, so one that never ends cannot hold the saves behind it.
import { apiFetch, errorText } from '../../bridge/apiFetch.ts';
import { usesServer } from '../../bridge/runMode.ts';
import { DOCUMENT_PLACES, SLICES, type StateSlices } from '../../shared/domain/slices';
import { unionStores } from '../storage';
import { jsonEqual } from '../../shared/domain/jsonEqual.ts';

export interface ServerState {
  revision: number;
  /** The settings lists of the slice table, the credit delay, and what a later version may add. */
  settings: { advanceDays: number } & Record<string, unknown>;
  /** The top lists of the slice table, and fields a later version of the system may add: sent back as they came. */
  [field: string]: unknown;
}

export interface StateSaveResult {
  revision: number;
}

export type { StateSlices };

export const SAVE_FAILED = 'Não foi possível salvar no banco.';
export const STATE_DEADLINE_MS = 30_000;
export const TIMED_OUT = 'O servidor não respondeu a tempo. As alterações continuam na tela e serão enviadas de novo.';
const statusMessage = (status: number) => `D1 respondeu ${status}`;

/** A refused state request; `status` tells a stale revision (409) and an ended session (401) apart. */
export class StateRequestError extends Error {
  constructor(message: string, readonly status: number) {
    super(message);
  }
}

export const statusOf = (reason: unknown): number => (reason instanceof StateRequestError ? reason.status : 0);

/**
 * Runs a request, answer body included, within `ms`. In a browser the request
 * is aborted; on the desktop path the host ends it later by its own deadline,
 * and the page no longer waits for it.
 */
export function withDeadline<T>(run: (signal: AbortSignal) => Promise<T>, ms: number = STATE_DEADLINE_MS): Promise<T> {
  const controller = new AbortController();
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      controller.abort();
      reject(new Error(TIMED_OUT));
    }, ms);
    run(controller.signal).then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (reason) => {
        clearTimeout(timer);
        reject(reason);
      },
    );
  });
}

export async function loadState(): Promise<unknown | null> {
  if (!usesServer()) return null;
  return withDeadline(async (signal) => {
    const response = await apiFetch('/api/state', { method: 'GET', headers: { Accept: 'application/json' }, signal });
    if (!response.ok) throw new StateRequestError(statusMessage(response.status), response.status);
    return JSON.parse(await response.text());
  });
}

/** The server's current revision alone: a cheap way to learn that another computer saved. */
export async function loadRevision(): Promise<number> {
  return withDeadline(async (signal) => {
    const response = await apiFetch('/api/state/revision', { method: 'GET', headers: { Accept: 'application/json' }, signal });
    if (!response.ok) throw new StateRequestError(statusMessage(response.status), response.status);
    const revision = Number((JSON.parse(await response.text()) as { revision?: unknown })?.revision);
    if (!Number.isFinite(revision)) throw new Error('revision');
    return revision;
  });
}

const KEEPALIVE_LIMIT = 60_000;

export interface SaveOptions {
  /** Lets the request outlive the page (sent while the page is being left). */
  keepalive?: boolean;
}

export async function saveState(document: ServerState, options: SaveOptions = {}): Promise<StateSaveResult> {
  if (!usesServer()) return { revision: document.revision };
  const body = JSON.stringify(document);
  return withDeadline(async (signal) => {
    const response = await apiFetch('/api/state', {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json' },
      body,
      signal,
      // Browsers refuse a request that outlives the page above 64 KiB.
      ...(options.keepalive && body.length < KEEPALIVE_LIMIT ? { keepalive: true } : {}),
    });
    let answer: unknown;
    try {
      answer = JSON.parse(await response.text());
    } catch {
      answer = {};
    }
    if (!response.ok) throw new StateRequestError(errorText(answer) ?? statusMessage(response.status), response.status);
    const revision = Number((answer as { revision?: unknown })?.revision);
    return { revision: revision ? revision : document.revision };
  });
}

const listOr = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const objectOr = (value: unknown): Record<string, unknown> => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {});

/** The slices and revision a loaded document gives. A missing list loads as empty; a slice kept in two places, as the union of both. */
export function slicesFromDocument(doc: unknown): { revision: number; slices: StateSlices } {
  const d = (doc && typeof doc === 'object' ? doc : {}) as Record<string, unknown>;
  const holders = { top: d, settings: objectOr(d.settings) };
  const revision = Number(d.revision);
  const slices = Object.fromEntries(SLICES.map((slice) => {
    const values = slice.document.map((place) => holders[place.at][place.key]);
    if (slice.kind === 'map') return [slice.name, objectOr(values[0])];
    return [slice.name, values.length > 1 ? unionStores(...values) : listOr(values[0])];
  }));
  return { revision: Number.isFinite(revision) ? revision : 0, slices: slices as StateSlices };
}

/**
 * The document to send: the slices laid over the last document loaded or
 * saved, so that fields this version does not know go back unchanged.
 */
export function buildDocument(slices: StateSlices, revision: number, advanceDays: number, base: unknown = {}): ServerState {
  const previous = objectOr(base);
  const top: Record<string, unknown> = {};
  const settings: Record<string, unknown> = { ...objectOr(previous.settings), advanceDays };
  for (const place of DOCUMENT_PLACES) (place.at === 'top' ? top : settings)[place.key] = slices[place.slice.name];
  return { ...previous, revision, ...top, settings: settings as ServerState['settings'] };
}

/**
 * Whether two documents hold the same data. The revision and the credit delay
 * (this computer's own setting, sent with every save) do not count: opening
 * the application must not save.
 */
export function sameContent(a: unknown, b: unknown): boolean {
  const strip = (doc: unknown) => {
    const { revision: _r, settings, ...rest } = (doc && typeof doc === 'object' ? doc : {}) as Record<string, unknown>;
    const { advanceDays: _a, ...otherSettings } = (settings && typeof settings === 'object' ? settings : {}) as Record<string, unknown>;
    return { ...rest, settings: otherSettings };
  };
  return jsonEqual(strip(a), strip(b));
}

/** The banner text of a failed save. */
export function saveErrorText(reason: unknown): string {
  return reason instanceof Error ? reason.message : SAVE_FAILED;
}
