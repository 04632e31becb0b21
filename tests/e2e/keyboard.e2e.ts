// Keyboard, focus and contrast in local mode, in both themes: the main texts
// reach 4.5:1 (large text 3:1), a focused field shows a border that stands out,
// and a dialog opened by keyboard keeps the focus and gives it back.
import { beforeEach, describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';
import { measureContrast, type FocusBorder, type LowContrast } from './contrast.mjs';
import { registerFixture } from '../../bench/web/fixture.mjs';

const app = useApp('local');

async function open(page: string, theme: 'light' | 'dark', module = 'people') {
  await app.page.addInitScript(([entries, page, theme, module]) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(entries as Record<string, string>)) localStorage.setItem(key, value);
    localStorage.setItem('tarvo_current_module', module as string);
    localStorage.setItem('tarvo_current_page', page as string);
    localStorage.setItem('fendral_theme', theme as string);
  }, [registerFixture(12), page, theme, module] as const);
  await app.page.goto(`${app.site.url}/`);
  await app.page.getByRole('heading', { level: 1 }).first().waitFor();
  // Past the pages' entrance animation, which starts from transparent.
  await app.page.waitForTimeout(500);
}

beforeEach(async () => {
  await app.page.emulateMedia({ reducedMotion: 'reduce' });
});

describe.each(['light', 'dark'] as const)('%s theme', (theme) => {
  it('shows the overview, the register and the occurrences with readable texts', async () => {
    for (const page of ['Visão geral', 'Funcionários', 'Ocorrências']) {
      await open(page, theme);
      expect({ page, low: (await app.page.evaluate(measureContrast, { texts: 40 })) as LowContrast[] }).toEqual({ page, low: [] });
    }
  });

  it('marks the focused search box and select with a border that stands out', async () => {
    await open('Funcionários', theme);
    for (const selector of ['input[aria-label="Pesquisar funcionário, cargo ou loja"]', 'select[aria-label="Filtrar lista por loja"]']) {
      const border = (await app.page.evaluate(measureContrast, { focus: selector })) as FocusBorder | null;
      expect(border, selector).not.toBeNull();
      expect(border!.againstBackground, selector).toBeGreaterThanOrEqual(3);
      expect(border!.againstResting, selector).toBeGreaterThan(1.5);
    }
  });
});

describe('dialogs by keyboard', () => {
  it.each([
    ['people', 'Visão geral', /Experiências vencendo/],
    ['people', 'Visão geral', /^Editar RH$/],
    ['people', 'Funcionários', /^Novo funcionário$/],
    ['people', 'Funcionários', /^Demitir funcionário$/],
    ['people', 'Ocorrências', /Faltas\s*No mês selecionado/],
    ['transit', 'Visão geral', /^Marcar recarga$/],
    ['transit', 'Visão geral', /Funcionários\s*No filtro selecionado/],
    ['transit', 'Recargas', /^Marcar como recarregado$/],
    ['finance', 'Dashboard', /Pendente/],
    ['administrative', 'Frente de Caixa', /^Visualizar /],
  ])('%s › %s: %s opens with Enter, closes with Escape and gives the focus back', async (module, page, opener) => {
    await open(page, 'light', module);
    const button = app.page.getByRole('button', { name: opener }).first();
    await button.focus();
    await app.page.keyboard.press('Enter');
    const dialog = app.page.getByRole('dialog');
    await dialog.waitFor();
    await expect.poll(() => app.page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]')))).toBe(true);
    await app.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await button.evaluate((el) => el === document.activeElement)).toBe(true);
  });


  it('opens the sheet with Enter, keeps Tab inside, closes with Escape and returns the focus', async () => {
    await open('Funcionários', 'light');
    const opener = app.page.getByRole('button', { name: 'Visualizar' }).first();
    await opener.focus();
    await app.page.keyboard.press('Enter');
    const dialog = app.page.getByRole('dialog');
    await dialog.waitFor();
    for (let i = 0; i < 4; i++) {
      await app.page.keyboard.press('Tab');
      expect(await app.page.evaluate(() => Boolean(document.activeElement?.closest('[role="dialog"]')))).toBe(true);
    }
    await app.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await opener.evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it('tabs through the employee form with one stop for the recharge day, chosen with the arrows and Enter', async () => {
    await open('Funcionários', 'light');
    const opener = app.page.getByRole('button', { name: 'Novo funcionário' });
    await opener.focus();
    await app.page.keyboard.press('Enter');
    const dialog = app.page.getByRole('dialog', { name: 'Novo funcionário' });
    await dialog.waitFor();
    await dialog.getByPlaceholder('Nome do funcionário').focus();
    // What each Tab reaches, until the save button.
    const stops: string[] = [];
    for (let i = 0; i < 80 && stops.at(-1) !== 'Salvar funcionário'; i++) {
      await app.page.keyboard.press('Tab');
      stops.push(await app.page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        if (el.closest('[role="group"][aria-label="Dia mensal da recarga"]')) return 'dia';
        return el.closest('label')?.querySelector('span')?.textContent ?? el.textContent?.trim() ?? el.tagName;
      }));
    }
    expect(stops.at(-1), stops.join(' > ')).toBe('Salvar funcionário');
    expect(stops.filter((s) => s === 'dia')).toHaveLength(1);
    const day = stops.indexOf('dia');
    expect(stops.slice(day - 2, day).some((s) => /^Valor diário/.test(s)), stops.join(' > ')).toBe(true);
    expect(stops[day + 1]).toBe('Prazo para liberar o crédito');

    // Back on the chosen day: the arrows move, Enter chooses.
    const picker = dialog.getByRole('group', { name: 'Dia mensal da recarga' });
    await picker.locator('button[tabindex="0"]').focus();
    const before = Number(await picker.locator('button[aria-pressed="true"]').textContent());
    await app.page.keyboard.press(before > 1 ? 'ArrowLeft' : 'ArrowRight');
    await app.page.keyboard.press('Enter');
    const after = Number(await picker.locator('button[aria-pressed="true"]').textContent());
    expect(after).toBe(before > 1 ? before - 1 : before + 1);
    expect(await picker.locator('button[tabindex="0"]').count()).toBe(1);

    await app.page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await opener.evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it('picks an employee with the arrow keys and Enter, then records with Enter', async () => {
    await open('Ocorrências', 'light');
    const form = app.page.getByRole('form', { name: 'Registrar ocorrência' });
    const picker = form.getByPlaceholder('Pesquisar funcionário...');
    await picker.fill('a');
    await app.page.keyboard.press('ArrowDown');
    const chosen = await app.page.getByRole('option', { selected: true }).locator('span').first().textContent();
    await app.page.keyboard.press('Enter');
    expect(await picker.inputValue()).toBe(chosen);
    await picker.press('Enter');
    await app.page.getByText('Falta registrado com sucesso').waitFor();
    // The confirmation is shown fully opaque, not just present.
    await expect.poll(() => app.page.getByTestId('toast').evaluate((el) => getComputedStyle(el).opacity)).toBe('1');
  });
});
