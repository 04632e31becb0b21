import type { ReactNode } from 'react';
import { formatDateBR } from '../shared/domain/dates';
import { isFormallyEmployed, type Employee } from '../shared/domain/records';
import { formatShortDate } from '../shared/domain/format';
import { MoreRows, useIncrementalRows } from '../shared/ui/incrementalRows';
import { situationOf } from './employeeDisplay';
import { experienceDeadlines } from '../shared/domain/experience';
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
const PILL = 'inline-block whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-bold';

interface Column {
  header: string;
  /** Text style, wherever the content is shown. */
  text?: string;
  /** Width of the column's own cell. */
  width?: string;
  render: (e: Employee, today: string) => ReactNode;
}

const employee: Column = {
  header: 'Funcionário',
  width: 'min-w-[10.5rem]',
  render: (e) => (
    <>
      <p className="font-semibold text-slate-900">{e.employee}</p>
      <p className="text-xs text-slate-500">{e.role}</p>
    </>
  ),
};
const store: Column = { header: 'Loja', text: 'text-slate-700', width: 'min-w-[5.5rem]', render: (e) => e.store };
const admission: Column = { header: 'Admissão', text: 'whitespace-nowrap text-slate-700', render: (e) => shortOrDash(e.hiredAt) };
const experience: Column = {
  header: 'Períodos de experiência',
  text: 'whitespace-nowrap text-slate-700',
  render: (e) => {
    const d = experienceDeadlines(e);
    return (
      <>
        {d ? (
          <>
            <p>30 dias: {formatDateBR(d.first)}</p>
            <p>60 dias: {formatDateBR(d.extension)}</p>
          </>
        ) : (
          '-'
        )}
        {e.experienceCritical ? <p className="text-xs font-bold text-red-700 dark:text-red-300">CRÍTICO</p> : null}
      </>
    );
  },
};
const birthday: Column = { header: 'Aniversário', text: 'whitespace-nowrap text-slate-700', render: (e) => shortOrDash(e.birthDate) };
const situation: Column = {
  header: 'Situação',
  render: (e, today) => <span className={`${WRAPPING_PILL} ${GREEN_PILL}`}>{situationOf(e, today)}</span>,
};
const notice: Column = {
  header: 'Aviso / rescisão',
  text: 'text-slate-700',
  width: 'min-w-[7rem]',
  render: (e) => (
    <>
      {e.noticeEnd ? <p>Aviso até {formatShortDate(e.noticeEnd)}</p> : null}
      {e.terminationDate ? <p className="text-red-700 dark:text-red-300">Rescisão: {formatShortDate(e.terminationDate)}</p> : null}
      {!e.noticeEnd && !e.terminationDate ? '-' : null}
    </>
  ),
};
const wallet: Column = {
  header: 'Carteira',
  render: (e) =>
    isFormallyEmployed(e) ? <span className={`${PILL} ${GREEN_PILL}`}>Carteira assinada</span> : <span className={`${PILL} ${AMBER_PILL}`}>Sem carteira</span>,
};

const COLUMNS = [employee, store, admission, experience, birthday, situation, notice, wallet];
// Nine columns need about 1060 px, which the page has only from a 1440 px
// window on. Below that each of these columns is shown in the cell of a
// related one, under its content, and its header under that one's header.
const HOST = new Map<Column, Column>([[store, employee], [birthday, admission], [wallet, experience], [notice, situation]]);
const riders = (host: Column) => COLUMNS.filter((c) => HOST.get(c) === host);
const OWN_CELL = 'hidden min-[1440px]:table-cell';
const IN_HOST = 'min-[1440px]:hidden';

/** "Controle do quadro": the HR situation of every active employee, with "Editar RH" for administrators. */
export function StaffControlTable({ rows, today, onEdit }: StaffControlTableProps) {
  const incremental = useIncrementalRows(rows);
  const columnCount = COLUMNS.length + (onEdit ? 1 : 0);
  return (
    <div className="overflow-x-auto">
      <table className={`${onEdit ? 'sticky-actions ' : ''}w-full text-left text-sm min-[1440px]:min-w-[54rem]`}>
        <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
          <tr>
            {COLUMNS.map((c) => (
              <th key={c.header} className={`px-2.5 py-3 font-semibold ${HOST.has(c) ? OWN_CELL : ''}`}>
                {c.header}
                {riders(c).map((r) => (
                  <span key={r.header} className={`mt-1 block ${IN_HOST}`}>
                    {' '}
                    {r.header}
                  </span>
                ))}
              </th>
            ))}
            {onEdit ? <th className="px-2.5 py-3 font-semibold">Ação</th> : null}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-[#343a43]">
          {incremental.shown.map((e) => (
            <tr key={e.id}>
              {COLUMNS.map((c) => (
                <td key={c.header} className={`${cell} ${c.text ?? ''} ${c.width ?? ''} ${HOST.has(c) ? OWN_CELL : ''}`}>
                  {c.render(e, today)}
                  {riders(c).map((r) => (
                    <div key={r.header} className={`mt-2 ${r.text ?? ''} ${IN_HOST}`}>
                      {r.render(e, today)}
                    </div>
                  ))}
                </td>
              ))}
              {onEdit ? (
                <td className={cell}>
                  <button type="button" onClick={() => onEdit(e)} className="whitespace-nowrap rounded-lg border border-slate-200 bg-white px-3 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50">
                    Editar RH
                  </button>
                </td>
              ) : null}
            </tr>
          ))}
          <MoreRows rows={incremental} colSpan={columnCount} />
        </tbody>
      </table>
    </div>
  );
}
