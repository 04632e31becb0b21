// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { RechargeCalendarPage } from './RechargeCalendarPage';
import { planMonthRecharges } from './planning';
import { employee } from './testRecords';

afterEach(cleanup);

const names = ['Ana', 'Bia', 'Caio', 'Duda', 'Enzo'];
const rows = planMonthRecharges(
  [
    ...names.map((name, i) => employee({ id: i + 1, cpf: String(i + 1), employee: name, rechargeDate: '2026-01-12' })),
    employee({ id: 9, cpf: '1', employee: 'Ana (novo cadastro)', rechargeDate: '2026-01-20' }),
  ],
  [],
  '2026-03',
  '2026-03-15',
);

describe('recharge calendar', () => {
  it('shows three chips and a line for the others, one per employee record, in status colours', () => {
    render(<RechargeCalendarPage rows={rows} period="2026-03" setPeriod={() => {}} />);
    const day12 = document.querySelector('[data-day="2026-03-12"]') as HTMLElement;
    const chips = Array.from(day12.querySelectorAll('[title]'));
    // A second record sharing Ana's CPF is another employee: both are planned, each on their own day.
    expect(chips.map((c) => c.textContent)).toEqual(['Ana', 'Bia', 'Caio']);
    expect(chips[0].className).toContain('bg-red-50');
    expect(day12.textContent).toContain('+2 recargas');
    expect(document.querySelector('[data-day="2026-03-20"]')?.textContent).toContain('Ana (novo cadastro)');
  });

  it('heads the month and moves to the month before and after', () => {
    const setPeriod = vi.fn();
    render(<RechargeCalendarPage rows={[]} period="2026-01" setPeriod={setPeriod} />);
    expect(screen.getByText('Janeiro de 2026')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Mês anterior' }));
    fireEvent.click(screen.getByRole('button', { name: 'Próximo mês' }));
    expect(setPeriod.mock.calls).toEqual([['2025-12'], ['2026-02']]);
  });
});
