import { formatDateBR } from '../app/dates';
import type { Employee } from '../app/records';
import { PageHeader } from '../app/shell/PageHeader';
import { cpfText } from './employeeDisplay';
import { RegisterTable } from './RegisterTable';
import { terminatedRows } from './register';
import { isTerminationPending } from './termination';

const COLUMNS = ['Funcionário', 'Loja', 'Cargo', 'Desligamento', 'Situação', 'Ação'];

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
      <RegisterTable
        columns={COLUMNS}
        minWidth="min-w-[760px]"
        rows={list}
        empty="Nenhum funcionário desligado."
        row={(e) => {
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
        }}
      />
    </div>
  );
}
