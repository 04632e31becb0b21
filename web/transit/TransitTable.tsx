import type { ReactNode } from 'react';
import { MoreRows, useIncrementalRows } from '../app/ui/incrementalRows';

export interface TransitTableProps<T> {
  columns: readonly string[];
  /** Tailwind min-width class; the table scrolls sideways below it. */
  minWidth: string;
  /** Padding classes of the header cells. */
  headCell: string;
  rows: readonly T[];
  /** The single row shown when there are no rows. */
  empty: ReactNode;
  /** One <tr> with its key. */
  row: (item: T) => ReactNode;
  /** Changes when the rows are another selection (search, filter): rendering starts again from the top. */
  resetKey?: unknown;
}

/** The table of a transit panel: the header bar, the rows or the empty line. */
export function TransitTable<T>({ columns, minWidth, headCell, rows, empty, row, resetKey }: TransitTableProps<T>) {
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
        <tbody>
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
