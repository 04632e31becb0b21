import type { ReactNode } from 'react';
import { ChevronRight, type LucideIcon } from 'lucide-react';

export interface StatCardProps {
  title: string;
  value: ReactNode;
  note?: ReactNode;
  icon: LucideIcon;
  /** Colour classes of the icon tile, e.g. "bg-amber-50 text-amber-600". */
  tone: string;
  onClick?: () => void;
}

/**
 * A clickable statistics card. It fills its grid cell and keeps its content at
 * the top, so cards of one row line up even when a note wraps.
 */
export function StatCard({ title, value, note, icon: Icon, tone, onClick }: StatCardProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="group flex h-full w-full flex-col justify-start rounded-2xl border border-slate-200 bg-white p-5 text-left shadow-soft transition hover:-translate-y-0.5 hover:border-slate-300"
    >
      <div className="flex w-full items-start justify-between">
        <span className={`grid h-10 w-10 place-items-center rounded-xl ${tone}`}>
          <Icon size={20} />
        </span>
        <ChevronRight size={18} className="text-slate-400" />
      </div>
      <div className="mt-4 text-3xl font-bold text-slate-900">{value}</div>
      <div className="mt-1 text-sm font-semibold text-slate-700">{title}</div>
      {note !== undefined ? <div className="mt-1 text-xs text-slate-500">{note}</div> : null}
    </button>
  );
}
