// Headless Debian chromium for the end-to-end tests and the benchmark. Each
// launch gets a fresh profile, and every request that leaves the test servers
// is refused, so no run touches the network or a previous run's storage.
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDouble, type RunningDouble } from '../api-double/server.mjs';

export const CHROMIUM = '/usr/bin/chromium';
export const REPO_ROOT = fileURLToPath(new URL('../..', import.meta.url));
export const DIST = join(REPO_ROOT, 'dist');

const ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface Browser {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

/** Launches chromium with a fresh profile; only the given origins may be reached. */
export async function launchBrowser(allowedOrigins: string[]): Promise<Browser> {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} não encontrado: apt-get install -y chromium`);
  const profile = mkdtempSync(join(tmpdir(), 'e2e-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ARGS,
    viewport: { width: 1440, height: 900 },
    locale: 'pt-BR',
  });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    // The browser's built-in PDF viewer loads its own pages and resources; none reaches the network.
    const builtIn = url.protocol === 'chrome-extension:' || url.protocol === 'chrome:';
    const allowed = builtIn || allowedOrigins.includes(url.origin);
    return allowed ? route.continue() : route.abort('blockedbyclient');
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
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
