import { Trash2 } from 'lucide-react';
import { type Employee, type Occurrence } from '../../shared/domain/records';
import { formatShortDate } from '../../shared/domain/format';
import { MoreRows, useIncrementalRows } from '../../shared/ui/incrementalRows';
import { tableDetail } from './details';

export interface OccurrenceTableProps {
  occurrences: Occurrence[];
  employeeOf: (o: Occurrence) => Employee | undefined;
  /** Absent for operators: no "Ação" column. */
  remove?: (o: Occurrence) => void;
}

export function OccurrenceTable({ occurrences, employeeOf, remove }: OccurrenceTableProps) {
  const incremental = useIncrementalRows(occurrences);
  const columns = ['Data', 'Funcionário', 'Loja', 'Tipo', 'Detalhe', ...(remove ? ['Ação'] : [])];
  return (
    <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft dark:border-slate-700 dark:bg-slate-900">
      <div className="overflow-x-auto">
        <table className="min-w-full text-left text-sm">
          <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500 dark:bg-slate-800 dark:text-slate-400">
            <tr>
              {columns.map((c) => (
                <th key={c} scope="col" className="px-4 py-3 font-semibold">{c}</th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-slate-800">
            {occurrences.length === 0 ? (
              <tr>
                <td colSpan={columns.length} className="px-4 py-8 text-center text-slate-500">Nenhuma ocorrência neste mês.</td>
              </tr>
            ) : (
              incremental.shown.map((o) => {
                const employee = employeeOf(o);
                return (
                  <tr key={o.id} className="hover:bg-slate-50 dark:hover:bg-slate-800">
                    <td className="whitespace-nowrap px-4 py-3 text-slate-700 dark:text-slate-200">{formatShortDate(o.date)}</td>
                    <td className="px-4 py-3 font-semibold text-slate-900 dark:text-slate-100">
                      {employee?.employee}
                      {o.note ? <p className="mt-0.5 text-xs font-normal text-slate-500">{o.note}</p> : null}
                    </td>
                    <td className="px-4 py-3 text-slate-600 dark:text-slate-300">{employee?.store}</td>
                    <td className="whitespace-nowrap px-4 py-3 text-slate-700 dark:text-slate-200">{o.type}</td>
                    <td className="px-4 py-3 text-slate-600 dark:text-slate-300">{tableDetail(o)}</td>
                    {remove ? (
                      <td className="px-4 py-3">
                        <button type="button" onClick={() => remove(o)} className="inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs font-semibold text-red-600 hover:bg-red-50 dark:text-red-300 dark:hover:bg-red-950">
                          <Trash2 size={14} /> Excluir
                        </button>
                      </td>
                    ) : null}
                  </tr>
                );
              })
            )}
            <MoreRows rows={incremental} colSpan={columns.length} />
          </tbody>
        </table>
      </div>
    </div>
  );
}
