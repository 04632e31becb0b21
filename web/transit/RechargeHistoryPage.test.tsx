// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { RechargeHistoryPage } from './RechargeHistoryPage';
import { planMonthRecharges } from './planning';
import { employee, event } from './testRecords';
import type { RechargeHistoryPageProps } from './RechargeHistoryPage';
import { formatCurrency, formatShortDate } from '../shared/domain/format';

afterEach(cleanup);

const ana = employee({ id: 1, employee: 'Ana Souza' });
const bruno = employee({ id: 2, cpf: '222', employee: 'Bruno Lima', secondCardType: 'Ótimo', secondCardDailyFare: 5.75 });
const events = [
  event({ id: 5, employeeId: 1, completedDate: '2026-03-04', cardAmount: 99, secondCardAmount: 12, totalAmount: 111 }),
  { id: 6, employeeId: 2, period: '2026-02', scheduledDate: '2026-02-05', completedDate: '2026-02-05' },
  event({ id: 7, employeeId: 3, completedDate: '2026-03-09' }),
];

function renderPage(over: Partial<RechargeHistoryPageProps> = {}) {
  const props: RechargeHistoryPageProps = {
    employees: [ana, bruno],
    events,
    planned: planMonthRecharges([ana, bruno], events, '2026-03', '2026-03-10'),
    onMark: vi.fn(),
    onManual: vi.fn(),
    onEdit: vi.fn(),
    onDelete: vi.fn(),
    ...over,
  };
  render(<RechargeHistoryPage {...props} />);
  return props;
}

const historyRows = () => within(screen.getAllByRole('table')[0]).getAllByRole('row').slice(1);

describe('recharge history', () => {
  it('lists the page employees’ events newest first with their amounts', () => {
    renderPage();
    const rows = historyRows().map((r) => Array.from(r.querySelectorAll('td')).map((td) => td.textContent));
    expect(rows.map((r) => r.slice(0, 7))).toEqual([
      // Ana has no second card now: "—" although the event holds one.
      [formatShortDate('2026-03-04'), 'Ana Souza', 'CentroRodalto', '22', formatCurrency(99), '—', formatCurrency(111)],
      // Taken over from the older format: no days, no amounts.
      [formatShortDate('2026-02-05'), 'Bruno Lima', 'CentroRodalto + Ótimo', '—', formatCurrency(0), formatCurrency(0), formatCurrency(0)],
    ]);
  });

  it('edits and cancels a recorded recharge', () => {
    const props = renderPage();
    fireEvent.click(within(historyRows()[0]).getByRole('button', { name: 'Editar' }));
    expect(props.onEdit).toHaveBeenCalledWith(ana, events[0]);
    fireEvent.click(within(historyRows()[1]).getByRole('button', { name: 'Cancelar' }));
    expect(props.onDelete).toHaveBeenCalledWith(events[1]);
  });

  it('offers the manual recharge once an employee is chosen', () => {
    const props = renderPage();
    const button = screen.getByRole('button', { name: /Cadastrar recarga manual/ }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário para recarga manual...'), { target: { value: 'bru' } });
    fireEvent.click(screen.getByRole('option').querySelector('button') as HTMLElement);
    expect(button.disabled).toBe(false);
    fireEvent.click(button);
    expect(props.onManual).toHaveBeenCalledWith(bruno);
  });

  it('lists the plan rows still waiting, filtered by the search, and hides the card without any', () => {
    const props = renderPage();
    expect(screen.getByText('Aguardando baixa')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Marcar como recarregado' }));
    expect(props.onMark).toHaveBeenCalledWith(expect.objectContaining({ id: 2, status: 'Atrasado' }));
    fireEvent.change(screen.getByLabelText('Buscar por funcionário, loja ou cartão'), { target: { value: 'ana' } });
    expect(screen.queryByText('Aguardando baixa')).toBeNull();
    expect(historyRows()).toHaveLength(1);
  });

  it('says so when there is nothing recorded', () => {
    renderPage({ events: [], planned: [] });
    expect(screen.getByText('Nenhuma recarga realizada.')).toBeTruthy();
  });
});
