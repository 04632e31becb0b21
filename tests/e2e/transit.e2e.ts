// Transit module in local mode: a recharge confirmed from the overview shows
// in the history, on the calendar and in the sidebar's count.
import { beforeEach, describe, expect, it } from 'vitest';
import { useApp } from './harness.ts';

const app = useApp('local');

const base = {
  role: 'Caixa', hiredAt: '2024-02-01', cardType: 'Rodalto', card: '', cardDailyFare: 4.5, advance: 3,
  scheduleType: '6x1', workDays: [1, 2, 3, 4, 5], receivesTransit: true, active: true, employmentStatus: 'Ativo',
};
// With 10 March 2026 as reference day: Ana is late (day 5), Carla due (day 10), Bruno next (day 20).
const employees = [
  { ...base, id: 1, employee: 'Ana Souza', cpf: '111.111.111-11', store: 'Loja Centro', rechargeDate: '2026-01-05' },
  { ...base, id: 2, employee: 'Bruno Lima', cpf: '222.222.222-22', store: 'Loja Norte', rechargeDate: '2026-01-20' },
  { ...base, id: 3, employee: 'Carla Dias', cpf: '333.333.333-33', store: 'Loja Centro', rechargeDate: '2026-01-10' },
];

beforeEach(async () => {
  await app.page.addInitScript((db) => {
    if (localStorage.getItem('fendral_db_v3')) return;
    localStorage.setItem('fendral_db_v3', db);
    localStorage.setItem('fendral_stores_v2', JSON.stringify(['Loja Centro', 'Loja Norte']));
    localStorage.setItem('tarvo_current_module', 'transit');
    localStorage.setItem('tarvo_current_page', 'Visão geral');
  }, JSON.stringify({ employees, events: [] }));
});

const sidebar = () => app.page.getByRole('complementary', { name: 'Menu lateral' });
const pill = () => sidebar().getByTestId('recharge-pill');
const rowOf = (name: string) => app.page.getByRole('row').filter({ hasText: name });

describe('transit module', () => {
  it.each(['light', 'dark'])('shades the whole hovered row, the pinned action cell too (%s theme)', async (theme) => {
    await app.page.addInitScript((t) => localStorage.setItem('fendral_theme', t), theme);
    await app.page.goto(`${app.site.url}/`);
    const row = rowOf('Ana Souza');
    await row.hover();
    await app.page.waitForTimeout(300); // the shading fades in
    const backgrounds = await row.locator('td').evaluateAll((cells) =>
      cells.map((cell) => {
        // A cell without its own background shows the row's.
        const own = getComputedStyle(cell).backgroundColor;
        return own === 'rgba(0, 0, 0, 0)' ? getComputedStyle(cell.parentElement as Element).backgroundColor : own;
      }));
    expect(new Set(backgrounds).size, backgrounds.join(' | ')).toBe(1);
  });

  it('confirms a recharge from the overview and shows it in the history, the calendar and the sidebar count', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByLabel('Selecionar dia, mês e ano').fill('2026-03-10');
    await app.page.getByRole('heading', { name: 'Recargas prioritárias' }).waitFor();
    await expect.poll(() => pill().textContent()).toBe('2');

    await rowOf('Ana Souza').getByRole('button', { name: 'Marcar recarga' }).click();
    const dialog = app.page.getByRole('dialog', { name: 'Confirmar recarga' });
    await dialog.getByLabel('Em qual dia a recarga foi realizada?').fill('2026-03-07');
    await expect.poll(() => dialog.getByText('21 dias').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Confirmar recarga' }).click();
    await dialog.waitFor({ state: 'detached' });

    await expect.poll(() => rowOf('Ana Souza').textContent()).toContain('Recarregado atrasado');
    expect(await rowOf('Ana Souza').getByRole('button', { name: 'Marcar recarga' }).count()).toBe(0);
    await expect.poll(() => pill().textContent()).toBe('1');

    // The write-through is coalesced: it reaches storage shortly after the change.
    const storedEvents = () => app.page.evaluate(() => JSON.parse(localStorage.getItem('fendral_db_v3') ?? '{}').events);
    await expect.poll(storedEvents).toHaveLength(1);
    const stored = await storedEvents();
    expect(stored).toEqual([
      expect.objectContaining({ employeeId: 1, period: '2026-03', scheduledDate: '2026-03-05', completedDate: '2026-03-07', chargedDays: 21, cardAmount: 94.5, totalAmount: 94.5 }),
    ]);

    await sidebar().getByRole('button', { name: /Recargas/ }).click();
    await app.page.getByRole('heading', { name: 'Recargas realizadas' }).waitFor();
    const recorded = rowOf('Ana Souza');
    await expect.poll(() => recorded.locator('td').allTextContents()).toEqual(
      expect.arrayContaining(['Ana Souza', '21', expect.stringMatching(/94,50/)]),
    );
    const waiting = app.page.getByRole('listitem').filter({ hasText: 'prevista para' });
    expect(await waiting.allTextContents()).toEqual([expect.stringContaining('Bruno Lima'), expect.stringContaining('Carla Dias')]);

    await sidebar().getByRole('button', { name: 'Calendário' }).click();
    await app.page.getByRole('heading', { name: 'Calendário de recargas' }).waitFor();
    const chip = app.page.locator('[data-day="2026-03-05"] [title="Ana Souza"]');
    await expect.poll(() => chip.getAttribute('class')).toContain('bg-orange-50');
    expect(await app.page.locator('[data-day="2026-03-10"] [title="Carla Dias"]').getAttribute('class')).toContain('bg-amber-50');

    // The recharge is stored, not only shown: after a reload (which starts on
    // today again) March still counts it.
    await app.page.reload();
    await app.page.getByRole('heading', { name: 'Calendário de recargas' }).waitFor();
    await app.page.getByLabel('Selecionar dia, mês e ano').fill('2026-03-10');
    await expect.poll(() => pill().textContent()).toBe('1');
  });

  it('cancels a recorded recharge from the history after confirmation and plans it again', async () => {
    await app.page.goto(`${app.site.url}/`);
    await app.page.getByLabel('Selecionar dia, mês e ano').fill('2026-03-10');
    await rowOf('Ana Souza').getByRole('button', { name: 'Marcar recarga' }).click();
    const dialog = app.page.getByRole('dialog', { name: 'Confirmar recarga' });
    await dialog.getByLabel('Em qual dia a recarga foi realizada?').fill('2026-03-05');
    await dialog.getByRole('button', { name: 'Confirmar recarga' }).click();
    await expect.poll(() => pill().textContent()).toBe('1');

    await sidebar().getByRole('button', { name: /Recargas/ }).click();
    app.page.once('dialog', (d) => {
      expect(d.message()).toBe('Cancelar esta recarga do histórico?');
      void d.accept();
    });
    await rowOf('Ana Souza').getByRole('button', { name: 'Cancelar' }).click();
    await app.page.getByText('Nenhuma recarga realizada.').waitFor();
    await expect.poll(() => pill().textContent()).toBe('2');
  });
});
