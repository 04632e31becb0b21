// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import type { Employee } from '../shared/domain/records';
import { HrReportsPage } from './HrReportsPage';
import { employee, occurrence } from './occurrences/testRecords';
import { withRowsOutOfView } from '../shared/ui/testSupport';

const documents = vi.hoisted(() => ({ generateHrReportsPdf: vi.fn(), generateHrReportsXlsx: vi.fn() }));
vi.mock('./hrReports/hrReportsDocuments', () => documents);

const ana = employee(1, { employee: 'Ana Souza', store: 'Loja Centro' });
const bruno = employee(2, { employee: 'Bruno Lima', store: 'Loja Sul' });
const items = [occurrence(2, 'Falta', '2026-04-02'), occurrence(1, 'Vale', '2026-04-03', { amount: 10 }), occurrence(1, 'Falta', '2026-03-31')];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 3, 10, 9, 0)); // 10 April 2026, local time
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  documents.generateHrReportsPdf.mockReset();
});

const sectionTitles = () => screen.queryAllByRole('heading', { level: 2 }).map((h) => h.textContent);
const openList = (name: RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const tick = (group: string, label: string) => fireEvent.click(within(screen.getByRole('group', { name: group })).getByLabelText(label));

describe('HR reports page', () => {
  it('opens with the month\'s complete report of all stores, oldest recorded first', () => {
    render(<HrReportsPage employees={[ana, bruno]} occurrences={items} />);
    expect(screen.getByLabelText('Data inicial')).toHaveProperty('value', '2026-04-01');
    expect(screen.getByLabelText('Data final')).toHaveProperty('value', '2026-04-30');
    expect(sectionTitles()).toEqual(['Completo']);
    expect(screen.getByText('2 registro(s) de 01/04/2026 a 30/04/2026')).toBeTruthy();
    const rows = within(screen.getByRole('region', { name: 'Completo' })).getAllByRole('row').slice(1);
    expect(rows.map((r) => r.textContent)).toEqual([
      expect.stringContaining('Bruno Lima'),
      expect.stringContaining('Ana Souza'),
    ]);
    expect(screen.getByRole('button', { name: /Tipos: 1 selecionado\(s\)/ })).toBeTruthy();
    expect(screen.getByRole('button', { name: /Lojas: Todas/ })).toBeTruthy();
  });

  it('lays out the first rows of a long section, in recorded order, while its count and the export go by every row', () => {
    // A browser: rows further down are laid out when the section scrolls to them.
    withRowsOutOfView(() => {
      const many = Array.from({ length: 150 }, (_, i) => occurrence(1, 'Falta', `2026-04-${String(1 + (i % 28)).padStart(2, '0')}`, { id: 1000 + i }));
      render(<HrReportsPage employees={[ana]} occurrences={many} />);
      expect(screen.getByText('150 registro(s) de 01/04/2026 a 30/04/2026')).toBeTruthy();
      const rows = within(screen.getByRole('region', { name: 'Completo' })).getAllByRole('row').slice(1);
      const dates = rows.map((r) => r.querySelector('td')?.textContent).filter(Boolean);
      expect(dates.length).toBeGreaterThan(0);
      expect(dates.length).toBeLessThan(150);
      expect(dates).toEqual(many.slice(0, dates.length).map((o) => `${o.date.slice(8)}/04/2026`));
      fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
      expect(documents.generateHrReportsPdf.mock.calls[0][0].sections[0].rows).toHaveLength(150);
    });
  });

  it('shows the types in the order they were ticked, and "Todos" restores the menu order', () => {
    render(<HrReportsPage employees={[ana, bruno]} occurrences={items} />);
    openList(/Tipos:/);
    tick('Tipos', 'Completo');
    tick('Tipos', 'Vales');
    tick('Tipos', 'Faltas');
    expect(sectionTitles()).toEqual(['Vales', 'Faltas']);
    tick('Tipos', 'Todos');
    expect(sectionTitles()).toHaveLength(12);
    expect(sectionTitles().slice(0, 3)).toEqual(['Completo', 'Contabilidade', 'Atrasos']);
    expect(screen.getByRole('button', { name: /Tipos: Todos/ })).toBeTruthy();

    tick('Tipos', 'Todos');
    expect(sectionTitles()).toEqual([]);
    expect(screen.getByRole('button', { name: 'Gerar PDF' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Gerar Excel' })).toHaveProperty('disabled', true);
  });

  it('prints the chosen stores in order of choice and drops a store that left the list', () => {
    const carla: Employee = employee(3, { employee: 'Carla Dias', store: 'Loja Norte' });
    const { rerender } = render(<HrReportsPage employees={[ana, bruno, carla]} occurrences={items} />);
    openList(/Lojas:/);
    tick('Lojas', 'Todas');
    tick('Lojas', 'Loja Sul');
    tick('Lojas', 'Loja Centro');
    expect(screen.getByRole('button', { name: /Lojas: 2 selecionada\(s\)/ })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    expect(documents.generateHrReportsPdf.mock.calls[0][0].storeLabel).toBe('Loja Sul, Loja Centro');

    // The top bar now shows only Loja Centro and Loja Norte: Loja Sul is gone from the choice.
    rerender(<HrReportsPage employees={[ana, carla]} occurrences={items} />);
    expect(screen.getByRole('button', { name: /Lojas: 1 selecionada\(s\)/ })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Gerar PDF' }));
    expect(documents.generateHrReportsPdf.mock.calls[1][0].storeLabel).toBe('Loja Centro');
  });

  it('closes a list with Escape and puts the focus back on its button', () => {
    render(<HrReportsPage employees={[ana]} occurrences={[]} />);
    openList(/Tipos:/);
    fireEvent.keyDown(screen.getByRole('group', { name: 'Tipos' }), { key: 'Escape' });
    expect(screen.queryByRole('group', { name: 'Tipos' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: /Tipos:/ }));
  });
});
