// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { TransitOverviewPage } from './TransitOverviewPage';
import { planMonthRecharges } from './planning';
import { employee, event } from './testRecords';

afterEach(cleanup);

const people = [
  employee({ id: 1, employee: 'Ana Souza', rechargeDate: '2026-01-02' }),
  employee({ id: 2, cpf: '222', employee: 'Bruno Lima', secondCardType: 'Ótimo', secondCardDailyFare: 5.75 }),
  employee({ id: 3, cpf: '333', employee: 'Carla Dias', rechargeDate: '2026-01-20' }),
];
const rows = planMonthRecharges(people, [event({ id: 9, employeeId: 2, completedDate: '2026-03-05', chargedDays: 22, totalAmount: 225.5 })], '2026-03', '2026-03-10');
const table = () => screen.getByRole('table');

describe('transit overview', () => {
  it('marks a recharge from a row without one and shows the day of a recorded one', () => {
    const onMark = vi.fn();
    render(<TransitOverviewPage rows={rows} onMark={onMark} referenceDate="2026-03-10" />);
    const buttons = within(table()).getAllByRole('button', { name: 'Marcar recarga' });
    expect(buttons).toHaveLength(2);
    fireEvent.click(buttons[0]);
    expect(onMark).toHaveBeenCalledWith(rows[0]);
    expect(within(table()).getAllByText(/Feita em/)).toHaveLength(1);
    expect(screen.getByText('Mostrando 3 recargas')).toBeTruthy();
  });

  it('shows the card lines under the balance only with a second card', () => {
    render(<TransitOverviewPage rows={rows} onMark={() => {}} referenceDate="2026-03-10" />);
    // Bruno: credit 8 March, 22 days charged, 1 used (9 March) by the 10th.
    expect(screen.getByText('21 dias')).toBeTruthy();
    expect(screen.getByText('Rodalto: R$ 94,50')).toBeTruthy();
    expect(screen.getByText('Ótimo: R$ 120,75')).toBeTruthy();
    expect(screen.getAllByText(/^Rodalto:/)).toHaveLength(1);
  });

  it('filters by status and search, and says so when nothing is left', () => {
    render(<TransitOverviewPage rows={rows} onMark={() => {}} referenceDate="2026-03-10" />);
    fireEvent.change(screen.getByLabelText('Filtrar por status'), { target: { value: 'Recarregado' } });
    expect(within(table()).getByText('Bruno Lima')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Buscar funcionário'), { target: { value: 'ana' } });
    expect(screen.getByText('Nenhuma recarga cadastrada. Cadastre a primeira loja e depois um funcionário.')).toBeTruthy();
  });

  it('shows and counts both of two employees who share a CPF in stored data', () => {
    const sharing = [
      employee({ id: 4, cpf: '444.555.666-77', employee: 'Davi Rocha', rechargeDate: '2026-01-12' }),
      employee({ id: 5, cpf: '44455566677', employee: 'Elisa Prado', rechargeDate: '2026-01-12' }),
    ];
    const planned = planMonthRecharges(sharing, [], '2026-03', '2026-03-10');
    render(<TransitOverviewPage rows={planned} onMark={() => {}} referenceDate="2026-03-10" />);
    expect(within(table()).getByText('Davi Rocha')).toBeTruthy();
    expect(within(table()).getByText('Elisa Prado')).toBeTruthy();
    expect(screen.getByText('Mostrando 2 recargas')).toBeTruthy();
    expect(screen.getByRole('button', { name: /Funcionários\s*No filtro selecionado/ }).textContent).toMatch(/^2Funcionários/);
    // Both are planned alike: the planned total is twice one of them.
    expect(planned[0].amount).toBe(planned[1].amount);
    const twice = (planned[0].amount * 2).toLocaleString('pt-BR', { minimumFractionDigits: 2 });
    expect(screen.getByRole('button', { name: /Valor previsto/ }).textContent?.replace(/\u00a0/g, ' ')).toMatch(new RegExp(`^R\\$ ${twice.replace('.', '\\.')}`));
  });

  it('opens the list of a card and offers the new-employee form only when given', () => {
    const openForm = vi.fn();
    const { rerender } = render(<TransitOverviewPage rows={rows} onMark={() => {}} referenceDate="2026-03-10" openForm={openForm} />);
    fireEvent.click(screen.getByRole('button', { name: /Em atraso/ }));
    const dialog = screen.getByRole('dialog', { name: 'Recargas em atraso' });
    expect(within(dialog).getByText('Ana Souza')).toBeTruthy();
    expect(within(dialog).queryByText('Carla Dias')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Novo funcionário/ }));
    expect(openForm).toHaveBeenCalled();
    rerender(<TransitOverviewPage rows={rows} onMark={() => {}} referenceDate="2026-03-10" />);
    expect(screen.queryByRole('button', { name: /Novo funcionário/ })).toBeNull();
  });
});
