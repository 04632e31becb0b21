// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import type { Employee, FinancialEntry, TaxGuide } from '../shared/domain/records';
import { FinancialRegistrationsPage } from './FinancialRegistrationsPage';
import { FinancialReportsPage } from './FinancialReportsPage';
import { TaxGuidesPage } from './TaxGuidesPage';
import { FinanceDashboardPage } from './FinanceDashboardPage';
import { AttendanceBonusPage } from './AttendanceBonusPage';
import { employee, entry, guide } from './testRecords';
import { buildAndSaveWorkbook } from './saving';
import { formatCurrency } from '../shared/domain/format';
import { withRowsOutOfView } from '../shared/ui/testSupport';

vi.mock('./saving', async (actual) => ({ ...(await actual<typeof import('./saving')>()), buildAndSaveWorkbook: vi.fn(async () => true) }));

const toasts: string[] = [];
const onToast = (e: Event) => toasts.push((e as CustomEvent).detail);
let alertSpy: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 2, 20, 23, 0)); // 20 March 2025, 23:00 local time
  alertSpy = vi.spyOn(window, 'alert').mockImplementation(() => {});
  vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
  window.addEventListener('tarvo:toast', onToast);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  window.removeEventListener('tarvo:toast', onToast);
  toasts.length = 0;
});

const monthInput = () => document.querySelector('input[type="month"]') as HTMLInputElement;

describe('month input of the finance pages', () => {
  it.each(['', '2025', '12345-01', '2025-13'])('ignores %j instead of setting the period', (value) => {
    const setPeriod = vi.fn();
    render(<FinanceDashboardPage employees={[]} entries={[]} setEntries={vi.fn()} period="2025-03" setPeriod={setPeriod} />);
    fireEvent.change(monthInput(), { target: { value } });
    expect(setPeriod).not.toHaveBeenCalled();
  });

  it('passes a whole month on', () => {
    const setPeriod = vi.fn();
    render(<FinanceDashboardPage employees={[]} entries={[]} setEntries={vi.fn()} period="2025-03" setPeriod={setPeriod} />);
    fireEvent.change(monthInput(), { target: { value: '2025-04' } });
    expect(setPeriod).toHaveBeenCalledWith('2025-04');
  });
});

function Registrations({ staff, initial = [], onEntries }: { staff: Employee[]; initial?: FinancialEntry[]; onEntries?: (e: FinancialEntry[]) => void }) {
  const [entries, setEntries] = useState(initial);
  return (
    <FinancialRegistrationsPage
      employees={staff}
      entries={entries}
      setEntries={(next) => {
        onEntries?.(next);
        setEntries(next);
      }}
      period="2025-03"
      setPeriod={vi.fn()}
    />
  );
}

