import { useMemo, useState } from 'react';
import { CalendarDays, Check, ChevronRight, Clock3, Plus, TriangleAlert, Users, type LucideIcon } from 'lucide-react';
import { type PlannedRecharge } from '../shared/domain/records';
import { formatCurrency, formatShortDate } from '../shared/domain/format';
import { SearchInput } from '../shared/ui/SearchInput';
import { StatCard } from '../shared/ui/StatCard';
import { CategoryListModal } from '../shared/ui/CategoryListModal';
import { initialsOf } from '../shared/domain/categoryDetails';
import { estimateCardBalance } from './balance';
import { faresOf } from './fares';
import { cardTypesText, overviewFigures, priorityRows, STATUS_FILTERS, type StatusFilter } from './pageRows';
import { latestRechargeRows } from './personRows';
import { RechargeStatusBadge } from './RechargeStatusBadge';
import { isRecharged } from './status';
import { DataTable } from '../shared/ui/DataTable';
import type { IsoDate } from '../shared/domain/dates';

export interface TransitOverviewPageProps {
  rows: PlannedRecharge[];
  onMark: (row: PlannedRecharge) => void;
  referenceDate: IsoDate;
  openForm?: () => void;
}

/** The first name of the greeting, fixed for this installation. */
export const GREETING_NAME = 'Bruna';

interface ListModal {
  title: string;
  rows: PlannedRecharge[];
}

interface OverviewCard {
  title: string;
  value: string | number;
  note: string;
  icon: LucideIcon;
  tone: string;
  modal: ListModal;
}

function BalanceCell({ row, referenceDate }: { row: PlannedRecharge; referenceDate: IsoDate }) {
  const balance = estimateCardBalance(row, referenceDate);
  const fares = faresOf(row);
  return (
    <div>
      <p className="whitespace-nowrap font-semibold text-slate-800">{balance.days} dias</p>
      <p className="whitespace-nowrap text-xs text-slate-500">{formatCurrency(balance.balance)}</p>
      {fares.hasSecond ? (
        <>
          <p className="whitespace-nowrap text-xs text-slate-400">{row.cardType}: {formatCurrency(balance.card1)}</p>
          <p className="whitespace-nowrap text-xs text-slate-400">{row.secondCardType}: {formatCurrency(balance.card2)}</p>
        </>
      ) : null}
    </div>
  );
}

function PriorityRow({ row, referenceDate, onMark }: { row: PlannedRecharge; referenceDate: IsoDate; onMark: (row: PlannedRecharge) => void }) {
  return (
    <tr className="border-t border-slate-100 align-top">
      <td className="px-3 py-3">
        <div className="flex items-center gap-3">
          <span className="hidden h-9 w-9 shrink-0 place-items-center rounded-full bg-slate-100 text-xs font-bold text-slate-700 xl:grid">{initialsOf(row.employee)}</span>
          <div className="min-w-0">
            <p className="font-semibold text-slate-900">{row.employee}</p>
            <p className="text-xs text-slate-500">{row.role}</p>
          </div>
        </div>
      </td>
      <td className="px-3 py-3">
        <p className="text-slate-800">{row.store}</p>
        <p className="whitespace-nowrap text-xs text-slate-500">{cardTypesText(row)}</p>
      </td>
      <td className="px-3 py-3">
        <p className="whitespace-nowrap text-slate-800">{row.completedDate ? formatShortDate(row.completedDate) : '—'}</p>
        <p className="whitespace-nowrap text-xs text-slate-500">Data realizada</p>
      </td>
      <td className="px-3 py-3">
        <BalanceCell row={row} referenceDate={referenceDate} />
      </td>
      <td className="whitespace-nowrap px-3 py-3 text-slate-800">{formatShortDate(row.creditDate)}</td>
      <td className="px-3 py-3">
        <p className="whitespace-nowrap text-slate-800">{formatShortDate(row.rechargeDate)}</p>
        <p className="whitespace-nowrap text-xs text-slate-500">{row.advance} dias depois</p>
      </td>
      <td className="px-3 py-3">
        <RechargeStatusBadge status={row.status} />
      </td>
      <td className="px-3 py-3">
        {isRecharged(row.status) ? (
          <span className="inline-flex items-center gap-1.5 text-xs font-semibold text-slate-600 xl:whitespace-nowrap">
            <Check size={15} className="text-emerald-500" /> Feita em {row.completedDate ? formatShortDate(row.completedDate) : ''}
          </span>
        ) : (
          <button
            type="button"
            onClick={() => onMark(row)}
            className="rounded-xl bg-forest-900 px-3 py-2 text-xs font-semibold text-white hover:bg-forest-800 xl:whitespace-nowrap"
          >
            Marcar recarga
          </button>
        )}
      </td>
    </tr>
  );
}

