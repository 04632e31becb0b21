import type { ReactNode } from 'react';
import { MoreRows, useIncrementalRows } from './incrementalRows';

export interface DataTableProps<T> {
  columns: readonly string[];
  /** Tailwind min-width class; the table scrolls sideways below it. */
  minWidth: string;
  /** Classes of the header cells. */
  headCell?: string;
  /** Lines between the rows. */
  divided?: boolean;
  rows: readonly T[];
  /** The single row shown when there are no rows. */
  empty: ReactNode;
  /** One <tr> with its key. */
  row: (item: T) => ReactNode;
  /** Changes when the rows are another selection (search, filter): rendering starts again from the top. */
  resetKey?: unknown;
}

/** A table of records: the header bar, the rows (shown a batch at a time) or the empty line. */
export function DataTable<T>({ columns, minWidth, headCell = 'px-3 py-3 font-semibold', divided = false, rows, empty, row, resetKey }: DataTableProps<T>) {
  const incremental = useIncrementalRows(rows, resetKey);
  return (
    <div className="overflow-x-auto">
      <table className={`sticky-actions w-full ${minWidth} text-left text-sm`}>
        <thead className="bg-slate-50 text-xs font-semibold uppercase tracking-wide text-slate-500">
          <tr>
            {columns.map((c) => (
              <th key={c} className={headCell}>{c}</th>
            ))}
          </tr>
        </thead>
        <tbody className={divided ? 'divide-y divide-slate-100 dark:divide-[#343a43]' : undefined}>
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columns.length} className="px-4 py-10 text-center text-sm text-slate-500">{empty}</td>
            </tr>
          ) : (
            incremental.shown.map((item) => row(item))
          )}
          <MoreRows rows={incremental} colSpan={columns.length} />
        </tbody>
      </table>
    </div>
  );
}
