// The one road to the API server. In a browser the request goes to the page's
// own origin; in the desktop shell the host forwards it (`api_request`), because
// the window's security policy admits no other host.
import { isDesktop } from './runMode.ts';
import { invokeCommand } from './desktop.ts';
import { fetchOrExplain } from './networkFailure.ts';

export interface ApiRequestOptions {
  method?: string;
  headers?: Record<string, string>;
  body?: BodyInit | null;
  /** Browser path only: ends the request (the host keeps its own deadline). */
  signal?: AbortSignal;
  /** Browser path only: the request may outlive the page. */
  keepalive?: boolean;
}

/** Arguments of the host command `api_request`. */
export interface ApiRequestArgs {
  path: string;
  method: string;
  body: string | null;
}

/** The host's answer to `api_request` and `desktop_login`; a non-2xx status is a result, not an error. */
export interface ApiResponse {
  status: number;
  body: string;
  contentType: string;
}

export const INVALID_ENDPOINT = 'Endpoint inválido.';
export const API_UNAVAILABLE = 'A API do sistema ainda não está disponível nesta versão. Atualize a página com Ctrl+F5.';
export const INVALID_FORMAT = 'O servidor respondeu em um formato inválido. Atualize a página e tente novamente.';
export const OPERATION_FAILED = 'Não foi possível concluir a operação.';
/** The host's sentence for an answer that could not be read. */
export const READ_FAILED = 'Não foi possível ler a resposta da API.';

// Statuses whose responses must not carry a body (the Response constructor refuses one).
const NULL_BODY_STATUSES = new Set([204, 205, 304]);

export function isApiPath(path: string): boolean {
  return path.startsWith('/api/') && !path.includes('..');
}

export async function apiFetch(path: string, options: ApiRequestOptions = {}): Promise<Response> {
  if (!isApiPath(path)) throw new Error(INVALID_ENDPOINT);
  if (!isDesktop()) {
    return fetchOrExplain(path, { ...options, credentials: 'same-origin' });
  }
  // The host sets Accept and Content-Type itself, so the caller's headers stay here.
  const args: ApiRequestArgs = {
    path,
    method: options.method ?? 'GET',
    body: typeof options.body === 'string' ? options.body : null,
  };
  const answer = await invokeCommand<ApiResponse>('api_request', { ...args });
  // A page response can only carry a status from 200 to 599: any other (an
  // interim 1xx, or a server's invented code) is a failed request, rejected
  // like the host's own failures with its plain sentence.
  if (!Number.isInteger(answer.status) || answer.status < 200 || answer.status > 599) throw READ_FAILED;
  return new Response(NULL_BODY_STATUSES.has(answer.status) ? null : answer.body, {
    status: answer.status,
    headers: { 'Content-Type': answer.contentType },
  });
}

/** The non-empty `error` text of a parsed error body, if it has one. */
export function errorText(value: unknown): string | undefined {
  if (value && typeof value === 'object') {
    const error = (value as { error?: unknown }).error;
    if (typeof error === 'string' && error !== '') return error;
  }
  return undefined;
}

export async function apiJson<T = unknown>(path: string, options?: ApiRequestOptions): Promise<T> {
  const response = await apiFetch(path, options);
  const text = await response.text();
  const contentType = response.headers.get('Content-Type') ?? '';
  // An HTML answer means the API is not deployed where the page is: tell the
  // user to reload rather than showing a parse error.
  if (!contentType.includes('application/json')) throw new Error(API_UNAVAILABLE);
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new Error(INVALID_FORMAT);
  }
  if (response.status < 200 || response.status > 299) {
    throw new Error(errorText(value) ?? OPERATION_FAILED);
  }
  return value as T;
}
