// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import type { Employee, Occurrence } from '../shared/domain/records';
import { OccurrencesPage } from './OccurrencesPage';
import type { OccurrencesPageProps } from './OccurrencesPage';
import { employee, occurrence } from './occurrences/testRecords';

const documents = vi.hoisted(() => ({ generateMonthlyPdf: vi.fn(), generateMonthlyXlsx: vi.fn() }));
vi.mock('./occurrences/monthlyDocuments', () => documents);

const ana = employee(1, { employee: 'Ana Souza', store: 'Loja Centro' });
const bruno = employee(2, { employee: 'Bruno Lima', store: 'Loja Sul' });
// Left on 31 March: not in the active list any more, still part of March.
const carla = employee(3, { employee: 'Carla Dias', store: 'Loja Sul', terminationDate: '2026-03-31', active: false });

function Harness(props: Partial<OccurrencesPageProps> & { initial?: Occurrence[]; onItems?: (items: Occurrence[]) => void }) {
  const [items, setItems] = useState<Occurrence[]>(props.initial ?? []);
  return (
    <OccurrencesPage
      employees={props.employees ?? [ana, bruno]}
      filteredEmployees={props.filteredEmployees}
      items={items}
      setItems={(next) => {
        props.onItems?.(next);
        setItems(next);
      }}
      readOnly={props.readOnly ?? false}
    />
  );
}

let alertSpy: ReturnType<typeof vi.spyOn>;
const toasts: string[] = [];
const onToast = (e: Event) => toasts.push((e as CustomEvent).detail);
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 3, 10, 9, 0)); // 10 April 2026, local time
  alertSpy = vi.spyOn(window, 'alert').mockImplementation(() => {});
  toasts.length = 0;
  window.addEventListener('tarvo:toast', onToast);
});
afterEach(() => {
  cleanup();
  window.removeEventListener('tarvo:toast', onToast);
  vi.useRealTimers();
  vi.restoreAllMocks();
  documents.generateMonthlyPdf.mockReset();
  documents.generateMonthlyXlsx.mockReset();
});

const card = (title: string) => screen.getByText(title, { selector: 'div' }).closest('button') as HTMLButtonElement;
const setMonth = (month: string) => fireEvent.change(screen.getByLabelText('Mês'), { target: { value: month } });

function chooseEmployee(name: string) {
  const input = screen.getByPlaceholderText('Pesquisar funcionário...');
  fireEvent.change(input, { target: { value: name.slice(0, 4) } });
  fireEvent.click(screen.getByRole('option', { name: new RegExp(name) }).querySelector('button') as HTMLButtonElement);
}

