// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { todayIso } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { PeopleOverviewPage } from './PeopleOverviewPage';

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
