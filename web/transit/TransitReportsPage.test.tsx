// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { PlannedRecharge } from '../shared/domain/records';
import { employee } from './testRecords';
import { TransitReportsPage } from './TransitReportsPage';

const documents = vi.hoisted(() => ({ generateRechargesPdf: vi.fn(), generateRechargesXlsx: vi.fn() }));
vi.mock('./reports/rechargesDocuments', () => documents);

const row = (id: number, name: string, store: string, rechargeDate: string) =>
  ({ ...employee({ id, employee: name, store }), rechargeDate, creditDate: rechargeDate, status: 'Próximo', cardAmount: 10, amount: 10 }) as PlannedRecharge;
const rows = [row(1, 'Ana', 'Centro', '2026-03-05'), row(2, 'Bruno', 'Sul', '2026-03-10'), row(3, 'Ana', 'Centro', '2026-03-20')];

afterEach(() => {
  cleanup();
  documents.generateRechargesPdf.mockReset();
});

const count = () => screen.getByRole('status').textContent;
const exportButtons = () => [screen.getByRole('button', { name: /Relatório em PDF/ }), screen.getByRole('button', { name: /Planilha Excel/ })];

describe('transit reports page', () => {
  it('narrows the rows, resets the employee with another store and exports what is shown', () => {
    render(<TransitReportsPage rows={rows} />);
    expect(count()).toBe('3 registro(s) encontrado(s)');
    fireEvent.change(screen.getByLabelText('Loja'), { target: { value: 'Centro' } });
    fireEvent.change(screen.getByLabelText('Funcionário'), { target: { value: 'Ana' } });
    fireEvent.change(screen.getByLabelText('Data final'), { target: { value: '2026-03-10' } });
    expect(count()).toBe('1 registro(s) encontrado(s)');
    expect(exportButtons()[0].textContent).toContain('Exportar os 1 registros filtrados.');
    fireEvent.click(exportButtons()[0]);
    expect(documents.generateRechargesPdf).toHaveBeenCalledWith([rows[0]], { store: 'Centro', employee: 'Ana', start: '', end: '2026-03-10' });

    fireEvent.change(screen.getByLabelText('Loja'), { target: { value: 'Sul' } });
    expect(screen.getByLabelText('Funcionário')).toHaveProperty('value', 'Todos');
    expect(count()).toBe('1 registro(s) encontrado(s)');
    fireEvent.click(screen.getByRole('button', { name: 'Limpar filtros' }));
    expect(count()).toBe('3 registro(s) encontrado(s)');
    expect(screen.getByLabelText('Data final')).toHaveProperty('value', '');
  });

  it('greys both export buttons while no row is filtered', () => {
    render(<TransitReportsPage rows={rows} />);
    fireEvent.change(screen.getByLabelText('Data inicial'), { target: { value: '2026-03-25' } });
    expect(count()).toBe('0 registro(s) encontrado(s)');
    expect(exportButtons().map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
  });
});
