import { useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { hasSecondCard, type Employee, type PlannedRecharge, type RechargeEvent } from '../shared/domain/records';
import { formatCurrency, formatShortDate } from '../shared/domain/format';
import { PageHeader } from '../shared/ui/PageHeader';
import { SearchInput } from '../shared/ui/SearchInput';
import { EmployeeSearch } from '../shared/ui/EmployeeSearch';
import { awaitingRows, cardTypesText, historyLines } from './pageRows';
import { RechargeStatusBadge } from './RechargeStatusBadge';
import { DataTable } from '../shared/ui/DataTable';
import { MoreItems, useIncrementalRows } from '../shared/ui/incrementalRows';

export interface RechargeHistoryPageProps {
  employees: Employee[];
  events: RechargeEvent[];
  planned: PlannedRecharge[];
  onMark: (row: PlannedRecharge) => void;
  onManual: (employee: Employee) => void;
  onEdit: (employee: Employee, event: RechargeEvent) => void;
  onDelete: (event: RechargeEvent) => void;
}

const COLUMNS = ['Data', 'Funcionário', 'Loja / cartão', 'Dias', 'Rodalto / 1º cartão', 'Ótimo / 2º cartão', 'Total', 'Ações'];
const money = (value: number | undefined) => formatCurrency(value ?? 0);

export function RechargeHistoryPage({ employees, events, planned, onMark, onManual, onEdit, onDelete }: RechargeHistoryPageProps) {
  const [search, setSearch] = useState('');
  const [chosenId, setChosenId] = useState('');
  const candidates = useMemo(() => employees.filter((e) => e.active !== false), [employees]);
  const chosen = candidates.find((e) => String(e.id) === chosenId);
  const lines = useMemo(() => historyLines(events, employees, search), [events, employees, search]);
  const waiting = useMemo(() => awaitingRows(planned, search), [planned, search]);
  const waitingRows = useIncrementalRows(waiting, search);

  return (
    <div>
      <PageHeader title="Histórico de recargas" sub="Todas as recargas realizadas e os próximos pagamentos" />

      <section className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft">
        <div className="flex flex-col gap-3 md:flex-row">
          <EmployeeSearch
            employees={candidates}
            value={chosenId}
            onChange={setChosenId}
            placeholder="Pesquisar funcionário para recarga manual..."
            className="flex-1"
          />
          <button
            type="button"
            disabled={!chosen}
            onClick={() => chosen && onManual(chosen)}
            className="inline-flex items-center justify-center gap-2 rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-40"
          >
            <Plus size={16} /> Cadastrar recarga manual
          </button>
        </div>
        <SearchInput
          type="search"
          value={search}
          onChange={setSearch}
          placeholder="Buscar por funcionário, loja ou cartão..."
          label="Buscar por funcionário, loja ou cartão"
          className="mt-3"
        />
      </section>

      <section className="mt-6 overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
        <div className="border-b border-slate-100 p-5">
          <h2 className="text-lg font-bold text-slate-900">Recargas realizadas</h2>
          <p className="text-sm text-slate-500">Cada baixa aparece individualmente neste histórico.</p>
        </div>
        <DataTable
          columns={COLUMNS}
          minWidth="min-w-[700px] xl:min-w-[900px]"
          headCell="px-4 py-3"
          rows={lines}
          resetKey={search}
          empty="Nenhuma recarga realizada."
          row={({ event, employee }) => (
            <tr key={event.id} className="border-t border-slate-100">
              <td className="whitespace-nowrap px-4 py-3 text-slate-800">{event.completedDate ? formatShortDate(event.completedDate) : '—'}</td>
              <td className="px-4 py-3 font-semibold text-slate-900">{employee.employee}</td>
              <td className="px-4 py-3">
                <p className="text-slate-800">{employee.store}</p>
                <p className="text-xs text-slate-500">{cardTypesText(employee)}</p>
              </td>
              <td className="px-4 py-3 text-slate-800">{event.chargedDays ?? '—'}</td>
              <td className="px-4 py-3 text-slate-800">{money(event.cardAmount)}</td>
              <td className="px-4 py-3 text-slate-800">{hasSecondCard(employee) ? money(event.secondCardAmount) : '—'}</td>
              <td className="px-4 py-3 font-semibold text-slate-900">{money(event.totalAmount)}</td>
              <td className="px-4 py-3">
                <div className="flex gap-2">
                  <button type="button" onClick={() => onEdit(employee, event)} className="rounded-lg border border-slate-200 px-2.5 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50">
                    Editar
                  </button>
                  <button type="button" onClick={() => onDelete(event)} className="rounded-lg border border-red-200 px-2.5 py-1.5 text-xs font-semibold text-red-600 hover:bg-red-50 dark:border-red-500/40 dark:text-red-300 dark:hover:bg-red-500/10">
                    Cancelar
                  </button>
                </div>
              </td>
            </tr>
          )}
        />
      </section>

      {waiting.length > 0 ? (
        <section className="mt-6 rounded-2xl border border-slate-200 bg-white p-5 shadow-soft">
          <h2 className="text-lg font-bold text-slate-900">Aguardando baixa</h2>
          <ul className="mt-4">
            {waitingRows.shown.map((row) => (
              <li key={row.id} className="flex flex-col gap-3 border-t border-slate-100 py-3 first:border-t-0 sm:flex-row sm:items-center sm:justify-between">
                <div className="min-w-0">
                  <p className="font-semibold text-slate-900">{row.employee}</p>
                  <p className="text-sm text-slate-500">{row.store} · prevista para {formatShortDate(row.rechargeDate)}</p>
                </div>
                <div className="flex items-center gap-3">
                  <RechargeStatusBadge status={row.status} />
                  <button type="button" onClick={() => onMark(row)} className="whitespace-nowrap rounded-xl bg-forest-900 px-3 py-2 text-xs font-semibold text-white hover:bg-forest-800">
                    Marcar como recarregado
                  </button>
                </div>
              </li>
            ))}
          </ul>
          <MoreItems rows={waitingRows} />
        </section>
      ) : null}
    </div>
  );
}