const COLUMNS = ['Funcionário', 'Loja / cartão', 'Última recarga', 'Saldo estimado', 'Crédito disponível', 'Data da recarga', 'Status', 'Ação'];

export function TransitOverviewPage({ rows, onMark, referenceDate, openForm }: TransitOverviewPageProps) {
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<StatusFilter>('Todos');
  const [modal, setModal] = useState<ListModal | null>(null);
  const people = useMemo(() => latestRechargeRows(rows), [rows]);
  const figures = useMemo(() => overviewFigures(people), [people]);
  const shown = useMemo(() => priorityRows(people, search, status), [people, search, status]);

  const cards: OverviewCard[] = [
    { title: 'Funcionários', value: figures.people, note: 'No filtro selecionado', icon: Users, tone: 'bg-slate-100 text-slate-700', modal: { title: 'Funcionários com vale-transporte', rows: people } },
    { title: 'Recargas no mês', value: figures.people, note: `${formatCurrency(figures.plannedTotal)} previstos`, icon: Clock3, tone: 'bg-amber-50 text-amber-600 dark:bg-amber-500/15 dark:text-amber-300', modal: { title: 'Recargas previstas no mês', rows: people } },
    { title: 'Em atraso', value: figures.late.length, note: 'No período selecionado', icon: TriangleAlert, tone: 'bg-red-50 text-red-600 dark:bg-red-500/15 dark:text-red-300', modal: { title: 'Recargas em atraso', rows: figures.late } },
    { title: 'Valor previsto', value: formatCurrency(figures.plannedTotal), note: 'Total do mês', icon: CalendarDays, tone: 'bg-blue-50 text-blue-600 dark:bg-blue-500/15 dark:text-blue-300', modal: { title: 'Composição do valor previsto', rows: people } },
    { title: 'Próximas', value: figures.upcoming.length, note: 'A realizar no período', icon: ChevronRight, tone: 'bg-violet-50 text-violet-600 dark:bg-violet-500/15 dark:text-violet-300', modal: { title: 'Próximas recargas', rows: figures.upcoming } },
  ];

  return (
    <div>
      <div className="mb-6 flex flex-col gap-3 sm:flex-row sm:items-center sm:justify-between">
        <div>
          <h1 className="text-2xl font-bold text-slate-900">Bom dia, {GREETING_NAME}! 👋</h1>
          <p className="mt-1 text-sm text-slate-500">Aqui está o resumo das recargas da sua equipe.</p>
        </div>
        {openForm ? (
          <button type="button" onClick={openForm} className="inline-flex items-center gap-2 self-start rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800 sm:self-auto">
            <Plus size={16} /> Novo funcionário
          </button>
        ) : null}
      </div>

      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-5">
        {cards.map((card) => (
          <StatCard key={card.title} title={card.title} value={card.value} note={card.note} icon={card.icon} tone={card.tone} onClick={() => setModal(card.modal)} />
        ))}
      </div>

      <section className="mt-6 overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
        <div className="flex flex-col gap-3 border-b border-slate-100 p-5 lg:flex-row lg:items-center lg:justify-between">
          <div>
            <h2 className="text-lg font-bold text-slate-900">Recargas prioritárias</h2>
            <p className="text-sm text-slate-500">Situação no mês selecionado</p>
          </div>
          <div className="flex flex-col gap-2 sm:flex-row">
            <SearchInput
              type="search"
              value={search}
              onChange={setSearch}
              placeholder="Buscar funcionário..."
              label="Buscar funcionário"
              inputClassName="sm:w-64"
            />
            <select
              value={status}
              onChange={(e) => setStatus(e.target.value as StatusFilter)}
              aria-label="Filtrar por status"
              className="rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400"
            >
              {STATUS_FILTERS.map((s) => (
                <option key={s} value={s}>{s}</option>
              ))}
            </select>
          </div>
        </div>
        <DataTable
          columns={COLUMNS}
          minWidth="min-w-[720px] xl:min-w-[1000px]"
          headCell="px-3 py-3"
          rows={shown}
          resetKey={`${search}|${status}`}
          empty="Nenhuma recarga cadastrada. Cadastre a primeira loja e depois um funcionário."
          row={(row) => <PriorityRow key={row.id} row={row} referenceDate={referenceDate} onMark={onMark} />}
        />
        <p className="border-t border-slate-100 px-5 py-3 text-xs text-slate-500">Mostrando {shown.length} recargas</p>
      </section>

      {modal ? <CategoryListModal title={modal.title} rows={modal.rows} close={() => setModal(null)} /> : null}
    </div>
  );
}
