// The set-up every end-to-end file shares: one served site per file and a
// fresh browser (fresh profile) per test, closed again afterwards.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import type { Page } from 'playwright-core';
import { launchBrowser, serveSite, type Browser, type ServedSite } from './browser.ts';

export interface E2eApp {
  readonly site: ServedSite;
  readonly page: Page;
}

export interface E2eOptions {
  /** Puts the API double back to its seeded state before each test. */
  resetDouble?: boolean;
  /** Serves the site with the headers of its "_headers" rules, as a deployment would. */
  siteHeaders?: boolean;
}

/** Registers the hooks; read `site` and `page` inside tests and later hooks. */
export function useApp(mode: 'local' | 'server', options: E2eOptions = {}): E2eApp {
  let site: ServedSite;
  let browser: Browser;
  beforeAll(async () => {
    site = await serveSite(mode, { siteHeaders: options.siteHeaders });
  });
  afterAll(() => site?.close());
  beforeEach(async () => {
    if (options.resetDouble) site.double.control.reset();
    browser = await launchBrowser([site.url]);
  });
  afterEach(() => browser?.close());
  return {
    get site() {
      return site;
    },
    get page() {
      return browser.page;
    },
  };
}

/**
 * Puts `items` into the page's browser storage before its own scripts run,
 * once per test: a reload keeps what the page has written since. Writing
 * storage from outside and then reloading races the page's own coalesced
 * write, which lands when the page is left.
 */
export async function seedStorage(page: Page, items: Record<string, string>): Promise<void> {
  await page.addInitScript((entries) => {
    if (sessionStorage.getItem('e2e-seeded')) return;
    sessionStorage.setItem('e2e-seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, items);
}
