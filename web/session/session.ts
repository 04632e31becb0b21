// Who is signed in. In local mode there is no server and the built-in
// administrator is the user; in server mode the server's session cookie decides.
import { apiFetch, apiJson } from '../bridge/apiFetch.ts';
import { usesServer } from '../bridge/runMode.ts';
import { MODULE_IDS, type ModuleId, type UserRole } from '../shared/domain/modules.ts';
import { KEYS, readKey, removeKey, writeKey } from '../data/storage';

export interface SessionUser {
  id: number;
  username: string;
  fullName: string;
  role: UserRole;
  modules: ModuleId[];
  storeAccess: string[];
}

/** Answer of GET "/api/auth/status". */
export interface AuthStatus {
  needsSetup: boolean;
}

/** Answer of GET "/api/auth/session": the user, or null without a session. */
export interface SessionResponse {
  user: Record<string, unknown> | null;
}

/** The user of a local installation: works with everything, on browser storage only. */
export const LOCAL_ADMIN: SessionUser = {
  id: 0,
  username: 'local',
  fullName: __LOCAL_ADMIN_NAME__,
  role: 'admin',
  modules: [...MODULE_IDS],
  storeAccess: ['*'],
};

function localAdmin(): SessionUser {
  return { ...LOCAL_ADMIN, modules: [...LOCAL_ADMIN.modules], storeAccess: [...LOCAL_ADMIN.storeAccess] };
}

const MODULE_SET = new Set<string>(MODULE_IDS);

/**
 * Module list from the server's value: a list, or a comma-separated text (an
 * older server format); unknown entries are dropped, nothing is trimmed.
 */
export function normalizeModules(value: unknown): ModuleId[] {
  const items: unknown[] = Array.isArray(value) ? value : String(value || 'people,finance,transit').split(',');
  return items.filter((item): item is ModuleId => typeof item === 'string' && MODULE_SET.has(item));
}

/** Store access from the server's value; "*" anywhere means all stores. */
export function normalizeStoreAccess(value: unknown): string[] {
  const items: unknown[] = Array.isArray(value) ? value : String(value || '*').split(',');
  const stores = items.map((item) => String(item).trim()).filter((item) => item !== '');
  return stores.includes('*') ? ['*'] : stores;
}

/** Administrators always reach the administrative module. */
export function withAdminModules(role: unknown, modules: ModuleId[]): ModuleId[] {
  return role === 'admin' && !modules.includes('administrative') ? [...modules, 'administrative'] : modules;
}

function firstText(...values: unknown[]): string {
  for (const value of values) if (typeof value === 'string' && value !== '') return value;
  return '';
}

function isBlank(value: unknown): boolean {
  return value === undefined || value === null || value === '';
}

/** Builds the session user from the server's `user` object (both field spellings accepted). */
export function sessionUserFrom(user: Record<string, unknown>): SessionUser {
  return {
    id: user.id as number,
    username: user.username as string,
    fullName: firstText(user.fullName, user.full_name, user.username),
    role: user.role as UserRole,
    modules: withAdminModules(user.role, normalizeModules(user.modules)),
    storeAccess: normalizeStoreAccess(isBlank(user.storeAccess) ? user.store_access : user.storeAccess),
  };
}

export async function fetchNeedsSetup(): Promise<boolean> {
  if (!usesServer()) return false;
  const status = await apiJson<AuthStatus>('/api/auth/status', { method: 'GET' });
  return status.needsSetup;
}

export async function fetchSessionUser(): Promise<SessionUser | null> {
  if (!usesServer()) return localAdmin();
  // Signed out here while the server could not be told: nobody is signed in until a new sign-in.
  if (signOutPending()) {
    await logout().catch(() => undefined);
    return null;
  }
  const response = await apiFetch('/api/auth/session', { method: 'GET', headers: { Accept: 'application/json' } });
  if (response.status < 200 || response.status > 299) return null;
  const parsed = JSON.parse(await response.text()) as Partial<SessionResponse> | null;
  const user = parsed?.user as unknown;
  if (user === undefined || user === null || user === false) return null;
  return sessionUserFrom(user as Record<string, unknown>);
}

/** Wait before a sign-out the server did not receive is sent again. */
export const SIGN_OUT_RETRY_MS = 10_000;
let signOutRetry: ReturnType<typeof setTimeout> | undefined;

export function signOutPending(): boolean {
  return readKey(KEYS.signOutPending) === '1';
}

/** Calls `signedOut` when another tab of this browser signs out; returns the unsubscribe. */
export function onSignOutElsewhere(signedOut: () => void): () => void {
  const listen = (event: StorageEvent) => {
    if (event.key === KEYS.signOutPending && event.newValue === '1') signedOut();
  };
  window.addEventListener('storage', listen);
  return () => window.removeEventListener('storage', listen);
}

/**
 * Ends the session. This browser counts as signed out from the first moment,
 * also across reloads, until the server has answered the sign-out; while it
 * cannot be reached the sign-out is sent again now and then.
 */
export async function logout(): Promise<void> {
  if (!usesServer()) return;
  writeKey(KEYS.signOutPending, '1');
  clearTimeout(signOutRetry);
  try {
    await apiFetch('/api/auth/logout', { method: 'POST' });
  } catch (failure) {
    signOutRetry = setTimeout(() => void logout().catch(() => undefined), SIGN_OUT_RETRY_MS);
    throw failure;
  }
  removeKey(KEYS.signOutPending);
}
