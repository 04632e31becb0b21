import type { ReactNode } from 'react';
import { MoreRows, useIncrementalRows } from '../app/ui/incrementalRows';

export interface RegisterTableProps<T> {
  columns: readonly string[];
  /** Tailwind min-width class; the card scrolls sideways below it. */
  minWidth: string;
  rows: readonly T[];
  /** The single row shown when there are no rows. */
  empty: string;
  /** One <tr> with its key. */
  row: (item: T) => ReactNode;
  /** Changes when the rows are another selection (search, filter): rendering starts again from the top. */
  resetKey?: unknown;
}

/** The card with a register table: the header bar, the rows or the empty line. */
export function RegisterTable<T>({ columns, minWidth, rows, empty, row, resetKey }: RegisterTableProps<T>) {
  const incremental = useIncrementalRows(rows, resetKey);
  return (
    <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <div className="overflow-x-auto">
        <table className={`sticky-actions w-full ${minWidth} text-left text-sm`}>
          <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
            <tr>
              {columns.map((h) => (
                <th key={h} className="px-3 py-3 font-semibold">{h}</th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-[#343a43]">
            {rows.length === 0 ? (
              <tr>
                <td colSpan={columns.length} className="px-4 py-10 text-center text-slate-500">{empty}</td>
              </tr>
            ) : (
              incremental.shown.map((item) => row(item))
            )}
            <MoreRows rows={incremental} colSpan={columns.length} />
          </tbody>
        </table>
      </div>
    </div>
  );
}
