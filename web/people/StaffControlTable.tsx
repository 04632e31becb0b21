import { formatDateBR } from '../app/domain/dates';
import { isFormallyEmployed, type Employee } from '../app/domain/records';
import { formatShortDate } from '../app/domain/format';
import { MoreRows, useIncrementalRows } from '../app/ui/incrementalRows';
import { situationOf } from './employeeDisplay';
import { experienceDeadlines } from '../app/domain/experience';
import { AMBER_PILL, WRAPPING_PILL } from './RegisterCells';

export interface StaffControlTableProps {
  /** The active employees, in register order. */
  rows: Employee[];
  today: string;
  onEdit?: (employee: Employee) => void;
}

const shortOrDash = (date: string | undefined) => (date ? formatShortDate(date) : '-');
const cell = 'px-2.5 py-3 align-top';
const GREEN_PILL = 'bg-emerald-50 text-emerald-700';

/** "Controle do quadro": the HR situation of every active employee, with "Editar RH" for administrators. */
export function StaffControlTable({ rows, today, onEdit }: StaffControlTableProps) {
  const incremental = useIncrementalRows(rows);
  const columns = ['Funcionário', 'Loja', 'Admissão', 'Períodos de experiência', 'Aniversário', 'Situação', 'Aviso / rescisão', 'Carteira', ...(onEdit ? ['Ação'] : [])];
  return (
    <div className="overflow-x-auto">
      <table className={`${onEdit ? 'sticky-actions ' : ''}w-full min-w-[54rem] text-left text-sm`}>
        <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
          <tr>
            {columns.map((h) => (
              <th key={h} className="px-2.5 py-3 font-semibold">{h}</th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-[#343a43]">
          {incremental.shown.map((e) => {
            const d = experienceDeadlines(e);
            return (
              <tr key={e.id}>
                <td className={`${cell} min-w-[10.5rem]`}>
                  <p className="font-semibold text-slate-900">{e.employee}</p>
                  <p className="text-xs text-slate-500">{e.role}</p>
                </td>
                <td className={`${cell} min-w-[5.5rem] text-slate-700`}>{e.store}</td>
                <td className={`${cell} whitespace-nowrap text-slate-700`}>{shortOrDash(e.hiredAt)}</td>
                <td className={`${cell} whitespace-nowrap text-slate-700`}>
                  {d ? (
                    <>
                      <p>30 dias: {formatDateBR(d.first)}</p>
                      <p>60 dias: {formatDateBR(d.extension)}</p>
                    </>
                  ) : (
                    '-'
                  )}
                  {e.experienceCritical ? <p className="text-xs font-bold text-red-700 dark:text-red-300">CRÍTICO</p> : null}
                </td>
                <td className={`${cell} whitespace-nowrap text-slate-700`}>{shortOrDash(e.birthDate)}</td>
                <td className={cell}>
                  <span className={`${WRAPPING_PILL} ${GREEN_PILL}`}>{situationOf(e, today)}</span>
                </td>
                <td className={`${cell} min-w-[7rem] text-slate-700`}>
                  {e.noticeEnd ? <p>Aviso até {formatShortDate(e.noticeEnd)}</p> : null}
                  {e.terminationDate ? <p className="text-red-700 dark:text-red-300">Rescisão: {formatShortDate(e.terminationDate)}</p> : null}
                  {!e.noticeEnd && !e.terminationDate ? '-' : null}
                </td>
                <td className={cell}>
                  {isFormallyEmployed(e) ? (
                    <span className={`inline-block whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-bold ${GREEN_PILL}`}>Carteira assinada</span>
                  ) : (
                    <span className={`inline-block whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-bold ${AMBER_PILL}`}>Sem carteira</span>
                  )}
                </td>
                {onEdit ? (
                  <td className={cell}>
                    <button type="button" onClick={() => onEdit(e)} className="whitespace-nowrap rounded-lg border border-slate-200 bg-white px-3 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50">
                      Editar RH
                    </button>
                  </td>
                ) : null}
              </tr>
            );
          })}
          <MoreRows rows={incremental} colSpan={columns.length} />
        </tbody>
      </table>
    </div>
  );
}
