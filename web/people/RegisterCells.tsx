import type { ReactNode } from 'react';
import type { Employee } from '../shared/domain/records';
import { cpfText } from './employeeDisplay';

export const AMBER_PILL = 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300';
export const RED_PILL = 'bg-red-100 text-red-700 dark:bg-red-500/15 dark:text-red-300';

/** Name with CPF, store and role: the first cells of a register row. */
export function IdentityCells({ employee: e }: { employee: Employee }) {
  return (
    <>
      <td className="px-3 py-3">
        <p className="font-semibold text-slate-900">{e.employee}</p>
        <p className="text-xs text-slate-500">{cpfText(e)}</p>
      </td>
      <td className="px-3 py-3 text-slate-700">{e.store}</td>
      <td className="px-3 py-3 text-slate-700">{e.role}</td>
    </>
  );
}

/** The pill of a long situation ("Desligamento em andamento"): two lines rather than a wider table. */
export const WRAPPING_PILL = 'inline-block max-w-[8.5rem] rounded-xl px-2.5 py-1 text-xs font-bold';

/** A cell holding one rounded pill; `tone` gives its colours. */
export function PillCell({ tone, wrap = false, children }: { tone: string; wrap?: boolean; children: ReactNode }) {
  return (
    <td className="px-3 py-3">
      <span className={`${wrap ? WRAPPING_PILL : 'inline-block whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-bold'} ${tone}`}>{children}</span>
    </td>
  );
}