describe('payroll cards', () => {
  it('renders the first cards of a long list only, while the count and "Aplicar a todos" go by every card', () => {
    // A browser: cards further down are rendered when the list scrolls to them.
    withRowsOutOfView(() => {
      const many = Array.from({ length: 120 }, (_, i) => employee(i + 1));
      let last: FinancialEntry[] = [];
      render(<Registrations staff={many} onEntries={(e) => (last = e)} />);
      expect(screen.getByText('Mostrando 120 de 120 funcionário(s)')).toBeTruthy();
      const cards = screen.getAllByRole('article');
      expect(cards.length).toBeLessThan(120);
      expect(cards.map((c) => c.getAttribute('aria-label'))).toEqual(many.slice(0, cards.length).map((e) => e.employee));
      fireEvent.change(screen.getByLabelText('Data do salário'), { target: { value: '2025-03-05' } });
      fireEvent.click(screen.getByRole('button', { name: 'Aplicar a todos: Data do salário' }));
      expect(alertSpy).toHaveBeenCalledWith('Data aplicada para 120 funcionário(s).');
      expect(last.filter((e) => e.salaryPaidAt === '2025-03-05')).toHaveLength(120);
    });
  });

  const staff = [employee(1, { employee: 'Ana Souza' }), employee(2, { employee: 'Bruno Lima', terminationDate: '2025-03-05' })];

  it('keeps a typed "0" on the way to 0,50 although 0 shows blank', () => {
    let last: FinancialEntry[] = [];
    render(<Registrations staff={staff} onEntries={(e) => (last = e)} />);
    const input = screen.getByLabelText('Salário mensal de Ana Souza') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '0' } });
    expect(input.value).toBe('0');
    fireEvent.change(input, { target: { value: '0,' } });
    expect(input.value).toBe('0,');
    fireEvent.change(input, { target: { value: '0,5' } });
    expect(input.value).toBe('0,5');
    expect(last.at(-1)).toMatchObject({ employeeId: 1, salary: 0.5, noPayments: false });
    fireEvent.blur(input);
    expect(input.value).toBe('0,50');
    fireEvent.change(input, { target: { value: '' } });
    fireEvent.blur(input);
    expect(input.value).toBe('');
    expect(last.at(-1)?.salary).toBe(0);
  });

  it('reads "1.850" as 1.850,00, shows stored amounts formatted and selects a filled field on focus', () => {
    let last: FinancialEntry[] = [entry(1, '2025-03', { salary: 2100.5 })];
    render(<Registrations staff={staff} initial={last} onEntries={(e) => (last = e)} />);
    const input = screen.getByLabelText('Salário mensal de Ana Souza') as HTMLInputElement;
    expect(input.value).toBe('2.100,50');
    fireEvent.focus(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, '2.100,50'.length]);
    fireEvent.change(input, { target: { value: '1.850' } });
    expect(last.at(-1)?.salary).toBe(1850);
    fireEvent.blur(input);
    expect(input.value).toBe('1.850,00');
  });

  it('keeps a negative or unreadable amount in the field with a message and stores nothing', () => {
    let last: FinancialEntry[] = [entry(1, '2025-03', { salary: 1000 })];
    const onEntries = vi.fn((e: FinancialEntry[]) => (last = e));
    render(<Registrations staff={staff} initial={last} onEntries={onEntries} />);
    const input = screen.getByLabelText('Salário mensal de Ana Souza') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '-100' } });
    expect(screen.getByRole('alert').textContent).toBe('Digite o valor sem o sinal de menos.');
    fireEvent.blur(input);
    expect(input.value).toBe('-100');
    expect(onEntries).not.toHaveBeenCalled();
    fireEvent.change(input, { target: { value: '100' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(last.at(-1)?.salary).toBe(100);
  });

  it('"Salvar e ocultar" removes the card at once; only terminated employees offer it', () => {
    render(<Registrations staff={staff} />);
    expect(screen.getAllByRole('button', { name: 'Salvar e ocultar' })).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Salvar e ocultar' }));
    expect(screen.queryByRole('article', { name: 'Bruno Lima' })).toBeNull();
    expect(screen.getByText('Mostrando 1 de 2 funcionário(s)')).toBeTruthy();
  });

  it('"Aplicar a todos" dates the searched cards and says how many', () => {
    let last: FinancialEntry[] = [];
    render(<Registrations staff={staff} onEntries={(e) => (last = e)} />);
    const apply = screen.getByRole('button', { name: 'Aplicar a todos: Data do salário' }) as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Pesquisar funcionário pelo nome'), { target: { value: 'bruno' } });
    fireEvent.change(screen.getByLabelText('Data do salário'), { target: { value: '2025-03-05' } });
    fireEvent.click(apply);
    expect(alertSpy).toHaveBeenCalledWith('Data aplicada para 1 funcionário(s).');
    expect(last).toEqual([expect.objectContaining({ employeeId: 2, salaryPaidAt: '2025-03-05', salary: 0 })]);
  });
});

function Taxes({ initial = [], companies = ['Loja Sul'], storeAccess }: { initial?: TaxGuide[]; companies?: string[]; storeAccess?: string[] }) {
  const [entries, setEntries] = useState(initial);
  const [period, setPeriod] = useState('2025-03');
  return (
    <>
      <TaxGuidesPage entries={entries} setEntries={setEntries} companies={companies} period={period} setPeriod={setPeriod} storeAccess={storeAccess} />
      <output data-testid="guides">{JSON.stringify(entries)}</output>
    </>
  );
}
const storedGuides = () => JSON.parse(screen.getByTestId('guides').textContent ?? '[]') as TaxGuide[];

