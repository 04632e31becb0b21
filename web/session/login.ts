// Signing in. A browser posts to the server itself; the desktop shell asks the
// host, which can also keep the login in the system's keyring.
import { apiJson, errorText, INVALID_FORMAT, type ApiResponse } from '../bridge/apiFetch.ts';
import { invokeCommand } from '../bridge/desktop.ts';
import { isDesktop, usesServer } from '../bridge/runMode.ts';
import { logout, signOutPending } from './session.ts';

/** Body of POST "/api/auth/login". */
export interface LoginRequest {
  username: string;
  password: string;
}

/** Arguments of the host command `desktop_login`; a null password asks for the saved one. */
export interface DesktopLoginArgs {
  username: string;
  password: string | null;
  remember: boolean;
}

export const LOGIN_FAILED = 'Não foi possível entrar.';

/** The host rejects with a plain sentence; the screen shows error messages, so wrap it. */
export function asError(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

function parseOrUndefined(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

async function desktopLogin(username: string, password: string, remember: boolean): Promise<unknown> {
  const args: DesktopLoginArgs = { username, password: password === '' ? null : password, remember };
  let answer: ApiResponse;
  try {
    answer = await invokeCommand<ApiResponse>('desktop_login', { ...args });
  } catch (reason) {
    throw asError(reason);
  }
  // The host reports what the server sent; its content type is not trusted here.
  const parsed = parseOrUndefined(answer.body);
  if (answer.status < 200 || answer.status > 299) throw new Error(errorText(parsed) ?? LOGIN_FAILED);
  if (parsed === undefined) throw new Error(INVALID_FORMAT);
  return parsed;
}

export async function login(username: string, password: string, remember: boolean): Promise<unknown> {
  if (!usesServer()) return { ok: true };
  // The earlier session ends on the server before a new one begins.
  if (signOutPending()) await logout().catch((reason: unknown) => Promise.reject(asError(reason)));
  if (isDesktop()) return desktopLogin(username, password, remember);
  const body: LoginRequest = { username, password };
  return apiJson('/api/auth/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

/** The user name of the login saved in the vault, or null. */
export function savedLoginUser(): Promise<string | null> {
  return invokeCommand<string | null>('saved_login_user');
}

export function forgetLogin(): Promise<void> {
  return invokeCommand<void>('forget_login');
}
