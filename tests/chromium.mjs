// Headless Debian chromium for the end-to-end tests, the benchmarks and the
// screenshot tool. Each launch gets a fresh profile, and every request that
// leaves the given origins is refused, so no run touches the network or a
// previous run's storage.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const CHROMIUM = '/usr/bin/chromium';

const ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** Returns the context, its first page and a `close` that also removes the profile. */
export async function launchChromium(allowedOrigins, { locale = 'pt-BR', args = [], ignoreHTTPSErrors = false } = {}) {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} não encontrado: apt-get install -y chromium`);
  const origins = [allowedOrigins].flat();
  const profile = mkdtempSync(join(tmpdir(), 'tarvo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: [...ARGS, ...args],
    viewport: { width: 1440, height: 900 },
    locale,
    ignoreHTTPSErrors,
  });
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    // The browser's built-in PDF viewer loads its own pages and resources; none reaches the network.
    const builtIn = url.protocol === 'chrome-extension:' || url.protocol === 'chrome:';
    return builtIn || origins.includes(url.origin) ? route.continue() : route.abort('blockedbyclient');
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
