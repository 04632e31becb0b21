// The desktop title bar as the window shows it, with a stand-in host bridge
// in Chromium: its place on screen, the update panel, and print.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const app = useApp('local');

// Inside the desktop window the host injects these globals before any script.
function fakeDesktop(theme: 'light' | 'dark') {
  return `
    localStorage.setItem('fendral_theme', '${theme}');
    const answers = {
      check_desktop_update: { version: '1.2.0', notes: 'Relatórios de recarga mais rápidos.\\nCorreções no cadastro.' },
      saved_login_user: null,
      api_request: { status: 401, body: '{"error":"Sessão expirada."}', contentType: 'application/json' },
    };
    const ipc = Object.freeze({
      invoke: (command) => Promise.resolve(command in answers ? answers[command] : null),
      listen: () => Promise.resolve(() => {}),
      window: Object.freeze({
        minimize: () => Promise.resolve(), toggleMaximize: () => Promise.resolve(),
        close: () => Promise.resolve(), startDragging: () => Promise.resolve(),
        version: () => Promise.resolve('1.1.1'),
      }),
    });
    Object.defineProperty(window, '__TARVO_IPC__', { value: ipc });
    Object.defineProperty(window, '__TARVO_DESKTOP__', { value: true });`;
}

describe('desktop title bar', () => {
  for (const theme of ['light', 'dark'] as const) {
    it(`sits above the page and shows the update found (${theme})`, async () => {
      const page = app.page;
      await page.setViewportSize({ width: 1440, height: 900 });
      await page.addInitScript(fakeDesktop(theme));
      await page.goto(`${app.site.url}/`);
      const bar = page.locator('.desktop-titlebar');
      await bar.waitFor();
      expect(await bar.boundingBox()).toMatchObject({ x: 0, y: 0, width: 1440, height: 36 });
      expect(await page.evaluate(() => getComputedStyle(document.body).paddingTop)).toBe('36px');

      await page.getByRole('button', { name: 'Verificar atualizações' }).click();
      await page.getByRole('heading', { name: 'Nova versão 1.2.0' }).waitFor();
      expect(await page.getByRole('dialog', { name: 'Atualizações do aplicativo' }).textContent()).toContain(
        'Versão instalada: 1.1.1',
      );
      await page.screenshot({ path: `test-results/titlebar-${theme}.png` });

      await page.emulateMedia({ media: 'print' });
      expect(await bar.isVisible()).toBe(false);
      expect(await page.evaluate(() => getComputedStyle(document.body).paddingTop)).toBe('0px');
    });
  }

  it('is absent in a browser', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByRole('heading', { name: 'O que você deseja acessar?' }).waitFor();
    expect(await app.page.locator('.desktop-titlebar').count()).toBe(0);
    expect(await app.page.evaluate(() => document.documentElement.classList.contains('desktop-app'))).toBe(false);
  });
});
