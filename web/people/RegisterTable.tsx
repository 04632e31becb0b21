import type { ReactNode } from 'react';
import { DataTable } from '../shared/ui/DataTable';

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

/** The card with a register table. */
export function RegisterTable<T>(props: RegisterTableProps<T>) {
  return (
    <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <DataTable {...props} divided />
    </div>
  );
}
