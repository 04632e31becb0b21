// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { addDays, todayIso } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { PeopleOverviewPage } from './PeopleOverviewPage';
import { withRowsOutOfView } from '../shared/ui/testSupport';

afterEach(cleanup);

const today = todayIso();
const rows: Employee[] = [
  { id: 1, employee: 'Ana Lima', role: 'Caixa', store: 'Centro', hiredAt: '2020-01-01' },
  { id: 2, employee: 'Rui Souza', role: 'Repositor', store: 'Centro', hiredAt: '2020-01-01', terminationDate: today, active: false, employmentStatus: 'Desligado' },
];

describe('pending settlements', () => {
  it('"Dar baixa" records today by default and takes the employee off the open list', () => {
    const onSettlementChange = vi.fn();
    render(<PeopleOverviewPage rows={rows} occurrences={[]} financialEntries={[]} onEdit={vi.fn()} onSettlementChange={onSettlementChange} />);
    fireEvent.click(screen.getByText('Acertos pendentes'));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Rui Souza')).toBeTruthy();
    expect((within(dialog).getByLabelText('Data do pagamento de Rui Souza') as HTMLInputElement).value).toBe(today);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Dar baixa' }));
    expect(onSettlementChange).toHaveBeenCalledWith(2, today);
    expect(within(dialog).queryByText('Rui Souza')).toBeNull();
    expect(within(dialog).getByText('0 funcionário(s)')).toBeTruthy();
  });

  it('an operator sees neither "Dar baixa" nor "Editar RH"', () => {
    render(<PeopleOverviewPage rows={rows} occurrences={[]} financialEntries={[]} />);
    expect(screen.queryByText('Editar RH')).toBeNull();
    fireEvent.click(screen.getByText('Acertos pendentes'));
    expect(screen.getByText('Rui Souza')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Dar baixa' })).toBeNull();
  });
});

describe('a large register on the overview', () => {
  it('lays out the first board cards, critical ones first, while the cards above count everyone', () => {
    withRowsOutOfView(() => {
      const critical = Array.from({ length: 30 }, (_, i): Employee => ({
        id: 100 + i, employee: `Crítico ${i + 1}`, role: 'Caixa', store: 'Centro', hiredAt: '2020-01-01', experienceCritical: true,
      }));
      // Its first 30 days end today: listed on the board after every critical employee.
      const ending: Employee = { id: 1, employee: 'Ana Lima', role: 'Caixa', store: 'Centro', hiredAt: addDays(today, -29) };
      render(<PeopleOverviewPage rows={[ending, ...critical]} occurrences={[]} financialEntries={[]} />);
      const card = screen.getByText('Funcionários críticos').closest('button') as HTMLElement;
      expect(within(card).getByText('30')).toBeTruthy();
      const board = screen.getByRole('heading', { name: 'Mural de avisos' }).closest('section') as HTMLElement;
      const names = within(board).getAllByText(/^(Crítico \d+|Ana Lima)$/).map((n) => n.textContent);
      expect(names.length).toBeLessThan(31);
      expect(names).toEqual(critical.slice(0, names.length).map((e) => e.employee));
    });
  });
});
