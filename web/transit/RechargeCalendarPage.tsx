import { useMemo } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { addMonthsToMonth, monthLabel, type IsoMonth } from '../shared/domain/dates';
import { PageHeader } from '../shared/ui/PageHeader';
import { calendarCells } from './pageRows';
import { latestRechargeRows } from './personRows';
import { RECHARGE_STATUS_STYLES } from './status';
import type { PlannedRecharge } from '../shared/domain/records';
import type { Setter } from '../shared/module';

export interface RechargeCalendarPageProps {
  rows: PlannedRecharge[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

const WEEKDAYS = ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'];
const CHIPS_PER_DAY = 3;

export function RechargeCalendarPage({ rows, period, setPeriod }: RechargeCalendarPageProps) {
  const grid = useMemo(() => calendarCells(period, latestRechargeRows(rows)), [period, rows]);
  const monthButton = 'grid h-9 w-9 place-items-center rounded-xl border border-slate-200 bg-white text-slate-600 hover:bg-slate-50';
  return (
    <div>
      <PageHeader
        title="Calendário de recargas"
        sub="Planejamento mensal por data de execução"
        action={
          <div className="flex items-center gap-3">
            <button type="button" aria-label="Mês anterior" className={monthButton} onClick={() => setPeriod(addMonthsToMonth(period, -1))}>
              <ChevronLeft size={18} />
            </button>
            <span className="min-w-[150px] text-center text-sm font-bold text-slate-800">{monthLabel(period)}</span>
            <button type="button" aria-label="Próximo mês" className={monthButton} onClick={() => setPeriod(addMonthsToMonth(period, 1))}>
              <ChevronRight size={18} />
            </button>
          </div>
        }
      />
      <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
        <div className="grid grid-cols-7 border-b border-slate-100 bg-slate-50">
          {WEEKDAYS.map((d) => (
            <div key={d} className="px-3 py-2 text-center text-xs font-semibold uppercase tracking-wide text-slate-500">{d}</div>
          ))}
        </div>
        <div className="grid grid-cols-7">
          {Array.from({ length: grid.leading }, (_, i) => (
            <div key={`empty-${i}`} className="min-h-[112px] border-b border-r border-slate-100 bg-slate-50" aria-hidden="true" />
          ))}
          {grid.cells.map((cell) => {
            const extra = cell.rows.length - CHIPS_PER_DAY;
            return (
              <div key={cell.day} className="min-h-[112px] border-b border-r border-slate-100 p-2" data-day={cell.day}>
                <p className="text-xs font-bold text-slate-500">{Number(cell.day.slice(8))}</p>
                <div className="mt-1 space-y-1">
                  {cell.rows.slice(0, CHIPS_PER_DAY).map((row) => (
                    <p key={row.id} title={row.employee} className={`truncate rounded-md border px-1.5 py-0.5 text-[11px] font-semibold ${RECHARGE_STATUS_STYLES[row.status]}`}>
                      {row.employee}
                    </p>
                  ))}
                  {extra > 0 ? <p className="text-[11px] font-semibold text-slate-500">+{extra} recargas</p> : null}
                </div>
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
