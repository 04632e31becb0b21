import { useCallback, useMemo, useState } from 'react';
import { BadgeCheck, Banknote, DollarSign, HandCoins, Hourglass, Receipt, Umbrella, type LucideIcon } from 'lucide-react';
import { monthLabel, todayIso, type IsoMonth } from '../shared/domain/dates';
import { formatCurrency, formatShortDate } from '../shared/domain/format';
import { ModalLayer } from '../shared/ui/ModalLayer';
import { StatCard } from '../shared/ui/StatCard';
import { DialogHeader } from '../shared/ui/DialogHeader';
import { MonthHeader } from './controls';
import { dashboardFigures, drillDown, type DrillRow, type FinanceCategory } from './dashboard';
import { storeKey, storeTitle } from './reports';
import type { Employee, FinancialEntry } from '../shared/domain/records';
import type { Setter } from '../shared/module';

export interface FinanceDashboardPageProps {
  employees: Employee[];
  entries: FinancialEntry[];
  setEntries: Setter<FinancialEntry[]>;
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

interface DashboardCard {
  key: FinanceCategory;
  title: string;
  note: string;
  icon: LucideIcon;
  /** Icon tile and value colour. */
  tile: string;
  text: string;
}

const CARDS: DashboardCard[] = [
  { key: 'salary', title: 'Pagamento de salário', note: 'Folha cadastrada', icon: Banknote, tile: 'bg-blue-50 text-blue-600', text: 'text-blue-600' },
  { key: 'advance', title: 'Pagamento de adiantamento', note: 'Valores cadastrados', icon: HandCoins, tile: 'bg-violet-50 text-violet-600', text: 'text-violet-600' },
  { key: 'vacation', title: 'Férias', note: 'Valores cadastrados', icon: Umbrella, tile: 'bg-amber-50 text-amber-600', text: 'text-amber-600' },
  { key: 'severance', title: 'Verbas rescisórias', note: 'Valores cadastrados', icon: Receipt, tile: 'bg-red-50 text-red-600', text: 'text-red-600' },
  { key: 'pending', title: 'Pendente', note: 'Saída prevista', icon: Hourglass, tile: 'bg-orange-50 text-orange-600', text: 'text-orange-600' },
  { key: 'paid', title: 'Total já pago', note: 'Saída realizada', icon: BadgeCheck, tile: 'bg-green-50 text-green-600', text: 'text-green-600' },
];
const TOTAL_CARD: DashboardCard = {
  key: 'total', title: 'Total geral', note: 'Pendente + total já pago', icon: DollarSign, tile: 'bg-cyan-50 text-cyan-600', text: 'text-cyan-600',
};

const panel = 'rounded-2xl border border-slate-200 bg-white p-5 shadow-soft';

function StoreList({ title, rows }: { title: string; rows: Array<{ store: string; value: number }> }) {
  return (
    <section className={panel}>
      <h2 className="text-lg font-bold text-slate-900">{title}</h2>
      <p className="mb-4 text-sm text-slate-500">Valores do mês selecionado</p>
      {rows.length === 0 ? (
        <p className="text-sm text-slate-500">Nenhuma loja encontrada para os filtros selecionados.</p>
      ) : (
        <ul className="divide-y divide-slate-100">
          {rows.map((row) => (
            <li key={row.store} className="flex items-center justify-between py-2.5 text-sm">
              <span className="font-semibold text-slate-700">{storeTitle(row.store)}</span>
              <span className="font-bold text-slate-900">{formatCurrency(row.value)}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

function DrillDownDialog({ title, period, rows, close }: { title: string; period: string; rows: DrillRow[]; close: () => void }) {
  return (
    <ModalLayer label={title} onBackdropPress={close} close={close}>
      <div className="fade-in flex max-h-[90vh] w-full max-w-3xl flex-col rounded-3xl bg-white shadow-soft">
        <DialogHeader title={title} sub={`${monthLabel(period)} · ${rows.length} funcionário(s)`} close={close} />
        <div className="space-y-3 overflow-auto p-6">
          {rows.length === 0 ? (
            <p className="rounded-2xl border border-dashed border-slate-200 p-6 text-center text-sm text-slate-500">Nenhum lançamento nesta categoria.</p>
          ) : (
            rows.map((row) => (
              <div key={row.employee.id} className="rounded-2xl border border-slate-200 p-4">
                <div className="flex items-start justify-between gap-3">
                  <div className="min-w-0">
                    <p className="truncate font-semibold text-slate-900">{row.employee.employee}</p>
                    <p className="truncate text-sm text-slate-500">{storeTitle(storeKey(row.employee))} · {row.employee.role}</p>
                  </div>
                  <p className="shrink-0 font-bold text-slate-900">{formatCurrency(row.amount)}</p>
                </div>
                <div className="mt-3 flex flex-wrap gap-2">
                  {row.items.map((item) => (
                    <span key={item.key} className="rounded-full bg-slate-100 px-3 py-1 text-xs font-semibold text-slate-700">
                      {item.label}: {formatCurrency(item.value)} · {item.date ? formatShortDate(item.date) : 'Sem data'}
                    </span>
                  ))}
                </div>
              </div>
            ))
          )}
        </div>
      </div>
    </ModalLayer>
  );
}

export function FinanceDashboardPage({ employees, entries, period, setPeriod }: FinanceDashboardPageProps) {
  const [open, setOpen] = useState<DashboardCard | null>(null);
  const closeDrillDown = useCallback(() => setOpen(null), []);
  const today = todayIso();
  // Today is part of the key: a payment dated tomorrow turns paid when the day changes.
  const { monthEntries: month, totals, stores, roles } = useMemo(
    () => dashboardFigures(employees, entries, period, today),
    [employees, entries, period, today],
  );

  const card = (figure: DashboardCard) => (
    <StatCard
      key={figure.key}
      title={figure.title}
      note={figure.note}
      icon={figure.icon}
      tone={figure.tile}
      value={<span className={`text-2xl ${figure.text}`}>{formatCurrency(totals[figure.key])}</span>}
      onClick={() => setOpen(figure)}
    />
  );

  return (
    <div className="space-y-6">
      <MonthHeader title="Gestão Financeira" sub="Salários, adiantamentos e controle de saída de caixa" period={period} setPeriod={setPeriod} />
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">{CARDS.map(card)}</div>
      {card(TOTAL_CARD)}
      <div className="grid gap-4 lg:grid-cols-2">
        <StoreList title="Pagamento de salário por loja" rows={stores.map((s) => ({ store: s.store, value: s.salary }))} />
        <StoreList title="Pagamento de adiantamento por loja" rows={stores.map((s) => ({ store: s.store, value: s.advance }))} />
      </div>
      <section className={panel}>
        <h2 className="text-lg font-bold text-slate-900">Visão financeira por função</h2>
        <p className="mb-4 text-sm text-slate-500">Valores separados por Repositor, Operador, Vigia e demais funções</p>
        {roles.length === 0 ? (
          <p className="text-sm text-slate-500">Nenhuma função encontrada para os filtros selecionados.</p>
        ) : (
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
            {roles.map((r) => (
              <div key={r.role} className="rounded-2xl border border-slate-200 p-4">
                <div className="flex items-start justify-between gap-2">
                  <div className="min-w-0">
                    <p className="truncate font-bold text-slate-900">{r.role}</p>
                    <p className="text-xs text-slate-500">{r.count} funcionário(s)</p>
                  </div>
                  <span className="grid h-8 min-w-8 place-items-center rounded-full bg-slate-100 px-2 text-sm font-bold text-slate-700">{r.count}</span>
                </div>
                <dl className="mt-3 space-y-1 text-sm">
                  <div className="flex justify-between"><dt className="text-slate-500">Salários</dt><dd className="font-semibold text-slate-800">{formatCurrency(r.salary)}</dd></div>
                  <div className="flex justify-between"><dt className="text-slate-500">Adiantamentos</dt><dd className="font-semibold text-slate-800">{formatCurrency(r.advance)}</dd></div>
                </dl>
                <div className="mt-3 flex justify-between rounded-xl bg-slate-900 px-3 py-2 text-sm font-bold text-white">
                  <span>Total da função</span>
                  <span>{formatCurrency(r.total)}</span>
                </div>
              </div>
            ))}
          </div>
        )}
      </section>
      {open ? (
        <DrillDownDialog title={open.title} period={period} rows={drillDown(open.key, employees, month, today)} close={closeDrillDown} />
      ) : null}
    </div>
  );
}
