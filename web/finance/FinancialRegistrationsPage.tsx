import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CalendarCheck } from 'lucide-react';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import { SearchInput } from '../shared/ui/SearchInput';
import { MoreItems, useIncrementalRows } from '../shared/ui/incrementalRows';
import { AmountInput, MonthHeader } from './controls';
import {
  PAYMENT_TYPES, amountOf, applyDateToAll, hiddenSet, hideFrom, monthEntries, restoreToRegistrations, upsertEntry, visibleEmployees,
  type EntryChanges,
} from './payroll';
import type { IsoMonth } from '../shared/domain/dates';
import type { Setter } from '../shared/module';

export interface FinancialRegistrationsPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  setEntries: Setter<FinancialEntry[]>;
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
  /** The settings tab's form: the employees hidden from the payroll entries. */
  showHidden?: boolean;
}

type CardAction = 'restore' | 'hide' | null;

interface CardProps {
  employee: Employee;
  entry: FinancialEntry | undefined;
  hidden: boolean;
  action: CardAction;
  write: (employeeId: number, changes: EntryChanges) => void;
  hide: (employeeId: number) => void;
  restore: (employeeId: number) => void;
}

/** One employee's card; memoised so a keystroke renders only the card typed in. */
const PayrollCard = memo(function PayrollCard({ employee, entry, hidden, action, write, hide, restore }: CardProps) {
  const name = String(employee.employee ?? '');
  return (
    // Cards out of view are neither laid out nor painted: a keystroke then costs the same with 50 or 500 of them.
    <article className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft [contain-intrinsic-size:auto_260px] [content-visibility:auto]" aria-label={name}>
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="truncate font-bold text-slate-900">{name}</h3>
          <p className="truncate text-sm text-slate-500">{employee.store} · {employee.role}</p>
        </div>
        {entry?.noPayments === true || hidden ? (
          <span className="rounded-full bg-red-100 px-2.5 py-0.5 text-xs font-bold text-red-700">Salvo e ocultado</span>
        ) : null}
      </div>
      <div className="mt-4 grid gap-3 sm:grid-cols-2 xl:grid-cols-4">
        {PAYMENT_TYPES.map((type) => (
          <div key={type.key} className="rounded-xl border border-slate-100 bg-slate-50 p-3">
            <p className="text-sm font-semibold text-slate-700">{type.label}</p>
            <div className="mt-2 space-y-2">
              <AmountInput
                label={`${type.label} de ${name}`}
                value={amountOf(entry, type.key)}
                onChange={(value) => write(employee.id, { [type.key]: value, noPayments: false })}
              />
              <label className="block text-xs font-semibold text-slate-500">
                Data do pagamento
                <input
                  type="date"
                  aria-label={`Data do pagamento: ${type.label} de ${name}`}
                  className="mt-1 w-full rounded-xl border border-slate-200 bg-white px-3 py-2 text-sm text-slate-800 outline-none focus:border-slate-400"
                  value={entry?.[type.dateField] ?? ''}
                  onChange={(e) => write(employee.id, { [type.dateField]: e.target.value || undefined, noPayments: false })}
                />
              </label>
            </div>
          </div>
        ))}
      </div>
      {action ? (
        <div className="mt-4 flex justify-end">
          <button
            type="button"
            onClick={() => (action === 'restore' ? restore(employee.id) : hide(employee.id))}
            className="rounded-xl bg-forest-900 px-4 py-2 text-sm font-semibold text-white hover:bg-forest-800"
          >
            {action === 'restore' ? 'Voltar para cadastros' : 'Salvar e ocultar'}
          </button>
        </div>
      ) : null}
    </article>
  );
});

function GeneralDate({ label, value, setValue, apply }: { label: string; value: string; setValue: (v: string) => void; apply: () => void }) {
  return (
    <div className="flex flex-wrap items-end gap-2">
      <label className="flex flex-col gap-1 text-xs font-semibold text-slate-500">
        {label}
        <input
          type="date"
          value={value}
          onChange={(e) => setValue(e.target.value)}
          className="rounded-xl border border-slate-200 bg-white px-3 py-2 text-sm text-slate-800 outline-none focus:border-slate-400"
        />
      </label>
      <button
        type="button"
        disabled={!value}
        onClick={apply}
        aria-label={`Aplicar a todos: ${label}`}
        className="inline-flex items-center gap-2 rounded-xl bg-forest-900 px-4 py-2 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-50"
      >
        <CalendarCheck size={16} /> Aplicar a todos
      </button>
    </div>
  );
}

