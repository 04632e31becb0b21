import type { BrowserContext, Page } from 'playwright-core';

export interface LaunchedChromium {
  context: BrowserContext;
  page: Page;
  close(): Promise<void>;
}

export function launchChromium(
  allowedOrigins: string | string[],
  options?: { locale?: string; args?: string[]; ignoreHTTPSErrors?: boolean },
): Promise<LaunchedChromium>;
