// Types of the API double for the TypeScript tests that drive it.

export interface DoubleOptions {
  port?: number;
  host?: string;
  https?: boolean;
  /** File path or PEM text. */
  cert?: string;
  /** File path or PEM text. */
  key?: string;
  /** A built site served on the same origin, with index.html for unknown paths. */
  staticDir?: string;
  /** Answer the static files with the headers of the site's "_headers" rules. */
  siteHeaders?: boolean;
}

export type SwitchMode = 'none' | 'delay' | 'fail' | 'redirect' | 'html500' | 'no-content-type' | 'stall-after-headers';

export interface SwitchRule {
  path: string;
  /** Any method when left out. */
  method?: string;
  mode: SwitchMode;
  ms?: number;
  status?: number;
  location?: string;
  error?: string;
  /** Applies to this many requests, then clears itself; every request when left out. */
  times?: number;
}

export interface LoggedRequest {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
}

export interface DoubleControl {
  reset(): void;
  switch(rule: SwitchRule): void;
  /** Ends every session: the next request with a session cookie answers 401. */
  expireSessions(): void;
  log(): LoggedRequest[];
  state(): Record<string, unknown> & { revision: number };
}

export interface RunningDouble {
  url: string;
  server: import('node:http').Server;
  close(): Promise<void>;
  control: DoubleControl;
}

export const SESSION_COOKIE: string;
export const SWITCH_MODES: SwitchMode[];
export const WARNING_REASON: string;
export function guessGender(name: unknown): string;
export function startDouble(opts?: DoubleOptions): Promise<RunningDouble>;
export function makeThrowawayCert(): { cert: string; key: string; dir: string; remove(): void };

export interface Endpoint {
  method: string;
  path: string;
  bodyLimit: number;
}

/** "METHOD path" of every endpoint to its handler; throws when the two lists differ. */
export function routeTable<H>(endpoints: readonly Endpoint[], handlers: Record<string, H>): Map<string, H>;