export function FinancialRegistrationsPage({ employees, entries, setEntries, period, setPeriod, showHidden = false }: FinancialRegistrationsPageProps) {
  const [search, setSearch] = useState('');
  const [salaryDate, setSalaryDate] = useState('');
  const [advanceDate, setAdvanceDate] = useState('');
  useEffect(() => {
    setSalaryDate('');
    setAdvanceDate('');
  }, [period]);

  const byEmployee = useMemo(() => monthEntries(entries, period), [entries, period]);
  const hidden = useMemo(() => hiddenSet(entries, period), [entries, period]);
  const shown = useMemo(() => visibleEmployees(employees, hidden, search, showHidden), [employees, hidden, search, showHidden]);
  // The cards are rendered in steps as the list scrolls; the count and "Aplicar a todos" go by every card.
  const cards = useIncrementalRows(shown, `${search}\u0000${period}`);

  // The cards' callbacks stay the same across renders and read the latest list here.
  const latest = useRef({ entries, period, setEntries });
  latest.current = { entries, period, setEntries };
  const write = useCallback((employeeId: number, changes: EntryChanges) => {
    const { entries: list, period: month, setEntries: set } = latest.current;
    set(upsertEntry(list, employeeId, month, changes, Date.now()));
  }, []);
  const hide = useCallback((employeeId: number) => {
    const { entries: list, period: month, setEntries: set } = latest.current;
    set(hideFrom(list, employeeId, month, Date.now()));
  }, []);
  const restore = useCallback((employeeId: number) => {
    const { entries: list, setEntries: set } = latest.current;
    set(restoreToRegistrations(list, employeeId));
  }, []);

  const applyAll = (field: 'salaryPaidAt' | 'advancePaidAt', date: string) => {
    if (!date) return;
    setEntries(applyDateToAll(entries, shown, period, field, date, Date.now()));
    window.alert(`Data aplicada para ${shown.length} funcionário(s).`);
  };

  const actionOf = (employee: Employee): CardAction => {
    if (showHidden && hidden.has(employee.id)) return 'restore';
    return employee.terminationDate ? 'hide' : null;
  };

  return (
    <div className="space-y-6">
      <MonthHeader title="Cadastros financeiros" sub="Cadastre salário, adiantamento, férias e verbas rescisórias" period={period} setPeriod={setPeriod} />
      <section className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft">
        <h2 className="font-bold text-slate-900">Datas gerais</h2>
        <p className="mt-1 text-sm text-slate-500">Defina as datas padrão do salário e do adiantamento para todos os funcionários exibidos.</p>
        <div className="mt-4 flex flex-wrap gap-6">
          <GeneralDate label="Data do salário" value={salaryDate} setValue={setSalaryDate} apply={() => applyAll('salaryPaidAt', salaryDate)} />
          <GeneralDate label="Data do adiantamento" value={advanceDate} setValue={setAdvanceDate} apply={() => applyAll('advancePaidAt', advanceDate)} />
        </div>
      </section>
      <div>
        <SearchInput value={search} onChange={setSearch} placeholder="Pesquisar funcionário pelo nome..." label="Pesquisar funcionário pelo nome" />
        <p className="mt-2 text-sm text-slate-500">Mostrando {shown.length} de {employees.length} funcionário(s)</p>
      </div>
      {shown.length === 0 ? (
        <p className="rounded-2xl border border-dashed border-slate-200 p-8 text-center text-sm text-slate-500">Nenhum funcionário encontrado.</p>
      ) : (
        <div className="space-y-4">
          {cards.shown.map((employee) => (
            <PayrollCard
              key={employee.id}
              employee={employee}
              entry={byEmployee.get(employee.id)}
              hidden={hidden.has(employee.id)}
              action={actionOf(employee)}
              write={write}
              hide={hide}
              restore={restore}
            />
          ))}
          <MoreItems rows={cards} />
        </div>
      )}
    </div>
  );
}
