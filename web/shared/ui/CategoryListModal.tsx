import { useMemo, useState } from 'react';
import { todayIso, type IsoDate } from '../domain/dates';
import type { Employee, Occurrence, RechargeStatus } from '../domain/records';
import { showToast } from './toast';
import { ModalLayer } from './ModalLayer';
import { MoreItems, useIncrementalRows } from './incrementalRows';
import { DialogHeader } from './DialogHeader';
import { categoryDetail, detailKindOf, initialsOf, type Countdown, type Detail } from '../domain/categoryDetails';

export interface CategoryListModalProps {
  title: string;
  /** Employees, or planned recharge rows (which carry every employee field). */
  rows: Employee[];
  occurrences?: Occurrence[];
  onSettlementChange?: (employeeId: number, paidAt: IsoDate) => void;
  close: () => void;
}

const STATUS_TONE: Record<RechargeStatus, string> = {
  Pendente: 'bg-amber-50 text-amber-700',
  Recarregado: 'bg-emerald-50 text-emerald-700',
  'Recarregado atrasado': 'bg-orange-50 text-orange-700',
  Atrasado: 'bg-red-50 text-red-700',
  Próximo: 'bg-blue-50 text-blue-700',
};

function CountdownText({ countdown }: { countdown: Countdown }) {
  const colour = countdown.tone === 'red' ? 'text-red-600 dark:text-red-300' : 'text-amber-700 dark:text-amber-300';
  return <p className={`text-sm ${countdown.strong || countdown.tone === 'red' ? 'font-bold' : 'font-semibold'} ${colour}`}>{countdown.text}</p>;
}

function DetailBlock({ detail }: { detail: Detail }) {
  return (
    <div className="text-left sm:text-right">
      {detail.kind === 'default' ? <p className="text-sm font-semibold text-slate-700">{detail.status}</p> : null}
      {detail.kind === 'transit' && detail.status ? (
        <span className={`inline-block rounded-full px-2.5 py-0.5 text-xs font-bold ${STATUS_TONE[detail.status] ?? 'bg-slate-100 text-slate-700'}`}>
          {detail.status}
        </span>
      ) : null}
      {detail.lines.map((line) => (
        <p key={line} className="text-sm text-slate-600">{line}</p>
      ))}
      {'countdown' in detail ? <CountdownText countdown={detail.countdown} /> : null}
    </div>
  );
}

/** Dialog listing the employees of one category, each with the detail of that category. */
export function CategoryListModal({ title, rows, occurrences = [], onSettlementChange, close }: CategoryListModalProps) {
  const today = todayIso();
  const kind = detailKindOf(title);
  const [paidAt, setPaidAt] = useState<Record<number, IsoDate>>({});
  // A settled employee leaves the open list at once.
  const [settled, setSettled] = useState<number[]>([]);
  const visible = useMemo(() => rows.filter((r) => !settled.includes(r.id)), [rows, settled]);
  const incremental = useIncrementalRows(visible);

  const settle = (row: Employee) => {
    if (!onSettlementChange) return;
    const date = paidAt[row.id] || today;
    if (date > today) {
      window.alert('A data do pagamento não pode ser posterior a hoje.');
      return;
    }
    onSettlementChange(row.id, date);
    setSettled((ids) => [...ids, row.id]);
    showToast('Baixa do acerto registrada');
  };

  return (
    <ModalLayer label={title} close={close} dirty={Object.keys(paidAt).length > 0}>
      <div className="fade-in flex max-h-[90vh] w-full max-w-3xl flex-col rounded-3xl bg-white shadow-soft">
        <DialogHeader title={title} sub={`${visible.length} funcionário(s)`} close={close} />
        <div className="space-y-3 overflow-auto p-6">
          {visible.length === 0 ? (
            <p className="rounded-2xl border border-dashed border-slate-200 p-6 text-center text-sm text-slate-500">Nenhum funcionário nesta categoria.</p>
          ) : (
            incremental.shown.map((row) => {
              const detail = categoryDetail(kind, row, today, occurrences);
              return (
                <div key={row.id} className="flex flex-col gap-3 rounded-2xl border border-slate-200 p-4 sm:flex-row sm:items-center sm:justify-between">
                  <div className="flex min-w-0 items-center gap-3">
                    <span className="grid h-10 w-10 shrink-0 place-items-center rounded-full bg-forest-100 text-sm font-bold text-forest-800">
                      {initialsOf(row.employee)}
                    </span>
                    <div className="min-w-0">
                      <p className="truncate font-semibold text-slate-900">{row.employee}</p>
                      <p className="truncate text-sm text-slate-500">{row.store} · {row.role}</p>
                      {detail.kind === 'experience' ? <p className="text-xs font-semibold text-slate-600">{detail.stage}</p> : null}
                    </div>
                  </div>
                  <div className="flex flex-col gap-2 sm:items-end">
                    <DetailBlock detail={detail} />
                    {detail.kind === 'settlement' && onSettlementChange ? (
                      <form
                        className="flex items-center gap-2"
                        onSubmit={(event) => {
                          event.preventDefault();
                          settle(row);
                        }}
                      >
                        <input
                          type="date"
                          max={today}
                          value={paidAt[row.id] ?? today}
                          aria-label={`Data do pagamento de ${row.employee}`}
                          onChange={(e) => setPaidAt((m) => ({ ...m, [row.id]: e.target.value }))}
                          className="rounded-xl border border-slate-200 bg-white px-3 py-2 text-sm outline-none focus:border-slate-400"
                        />
                        <button type="submit" className="rounded-xl bg-forest-900 px-4 py-2 text-sm font-semibold text-white hover:bg-forest-800">
                          Dar baixa
                        </button>
                      </form>
                    ) : null}
                  </div>
                </div>
              );
            })
          )}
          <MoreItems rows={incremental} />
        </div>
      </div>
    </ModalLayer>
  );
}
