// The sign-in screen in both themes: every text, and "Entrar" against the
// card it stands on, reads at 4.5:1 at least.
import { describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';
import { measureContrast, type LowContrast } from './contrast.mjs';

const app = useApp('server', { resetDouble: true });

describe.each(['light', 'dark'] as const)('sign-in screen, %s theme', (theme) => {
  it('keeps its texts and the "Entrar" button readable', async () => {
    const { page, site } = app;
    await page.addInitScript((t) => localStorage.setItem('fendral_theme', t), theme);
    await page.goto(`${site.url}/`);
    const button = page.getByRole('button', { name: 'Entrar' });
    await button.waitFor();
    expect((await page.evaluate(measureContrast, { texts: 40 })) as LowContrast[]).toEqual([]);
    const ratio = await button.evaluate((el) => {
      const rgb = (c: string) => (c.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
      const lum = (c: string) => {
        const [r, g, b] = rgb(c).map((v) => v / 255).map((s) => (s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      let behind = el.parentElement;
      while (behind && /rgba\(0, 0, 0, 0\)|transparent/.test(getComputedStyle(behind).backgroundColor)) behind = behind.parentElement;
      const [a, b] = [lum(getComputedStyle(el).backgroundColor), lum(getComputedStyle(behind ?? document.body).backgroundColor)];
      return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    });
    expect(ratio).toBeGreaterThanOrEqual(4.5);
  });
});
