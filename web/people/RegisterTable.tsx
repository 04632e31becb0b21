import type { ReactNode } from 'react';

export interface RegisterTableProps<T> {
  columns: readonly string[];
  /** Tailwind min-width class; the card scrolls sideways below it. */
  minWidth: string;
  rows: readonly T[];
  /** The single row shown when there are no rows. */
  empty: string;
  /** One <tr> with its key. */
  row: (item: T) => ReactNode;
}

/** The card with a register table: the header bar, the rows or the empty line. */
export function RegisterTable<T>({ columns, minWidth, rows, empty, row }: RegisterTableProps<T>) {
  return (
    <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <div className="overflow-x-auto">
        <table className={`w-full ${minWidth} text-left text-sm`}>
          <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
            <tr>
              {columns.map((h) => (
                <th key={h} className="px-4 py-3 font-semibold">{h}</th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-[#343a43]">
            {rows.length === 0 ? (
              <tr>
                <td colSpan={columns.length} className="px-4 py-10 text-center text-slate-500">{empty}</td>
              </tr>
            ) : (
              rows.map((item) => row(item))
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}
