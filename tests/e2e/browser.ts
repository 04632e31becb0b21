// Helpers of the end-to-end tests: the browser (the shared headless chromium
// launcher), the built site and the API double that serves it.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDouble, type RunningDouble } from '../api-double/server.mjs';
import { launchChromium, type LaunchedChromium } from '../chromium.mjs';

export const REPO_ROOT = fileURLToPath(new URL('../..', import.meta.url));
export const DIST = join(REPO_ROOT, 'dist');

export type Browser = LaunchedChromium;

/** Launches chromium with a fresh profile; only the given origins may be reached. */
export function launchBrowser(allowedOrigins: string[], options: { ignoreHTTPSErrors?: boolean } = {}): Promise<Browser> {
  return launchChromium(allowedOrigins, options);
}

/** Builds the web site once when dist/ is missing (the CI builds it before the tests). */
export function ensureBuilt(): void {
  if (existsSync(join(DIST, 'index.html'))) return;
  execFileSync('npm', ['run', 'build'], { cwd: REPO_ROOT, stdio: 'inherit' });
}

export interface ServedSite {
  /** The page's base URL, e.g. "http://127.0.0.1:40123". */
  url: string;
  double: RunningDouble;
  close(): Promise<void>;
}

/**
 * Serves dist/ from the API double. On 127.0.0.1 the page runs in local mode
 * (and must send no API request); on 127.0.0.2, another loopback address, the
 * same build runs in server mode against the double on its own origin.
 */
export async function serveSite(mode: 'local' | 'server', options: { siteHeaders?: boolean } = {}): Promise<ServedSite> {
  ensureBuilt();
  const double = await startDouble({ host: mode === 'local' ? '127.0.0.1' : '127.0.0.2', staticDir: DIST, siteHeaders: options.siteHeaders });
  return { url: double.url, double, close: () => double.close() };
}
