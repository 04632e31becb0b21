import { formatDateBR } from '../app/dates';
import type { Employee } from '../app/records';
import { PageHeader } from '../app/shell/PageHeader';
import { cpfText } from './employeeDisplay';
import { terminatedRows } from './register';
import { isTerminationPending } from './termination';

export interface TerminatedEmployeesPageProps {
  rows: Employee[];
  restore: (employee: Employee) => void;
}

/** History of terminations, with the revert. */
export function TerminatedEmployeesPage({ rows, restore }: TerminatedEmployeesPageProps) {
  const list = terminatedRows(rows);
  const revert = (e: Employee) => {
    if (window.confirm(`Reverter o desligamento de ${e.employee}?`)) restore(e);
  };
  return (
    <div className="fade-in">
      <PageHeader title="Funcionários desligados" sub={`${list.length} funcionário(s) no histórico`} />
      <div className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
        <div className="overflow-x-auto">
          <table className="w-full min-w-[760px] text-left text-sm">
            <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
              <tr>
                {['Funcionário', 'Loja', 'Cargo', 'Desligamento', 'Situação', 'Ação'].map((h) => (
                  <th key={h} className="px-4 py-3 font-semibold">{h}</th>
                ))}
              </tr>
            </thead>
            <tbody className="divide-y divide-slate-100 dark:divide-[#343a43]">
              {list.length === 0 ? (
                <tr>
                  <td colSpan={6} className="px-4 py-10 text-center text-slate-500">Nenhum funcionário desligado.</td>
                </tr>
              ) : (
                list.map((e) => {
                  const pending = isTerminationPending(e);
                  return (
                    <tr key={e.id}>
                      <td className="px-4 py-3">
                        <p className="font-semibold text-slate-900">{e.employee}</p>
                        <p className="text-xs text-slate-500">{cpfText(e)}</p>
                      </td>
                      <td className="px-4 py-3 text-slate-700">{e.store}</td>
                      <td className="px-4 py-3 text-slate-700">{e.role}</td>
                      <td className="px-4 py-3 text-slate-700">{formatDateBR(e.terminationDate) || 'Não informada'}</td>
                      <td className="px-4 py-3">
                        <span
                          className={`inline-block whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-bold ${
                            pending ? 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300' : 'bg-red-100 text-red-700 dark:bg-red-500/15 dark:text-red-300'
                          }`}
                        >
                          {pending ? 'Desligamento em andamento' : 'Desligado'}
                        </span>
                      </td>
                      <td className="px-4 py-3">
                        <button
                          type="button"
                          onClick={() => revert(e)}
                          className="whitespace-nowrap rounded-lg border border-slate-200 bg-white px-3 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50"
                        >
                          Reverter desligamento
                        </button>
                      </td>
                    </tr>
                  );
                })
              )}
            </tbody>
          </table>
        </div>
      </div>
    </div>
  );
}
