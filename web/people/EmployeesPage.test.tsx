// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { addDays, todayIso } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { EmployeesPage } from './EmployeesPage';

afterEach(cleanup);

const tomorrow = addDays(todayIso(), 1);
const rows: Employee[] = [
  { id: 1, employee: 'Ana Lima', role: 'Caixa', store: 'Centro', hiredAt: '2020-01-01', experienceCritical: true },
  { id: 2, employee: 'Rui Souza', role: 'Repositor', store: 'Norte', hiredAt: '2020-01-01', terminationDate: tomorrow, active: true, employmentStatus: 'Ativo' },
];
const row = (name: string) => screen.getByRole('row', { name: new RegExp(name) });

describe('EmployeesPage', () => {
  it('shows an operator the table with "Visualizar" only', () => {
    render(<EmployeesPage rows={rows} readOnly />);
    expect(screen.queryByText('Novo funcionário')).toBeNull();
    expect(within(row('Ana Lima')).getAllByRole('button').map((b) => b.textContent)).toEqual(['Visualizar']);
  });

  it('offers an administrator every action, and a pending termination can be entered again', () => {
    const dismiss = vi.fn();
    render(<EmployeesPage rows={rows} readOnly={false} openForm={vi.fn()} manage={vi.fn()} toggleCritical={vi.fn()} dismiss={dismiss} />);
    expect(within(row('Ana Lima')).getAllByRole('button').map((b) => b.textContent)).toEqual(['Visualizar', 'Retirar crítico', 'Editar', 'Demitir funcionário']);
    const pending = row('Rui Souza');
    expect(within(pending).getByText('Desligamento em andamento')).toBeTruthy();
    fireEvent.click(within(pending).getByRole('button', { name: 'Demitir funcionário' }));
    fireEvent.change(screen.getByLabelText('Data do desligamento'), { target: { value: '2030-05-10' } });
    fireEvent.change(screen.getByLabelText('Vai cumprir aviso?'), { target: { value: 'Sim' } });
    expect(screen.getByText('09/06/2030')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar desligamento' }));
    expect(dismiss).toHaveBeenCalledWith(rows[1], '2030-05-10', true, '2030-05-10', '2030-06-09');
  });

  it('filters by store and search, counting what it shows', () => {
    render(<EmployeesPage rows={rows} readOnly />);
    fireEvent.change(screen.getByLabelText('Filtrar lista por loja'), { target: { value: 'Norte' } });
    expect(screen.getByText('1 de 2 funcionário(s)')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário, cargo ou loja...'), { target: { value: 'ana' } });
    expect(screen.getByText('Nenhum funcionário encontrado.')).toBeTruthy();
  });
});
