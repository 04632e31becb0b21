import { X } from 'lucide-react';
import { ModalLayer } from '../../shared/ui/ModalLayer';
import { type Employee, type Occurrence } from '../../shared/domain/records';
import { formatShortDate } from '../../shared/domain/format';
import { categoryDetail } from './details';

export interface OccurrenceCategoryModalProps {
  heading: string;
  occurrences: Occurrence[];
  employeeOf: (o: Occurrence) => Employee | undefined;
  close: () => void;
}

/** The month's occurrences of one type, one card each. */
export function OccurrenceCategoryModal({ heading, occurrences, employeeOf, close }: OccurrenceCategoryModalProps) {
  return (
    <ModalLayer label={heading} close={close}>
      <div className="fade-in flex max-h-[90vh] w-full max-w-2xl flex-col rounded-3xl bg-white shadow-soft dark:bg-slate-900">
        <div className="flex items-start justify-between gap-4 border-b border-slate-100 p-6 dark:border-slate-800">
          <div>
            <h2 className="text-xl font-bold text-slate-900 dark:text-slate-100">{heading}</h2>
            <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">{occurrences.length} registro(s)</p>
          </div>
          <button type="button" aria-label="Fechar" onClick={close} className="grid h-9 w-9 place-items-center rounded-xl text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800">
            <X size={18} />
          </button>
        </div>
        <div className="space-y-3 overflow-auto p-6">
          {occurrences.length === 0 ? (
            <p className="rounded-2xl border border-dashed border-slate-200 p-6 text-center text-sm text-slate-500 dark:border-slate-700">
              Nenhum registro nesta categoria.
            </p>
          ) : (
            occurrences.map((o) => {
              const employee = employeeOf(o);
              return (
                <div key={o.id} className="flex flex-col gap-2 rounded-2xl border border-slate-200 p-4 sm:flex-row sm:items-center sm:justify-between dark:border-slate-700">
                  <div className="min-w-0">
                    <p className="truncate font-semibold text-slate-900 dark:text-slate-100">{employee?.employee}</p>
                    <p className="truncate text-sm text-slate-500 dark:text-slate-400">{employee?.store || 'Loja não informada'}</p>
                  </div>
                  <div className="text-left text-sm sm:text-right">
                    <p className="font-semibold text-slate-700 dark:text-slate-200">{formatShortDate(o.date)}</p>
                    <p className="text-slate-600 dark:text-slate-300">{categoryDetail(o)}</p>
                  </div>
                </div>
              );
            })
          )}
        </div>
      </div>
    </ModalLayer>
  );
}
