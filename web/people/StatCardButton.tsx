import type { ReactNode } from 'react';
import { ChevronRight, type LucideIcon } from 'lucide-react';

export interface StatCardButtonProps {
  title: string;
  value: ReactNode;
  sub: ReactNode;
  icon: LucideIcon;
  onClick?: () => void;
}

/**
 * The statistics card of the people pages, always in the module's own tone.
 * It fills its grid cell and keeps its content at the top, so cards of one row
 * line up even when a subtitle wraps.
 */
export function StatCardButton({ title, value, sub, icon: Icon, onClick }: StatCardButtonProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="group flex h-full w-full flex-col justify-start rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-soft transition hover:-translate-y-0.5 hover:border-slate-300"
    >
      <div className="flex w-full items-start justify-between">
        <span className="grid h-10 w-10 place-items-center rounded-xl bg-forest-100 text-forest-800">
          <Icon size={20} />
        </span>
        <ChevronRight size={18} className="text-slate-400" />
      </div>
      <div className="mt-4 text-3xl font-bold text-slate-900">{value}</div>
      <div className="mt-1 text-sm font-semibold text-slate-700">{title}</div>
      <div className="mt-1 text-xs text-slate-500">{sub}</div>
    </button>
  );
}
