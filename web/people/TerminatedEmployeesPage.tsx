import { formatDateBR } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { PageHeader } from '../shared/ui/PageHeader';
import { AMBER_PILL, IdentityCells, PillCell, RED_PILL } from './RegisterCells';
import { RegisterTable } from './RegisterTable';
import { terminatedRows } from './register';
import { isTerminationPending } from '../shared/domain/termination';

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
              <IdentityCells employee={e} />
              <td className="px-4 py-3 text-slate-700">{formatDateBR(e.terminationDate) || 'Não informada'}</td>
              <PillCell tone={pending ? AMBER_PILL : RED_PILL}>{pending ? 'Desligamento em andamento' : 'Desligado'}</PillCell>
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