describe('recording', () => {
  it('records an advance, keeps employee, date and type, and confirms with a toast', () => {
    const onItems = vi.fn();
    render(<Harness onItems={onItems} />);
    chooseEmployee('Bruno Lima');
    fireEvent.change(screen.getByLabelText('Tipo'), { target: { value: 'Vale' } });
    fireEvent.change(screen.getByPlaceholderText('Valor do vale'), { target: { value: '12345' } });
    expect(screen.getByPlaceholderText('Valor do vale')).toHaveProperty('value', '123,45');
    fireEvent.submit(screen.getByRole('form', { name: 'Registrar ocorrência' }));

    expect(onItems).toHaveBeenCalledTimes(1);
    const [record] = onItems.mock.calls[0][0] as Occurrence[];
    expect(record).toMatchObject({ employeeId: 2, type: 'Vale', date: '2026-04-10', amount: 123.45, note: '' });
    expect(toasts).toEqual(['Vale registrado com sucesso']);
    expect(screen.getByPlaceholderText('Valor do vale')).toHaveProperty('value', '');
    expect(screen.getByLabelText('Tipo')).toHaveProperty('value', 'Vale');
    expect(screen.getByPlaceholderText('Pesquisar funcionário...')).toHaveProperty('value', 'Bruno Lima');
    const row = screen.getByRole('cell', { name: /Descontar vale/ }).closest('tr') as HTMLElement;
    expect(within(row).getByText('Bruno Lima')).toBeTruthy();
  });

  it('shows the type-specific input only for its type and names the worked holiday in the toast', () => {
    render(<Harness />);
    const type = screen.getByLabelText('Tipo');
    expect(screen.queryByPlaceholderText('Horas')).toBeNull();
    fireEvent.change(type, { target: { value: 'Atraso' } });
    expect(screen.getByPlaceholderText('Horas').getAttribute('title')).toBe('Horas de atraso');
    expect(screen.getByPlaceholderText('Minutos').getAttribute('title')).toBe('Minutos de atraso');
    fireEvent.change(type, { target: { value: 'Férias' } });
    expect(screen.getByLabelText('Início das férias')).toBeTruthy();
    expect(screen.getByLabelText('Fim das férias')).toBeTruthy();
    fireEvent.change(type, { target: { value: 'Feriado trabalhado' } });
    chooseEmployee('Ana Souza');
    fireEvent.submit(screen.getByRole('form', { name: 'Registrar ocorrência' }));
    expect(toasts).toEqual(['Feriado trabalhado registrado com sucesso']);
  });

  it('records a late arrival of 45 minutes with the hours left empty, and refuses one of no time', () => {
    const onItems = vi.fn();
    render(<Harness onItems={onItems} />);
    chooseEmployee('Ana Souza');
    fireEvent.change(screen.getByLabelText('Tipo'), { target: { value: 'Atraso' } });
    const form = screen.getByRole('form', { name: 'Registrar ocorrência' }) as HTMLFormElement;
    fireEvent.submit(form);
    expect(alertSpy).toHaveBeenCalledWith('Informe as horas ou os minutos de atraso.');
    expect(onItems).not.toHaveBeenCalled();
    fireEvent.change(screen.getByPlaceholderText('Minutos'), { target: { value: '45' } });
    // The browser must let the form through: neither field of the pair is required on its own.
    expect(form.checkValidity()).toBe(true);
    fireEvent.submit(form);
    expect(onItems.mock.calls[0][0][0]).toMatchObject({ type: 'Atraso', hours: 0, minutes: 45 });
  });

  it('alerts and records nothing without a chosen employee', () => {
    const onItems = vi.fn();
    render(<Harness onItems={onItems} />);
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário...'), { target: { value: 'Ana' } });
    fireEvent.submit(screen.getByRole('form', { name: 'Registrar ocorrência' }));
    expect(alertSpy).toHaveBeenCalledWith('Selecione o funcionário e informe a data.');
    expect(onItems).not.toHaveBeenCalled();
  });
});