describe('bonus page of a large register', () => {
  it('renders the first stores\' rows only, in store order, while the cards and each store\'s total count every employee', () => {
    withRowsOutOfView(() => {
      // Listed B, A, C: the page shows A first, then B, then C.
      const staff = ['Loja B', 'Loja A', 'Loja C'].flatMap((store, s) =>
        Array.from({ length: 30 }, (_, i) => employee(s * 100 + i + 1, { store, employee: `${store} ${i + 1}` })));
      render(<AttendanceBonusPage employees={staff} occurrences={[]} period="2025-03" setPeriod={vi.fn()} />);
      expect(screen.getByText('Funcionários avaliados').parentElement?.nextElementSibling?.textContent).toBe('90');
      expect(screen.getByText('Total da bonificação').parentElement?.nextElementSibling?.textContent).toBe(formatCurrency(7200));
      const blocks = screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent);
      expect(blocks).toEqual(['Loja A', 'Loja B']);
      const [a, b] = screen.getAllByRole('table');
      const names = (table: HTMLElement) => within(table).queryAllByText(/^Loja [ABC] \d+$/).map((n) => n.textContent);
      expect(names(a)).toEqual(Array.from({ length: 30 }, (_, i) => `Loja A ${i + 1}`));
      expect(names(b).length).toBeGreaterThan(0);
      expect(names(b).length).toBeLessThan(30);
      expect(names(b)).toEqual(Array.from({ length: names(b).length }, (_, i) => `Loja B ${i + 1}`));
      // The store's total is its whole staff's, not only the rows laid out so far.
      expect(within(b).getByText('TOTAL DA LOJA').nextElementSibling?.textContent).toBe(formatCurrency(2400));
    });
  });
});

