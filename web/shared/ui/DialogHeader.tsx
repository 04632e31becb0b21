import type { ReactNode } from 'react';
import { X } from 'lucide-react';

export interface DialogHeaderProps {
  title: ReactNode;
  sub: ReactNode;
  /** Id of the heading, for a layer that names itself with aria-labelledby. */
  titleId?: string;
  close: () => void;
}

/** The top bar of the people dialogs: title, one line under it and the close button. */
export function DialogHeader({ title, sub, titleId, close }: DialogHeaderProps) {
  return (
    <div className="flex items-start justify-between gap-4 border-b border-slate-100 p-6">
      <div>
        <h2 id={titleId} className="text-xl font-bold text-slate-900">{title}</h2>
        <p className="mt-1 text-sm text-slate-500">{sub}</p>
      </div>
      <button type="button" aria-label="Fechar" onClick={close} className="grid h-9 w-9 place-items-center rounded-xl text-slate-500 hover:bg-slate-100">
        <X size={18} />
      </button>
    </div>
  );
}