describe('the month on screen', () => {
  const items = [
    occurrence(1, 'Falta', '2026-04-02'),
    occurrence(2, 'Atraso', '2026-04-03', { hours: 1, minutes: 30 }),
    occurrence(3, 'Vale', '2026-03-31', { amount: 50 }),
    occurrence(1, 'Falta', '2026-03-05'),
  ];

  it('counts the cards and lists the month; delete takes effect at once', () => {
    const onItems = vi.fn();
    render(<Harness initial={items} onItems={onItems} />);
    expect(within(card('Faltas')).getByText('1')).toBeTruthy();
    expect(within(card('Atrasos')).getByText('1')).toBeTruthy();
    expect(within(card('Vales')).getByText('0')).toBeTruthy();
    expect(screen.getAllByRole('row')).toHaveLength(3);
    fireEvent.click(within(screen.getByRole('cell', { name: '1h 30min de atraso' }).closest('tr') as HTMLElement).getByRole('button', { name: /Excluir/ }));
    expect(onItems).toHaveBeenCalledWith([items[0], items[2], items[3]]);
    expect(screen.queryByText('1h 30min de atraso')).toBeNull();
  });

  it('opens the category list of a card', () => {
    render(<Harness initial={items} />);
    fireEvent.click(card('Atrasos'));
    const dialog = screen.getByRole('dialog', { name: 'Atrasos do mês' });
    expect(within(dialog).getByText('1 registro(s)')).toBeTruthy();
    expect(within(dialog).getByText('Bruno Lima')).toBeTruthy();
    expect(within(dialog).getByText('1h 30min')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Fechar' }));
    fireEvent.click(card('Férias'));
    expect(within(screen.getByRole('dialog', { name: 'Férias do mês' })).getByText('Nenhum registro nesta categoria.')).toBeTruthy();
  });

  it('keeps whoever was employed in a past month, and only them', () => {
    const dora = employee(4, { employee: 'Dora Reis', hiredAt: '2026-04-01' });
    render(<Harness employees={[ana, bruno, dora]} filteredEmployees={[ana, bruno, carla, dora]} initial={items} />);
    setMonth('2026-03');
    expect(within(card('Vales')).getByText('1')).toBeTruthy();
    expect(screen.getByText('Carla Dias')).toBeTruthy();
    fireEvent.click(screen.getByText('Gerar PDF'));
    const input = documents.generateMonthlyPdf.mock.calls[0][1];
    expect(input.summaries.map((s: { employee: Employee }) => s.employee.employee)).toEqual(['Ana Souza', 'Bruno Lima', 'Carla Dias']);
    // She left: she cannot be picked for a new record.
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário...'), { target: { value: 'Carla' } });
    expect(screen.queryByRole('option', { name: /Carla Dias/ })).toBeNull();
    // Admitted in April: March's list has no place for her, so neither has March's form.
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário...'), { target: { value: 'Dora' } });
    expect(screen.queryByRole('option', { name: /Dora Reis/ })).toBeNull();
    setMonth('2026-04');
    fireEvent.change(screen.getByPlaceholderText('Pesquisar funcionário...'), { target: { value: 'Dora' } });
    expect(screen.getByRole('option', { name: /Dora Reis/ })).toBeTruthy();
  });

  it('shows seven zero cards and the empty row for a month without occurrences', () => {
    render(<Harness initial={items} />);
    setMonth('2026-01');
    expect(screen.getByText('Nenhuma ocorrência neste mês.')).toBeTruthy();
    for (const title of ['Faltas', 'Atestados', 'Atrasos', 'Avisos', 'Férias', 'Feriados trabalhados', 'Vales']) {
      expect(within(card(title)).getByText('0')).toBeTruthy();
    }
  });

  it('narrows cards, list, picker and documents to the chosen store', () => {
    render(<Harness initial={items} />);
    fireEvent.change(screen.getByLabelText('Loja'), { target: { value: 'Loja Sul' } });
    expect(within(card('Faltas')).getByText('0')).toBeTruthy();
    fireEvent.click(screen.getByText('Gerar Excel'));
    expect(documents.generateMonthlyXlsx).toHaveBeenCalledWith(expect.objectContaining({ month: '2026-04', store: 'Loja Sul' }));
    expect(documents.generateMonthlyXlsx.mock.calls[0][0].summaries).toHaveLength(1);
  });
});

describe('documents', () => {
  it('builds the chosen kind of PDF; "Gerar Excel" builds the summary whatever the kind', () => {
    render(<Harness />);
    fireEvent.change(screen.getByLabelText('Tipo de relatório'), { target: { value: 'contabilidade' } });
    fireEvent.click(screen.getByText('Gerar PDF'));
    fireEvent.click(screen.getByText('Gerar Excel'));
    expect(documents.generateMonthlyPdf).toHaveBeenCalledWith('contabilidade', expect.objectContaining({ month: '2026-04', store: 'Todas' }));
    expect(documents.generateMonthlyXlsx).toHaveBeenCalledTimes(1);
  });
});

it('is read-only for operators: no form and no "Ação" column', () => {
  render(<Harness readOnly initial={[occurrence(1, 'Falta', '2026-04-02')]} />);
  expect(screen.queryByRole('form', { name: 'Registrar ocorrência' })).toBeNull();
  expect(screen.queryByRole('columnheader', { name: 'Ação' })).toBeNull();
  expect(screen.queryByRole('button', { name: /Excluir/ })).toBeNull();
  expect(screen.getByText('Gerar PDF')).toBeTruthy();
});