describe('bonus page scrolled down', () => {
  it('lays out the next store when the first rows end exactly with a store', () => {
    let reveal: (() => void) | undefined;
    class ScrollObserver {
      constructor(private callback: IntersectionObserverCallback) {}
      observe(target: Element) {
        reveal = () => this.callback([{ isIntersecting: true, target } as IntersectionObserverEntry], this as unknown as IntersectionObserver);
      }
      disconnect() {}
    }
    vi.stubGlobal('IntersectionObserver', ScrollObserver);
    try {
      const staff = [
        ...Array.from({ length: 40 }, (_, i) => employee(i + 1, { store: 'Loja A' })),
        ...Array.from({ length: 5 }, (_, i) => employee(100 + i, { store: 'Loja B' })),
      ];
      render(<AttendanceBonusPage employees={staff} occurrences={[]} period="2025-03" setPeriod={vi.fn()} />);
      const stores = () => screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent);
      expect(stores()).toEqual(['Loja A']);
      act(() => reveal?.());
      expect(stores()).toEqual(['Loja A', 'Loja B']);
      expect(within(screen.getAllByRole('table')[1]).getAllByText(/^Funcionário 10\d$/)).toHaveLength(5);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('tax guide page', () => {
  it('deleting the guide being edited ends the editing, so the next save adds a guide', () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<Taxes initial={[guide(1, { description: 'DARF', category: 'Loja Sul' })]} />);
    fireEvent.click(screen.getByRole('button', { name: 'Editar guia' }));
    expect(screen.getByRole('heading', { name: 'Editar guia' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Excluir guia' }));
    expect(window.confirm).toHaveBeenCalledWith('Excluir a guia DARF?');
    expect(screen.getByRole('heading', { name: 'Cadastrar nova guia' })).toBeTruthy();
    const form = screen.getByRole('form', { name: 'Guia de imposto' });
    fireEvent.change(within(form).getByPlaceholderText('Ex.: DARF, FGTS, ICMS'), { target: { value: 'FGTS' } });
    fireEvent.change(within(form).getByRole('combobox'), { target: { value: 'Loja Sul' } });
    fireEvent.change(within(form).getByPlaceholderText('0,00'), { target: { value: '12345' } });
    fireEvent.submit(form);
    expect(toasts).toEqual(['Guia cadastrada']);
    expect(storedGuides()).toEqual([expect.objectContaining({ description: 'FGTS', amount: 123.45, dueDate: '2025-03-10' })]);
  });

  it('an edit moved to another month is saved there; "Guia já paga" at 23:00 takes that calendar day', () => {
    render(<Taxes initial={[guide(1, { description: 'DARF' })]} />);
    fireEvent.click(screen.getByRole('button', { name: 'Editar guia' }));
    fireEvent.change(monthInput(), { target: { value: '2025-04' } });
    fireEvent.click(screen.getByLabelText('Guia já paga'));
    expect((screen.getByLabelText('Data do pagamento') as HTMLInputElement).value).toBe('2025-03-20');
    fireEvent.submit(screen.getByRole('form', { name: 'Guia de imposto' }));
    expect(toasts).toEqual(['Guia atualizada']);
    expect(storedGuides()).toEqual([expect.objectContaining({ id: 1, period: '2025-04', paid: true, paidAt: '2025-03-20' })]);
  });

  it('the export button is off when the filter finds nothing; the search narrows only the table', () => {
    render(<Taxes initial={[guide(1, { description: 'DARF', amount: 100 }), guide(2, { description: 'FGTS', amount: 50 })]} />);
    fireEvent.change(screen.getByLabelText('Pesquisar guia'), { target: { value: 'fgts' } });
    expect(screen.getAllByRole('row').filter((r) => within(r).queryByText('DARF'))).toHaveLength(0);
    expect(screen.getByText('TOTAL DO MÊS').parentElement?.textContent).toContain('150,00');
    const exportButton = screen.getByRole('button', { name: /Gerar planilha Excel/ }) as HTMLButtonElement;
    expect(exportButton.disabled).toBe(false);
    fireEvent.change(screen.getByRole('combobox', { name: /Exportar/ }), { target: { value: 'Pagos' } });
    expect(exportButton.disabled).toBe(true);
  });
});

describe('tax guide page of a store-limited operator', () => {
  const sul = guide(1, { description: 'DARF', category: 'Loja Sul', amount: 100 });
  const norte = guide(2, { description: 'FGTS', category: 'Loja Norte', amount: 200 });
  const none = guide(3, { description: 'ISS', category: '', amount: 400 });
  const initial = [sul, norte, none];
  const companies = ['Loja Norte', 'Loja Sul'];

  it('shows, totals and offers only its stores; its edits leave the other guides as they were', () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    render(<Taxes initial={initial} companies={companies} storeAccess={['Loja Sul']} />);
    expect(screen.queryByText('FGTS')).toBeNull();
    expect(screen.queryByText('ISS')).toBeNull();
    expect(screen.queryByText('Loja Norte')).toBeNull();
    expect(screen.getByText('TOTAL DO MÊS').parentElement?.textContent).toContain('100,00');
    const form = screen.getByRole('form', { name: 'Guia de imposto' });
    const select = within(form).getByRole('combobox') as HTMLSelectElement;
    expect([...select.options].map((o) => o.value)).toEqual(['', 'Loja Sul']);

    fireEvent.click(screen.getByRole('button', { name: 'Marcar como pago' }));
    expect(storedGuides()).toEqual([{ ...sul, paid: true, paidAt: '2025-03-20' }, norte, none]);
    fireEvent.click(screen.getByRole('button', { name: 'Editar guia' }));
    fireEvent.change(within(form).getByPlaceholderText('0,00'), { target: { value: '15000' } });
    fireEvent.submit(form);
    expect(storedGuides()).toEqual([{ ...sul, amount: 150, paid: true, paidAt: '2025-03-20' }, norte, none]);
    fireEvent.change(within(form).getByPlaceholderText('Ex.: DARF, FGTS, ICMS'), { target: { value: 'ICMS' } });
    fireEvent.change(select, { target: { value: 'Loja Sul' } });
    fireEvent.change(within(form).getByPlaceholderText('0,00'), { target: { value: '500' } });
    fireEvent.submit(form);
    fireEvent.click(screen.getAllByRole('button', { name: 'Excluir guia' })[0]);
    expect(storedGuides()).toEqual([norte, none, expect.objectContaining({ description: 'ICMS', category: 'Loja Sul', amount: 5 })]);
  });

  it('exports only its stores\' guides; "*" sees every company', async () => {
    const { unmount } = render(<Taxes initial={initial} companies={companies} storeAccess={['Loja Sul']} />);
    fireEvent.click(screen.getByRole('button', { name: /Gerar planilha Excel/ }));
    const fill = vi.mocked(buildAndSaveWorkbook).mock.calls.at(-1)?.[1];
    const { Workbook } = await import('exceljs');
    const workbook = new Workbook();
    await fill?.(workbook);
    const cells = workbook.worksheets[0].getSheetValues().flat().filter((v) => typeof v === 'string');
    expect(cells).toContain('DARF');
    expect(cells).not.toContain('FGTS');
    expect(cells).not.toContain('ISS');
    unmount();

    render(<Taxes initial={initial} companies={companies} storeAccess={['*']} />);
    expect(screen.getByText('FGTS')).toBeTruthy();
    expect(screen.getByText('ISS')).toBeTruthy();
    expect(screen.getByText('TOTAL DO MÊS').parentElement?.textContent).toContain('700,00');
  });
});

describe('financial report store choice', () => {
  const sul = employee(1, { store: 'Loja Sul' });
  const norte = employee(2, { store: 'Loja Norte' });
  const centro = employee(3, { store: 'Loja Centro' });
  const summary = () => screen.getByText(/^Lojas:/).textContent?.trim();
  const page = (employees: Employee[]) => (
    <FinancialReportsPage employees={employees} entries={[entry(1, '2025-03', { salary: 10 })]} period="2025-03" setPeriod={vi.fn()} />
  );

  it('keeps the chosen stores that remain and falls back to all when none does', () => {
    const { rerender } = render(page([sul, norte, centro]));
    expect(summary()).toBe('Lojas: Todas');
    fireEvent.click(screen.getByRole('button', { name: /^Lojas:/ }));
    fireEvent.click(screen.getByLabelText('Loja Norte'));
    expect(summary()).toBe('Lojas: 2 selecionada(s)');
    rerender(page([sul, norte]));
    expect(summary()).toBe('Lojas: 1 selecionada(s)');
    expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['Loja Sul']);
    fireEvent.click(screen.getByLabelText('Todas as lojas'));
    fireEvent.click(screen.getByLabelText('Todas as lojas'));
    expect(summary()).toBe('Lojas: 0 selecionada(s)');
    expect(screen.queryAllByRole('heading', { level: 3 })).toHaveLength(0);
    rerender(page([norte]));
    expect(summary()).toBe('Lojas: Todas');
  });
});

describe('an employee without a store on screen', () => {
  const staff = [employee(1, { employee: 'Ana Souza', store: 'Loja Sul' }), employee(2, { employee: 'Zeca Prado', store: '' })];
  const pay = [entry(1, '2025-03', { salary: 1000, advance: 100 }), entry(2, '2025-03', { salary: 500, advance: 50 })];

  it('has a "Sem loja" row on the dashboard and a "Sem loja" table in the report, both adding up to the salary card', () => {
    render(<FinanceDashboardPage employees={staff} entries={pay} setEntries={vi.fn()} period="2025-03" setPeriod={vi.fn()} />);
    const salaryList = screen.getByRole('heading', { name: 'Pagamento de salário por loja' }).parentElement as HTMLElement;
    expect(within(salaryList).getAllByRole('listitem').map((li) => li.textContent?.replace(/\u00a0/g, ' '))).toEqual(['Sem lojaR$ 500,00', 'Loja SulR$ 1.000,00']);
    expect(screen.getByRole('button', { name: /Pagamento de salário/ }).textContent).toContain('R$\u00a01.500,00');
    cleanup();
    render(<FinancialReportsPage employees={staff} entries={pay} period="2025-03" setPeriod={vi.fn()} />);
    expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['Sem loja', 'Loja Sul']);
    fireEvent.click(screen.getByRole('button', { name: /^Lojas:/ }));
    expect(screen.getByLabelText('Sem loja')).toBeTruthy();
    expect(screen.getByText('TOTAL GERAL').parentElement?.textContent).toContain('R$\u00a01.650,00');
  });
});

describe('dashboard drill-down', () => {
  const staff = [employee(1, { employee: 'Ana Souza', store: 'Loja Sul', role: 'Caixa' }), employee(2, { employee: 'Bruno Lima' })];
  // Paid today, pending tomorrow: at 23:00 the date of tomorrow is still pending.
  const entries = [entry(1, '2025-03', { salary: 2000, salaryPaidAt: '2025-03-20', advance: 500, advancePaidAt: '2025-03-21' })];

  it('lists the pending items of an employee and closes by the backdrop or Escape, not by a press inside', () => {
    render(<FinanceDashboardPage employees={staff} entries={entries} setEntries={vi.fn()} period="2025-03" setPeriod={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: /Pendente\s*Saída prevista/ }));
    const dialog = screen.getByRole('dialog', { name: 'Pendente' });
    expect(within(dialog).getByText('Março de 2025 · 1 funcionário(s)')).toBeTruthy();
    expect(within(dialog).getByText('Adiantamento: R$ 500,00 · 21 de mar')).toBeTruthy();
    expect(within(dialog).queryByText(/Salário:/)).toBeNull();
    fireEvent.mouseDown(within(dialog).getByText('Ana Souza'));
    expect(screen.queryByRole('dialog')).toBeTruthy();
    // Escape where the focus is, inside the layer (which keeps the key from the window).
    expect(dialog.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Total já pago/ }));
    fireEvent.mouseDown(screen.getByRole('dialog', { name: 'Total já pago' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
