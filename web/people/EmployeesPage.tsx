import { useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { formatDateBR, type IsoDate } from '../shared/domain/dates';
import type { Employee } from '../shared/domain/records';
import { PageHeader } from '../shared/ui/PageHeader';
import { SearchInput } from '../shared/ui/SearchInput';
import { EmployeeSheetModal } from './EmployeeSheetModal';
import { RegisterTable } from './RegisterTable';
import { PENDING_TERMINATION, situationOf } from './employeeDisplay';
import { AMBER_PILL, IdentityCells, PillCell, RED_PILL } from './RegisterCells';
import { ALL_STORES, canDismiss, filterRegister, registerStores } from './register';
import { TerminationDialog } from './TerminationDialog';

export interface EmployeesPageProps {
  rows: Employee[];
  readOnly: boolean;
  openForm?: () => void;
  toggleCritical?: (employee: Employee) => void;
  manage?: (employee: Employee) => void;
  dismiss?: (employee: Employee, terminationDate: IsoDate, withNotice: boolean, noticeStart: IsoDate, noticeEnd: IsoDate) => void;
}

const COLUMNS = ['Funcionário', 'Loja', 'Cargo', 'Admissão', 'Situação', 'Prioridade', 'Ações'];
const actionClass = 'whitespace-nowrap rounded-lg border border-slate-200 bg-white px-2.5 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50';

/** The register "Funcionários", the same in every module. */
export function EmployeesPage({ rows, openForm, toggleCritical, manage, dismiss }: EmployeesPageProps) {
  const [search, setSearch] = useState('');
  const [store, setStore] = useState(ALL_STORES);
  const [dismissing, setDismissing] = useState<Employee | null>(null);
  const [viewing, setViewing] = useState<Employee | null>(null);
  const stores = useMemo(() => registerStores(rows), [rows]);
  const shown = useMemo(() => filterRegister(rows, search, store), [rows, search, store]);

  return (
    <div className="fade-in">
      <PageHeader
        title="Funcionários"
        sub={`${shown.length} de ${rows.length} funcionário(s)`}
        action={
          openForm ? (
            <button type="button" onClick={openForm} className="inline-flex items-center gap-2 rounded-xl bg-forest-900 px-4 py-2.5 text-sm font-semibold text-white hover:bg-forest-800">
              <Plus size={16} /> Novo funcionário
            </button>
          ) : undefined
        }
      />
      <div className="mb-4 flex flex-col gap-3 sm:flex-row">
        <SearchInput
          value={search}
          onChange={setSearch}
          placeholder="Pesquisar funcionário, cargo ou loja..."
          label="Pesquisar funcionário, cargo ou loja"
          className="flex-1"
        />
        <select
          value={store}
          onChange={(e) => setStore(e.target.value)}
          aria-label="Filtrar lista por loja"
          className="rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400 sm:w-56"
        >
          <option value={ALL_STORES}>Todas</option>
          {stores.map((s) => <option key={s} value={s}>{s}</option>)}
        </select>
      </div>

      <RegisterTable
        columns={COLUMNS}
        minWidth="min-w-[700px] xl:min-w-[760px]"
        rows={shown}
        resetKey={`${search}|${store}`}
        empty="Nenhum funcionário encontrado."
        row={(e) => {
          const critical = e.experienceCritical === true;
          const situation = situationOf(e);
          return (
            <tr key={e.id} className={critical ? 'critical-row bg-red-50/60 dark:bg-red-500/10' : ''}>
              <IdentityCells employee={e} />
              <td className="px-3 py-3 text-slate-700">{formatDateBR(e.hiredAt) || '-'}</td>
              <PillCell wrap tone={situation === PENDING_TERMINATION ? AMBER_PILL : 'bg-emerald-50 text-emerald-700'}>{situation}</PillCell>
              <PillCell tone={critical ? RED_PILL : 'bg-slate-100 text-slate-600'}>{critical ? 'Crítico' : 'Normal'}</PillCell>
              <td className="px-3 py-3">
                <div className="flex min-w-[8.5rem] flex-wrap gap-1.5 xl:min-w-[12.75rem]">
                  <button type="button" className={actionClass} onClick={() => setViewing(e)}>Visualizar</button>
                  {toggleCritical ? (
                    <button type="button" className={actionClass} onClick={() => toggleCritical(e)}>
                      {critical ? 'Retirar crítico' : 'Marcar crítico'}
                    </button>
                  ) : null}
                  {manage ? <button type="button" className={actionClass} onClick={() => manage(e)}>Editar</button> : null}
                  {dismiss && canDismiss(e) ? (
                    <button
                      type="button"
                      className="rounded-lg border border-red-200 bg-red-50 px-2.5 py-1.5 text-xs font-semibold text-red-700 hover:bg-red-100 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-300"
                      onClick={() => setDismissing(e)}
                    >
                      Demitir funcionário
                    </button>
                  ) : null}
                </div>
              </td>
            </tr>
          );
        }}
      />

      {dismissing && dismiss ? (
        <TerminationDialog
          employee={dismissing}
          close={() => setDismissing(null)}
          confirm={(date, withNotice, start, end) => dismiss(dismissing, date, withNotice, start, end)}
        />
      ) : null}
      {viewing ? <EmployeeSheetModal employee={viewing} close={() => setViewing(null)} /> : null}
    </div>
  );
}
