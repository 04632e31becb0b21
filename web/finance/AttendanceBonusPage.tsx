import { useMemo, useState } from 'react';
import { FileSpreadsheet, FileText } from 'lucide-react';
import { formatDateBR, type IsoMonth } from '../shared/domain/dates';
import { formatCurrency } from '../shared/domain/format';
import { SearchInput } from '../shared/ui/SearchInput';
import { leadingGroups, MoreRows, useIncrementalRows } from '../shared/ui/incrementalRows';
import { fileNames } from '../documents/fileNames';
import { CheckDropdown, FigureCard, MonthHeader, StoreBlock } from './controls';
import { drawBonusPdf, fillBonusWorkbook } from './documents';
import { buildAndSavePdf, buildAndSaveWorkbook } from './saving';
import { storeTitle } from './reports';
import {
  BONUS_AMOUNT, BONUS_STATUSES, bonusCycle, evaluateBonus, filterEvaluations, groupByStore, statusSummary, type BonusStatus,
} from './bonus';
import type { Employee, Occurrence } from '../shared/domain/records';
import type { Setter } from '../shared/module';

export interface AttendanceBonusPageProps {
  employees: Employee[];
  occurrences: Occurrence[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
}

const button = 'inline-flex items-center gap-2 rounded-xl bg-forest-900 px-4 py-2 text-sm font-semibold text-white hover:bg-forest-800';

export function AttendanceBonusPage({ employees, occurrences, period, setPeriod }: AttendanceBonusPageProps) {
  const [search, setSearch] = useState('');
  const [statuses, setStatuses] = useState<BonusStatus[]>([...BONUS_STATUSES]);
  const cycle = bonusCycle(period);
  const evaluations = useMemo(() => evaluateBonus(employees, occurrences, period), [employees, occurrences, period]);
  const shown = useMemo(() => filterEvaluations(evaluations, statuses, search), [evaluations, statuses, search]);
  const groups = useMemo(() => groupByStore(shown), [shown]);
  const eligible = useMemo(() => evaluations.filter((ev) => ev.status === 'Elegível').length, [evaluations]);
  // A register of thousands: the stores' rows are laid out as they come near the screen, in store order.
  const ordered = useMemo(() => groups.flatMap((g) => g.items), [groups]);
  const incremental = useIncrementalRows(ordered, `${search}\u0000${statuses.join()}\u0000${period}`);
  const visible = leadingGroups(groups, (g) => g.items, incremental.shown.length);

  const pdf = () => buildAndSavePdf(fileNames.bonusPdf(period), (kit) => drawBonusPdf(kit, period, shown));
  const xlsx = () => buildAndSaveWorkbook(fileNames.bonusXlsx(period), (workbook) => fillBonusWorkbook(workbook, period, shown));

  return (
    <div className="space-y-6">
      <MonthHeader title="Bonificação" sub="Controle mensal de assiduidade e bonificação de R$ 80,00" label="Mês de pagamento" period={period} setPeriod={setPeriod} />
      <div className="rounded-2xl border border-green-200 bg-green-50 p-4 text-sm text-green-900 dark:border-green-500/30 dark:bg-green-500/10 dark:text-green-200">
        <p>
          <strong>Ciclo avaliado:</strong> {formatDateBR(cycle.start)} até {formatDateBR(cycle.end)} · <strong>Pagamento:</strong> {formatDateBR(cycle.payment)}
        </p>
        <p className="mt-1">Para ser elegível, o funcionário precisa ter trabalhado durante todo o ciclo e não possuir falta nem atestado no período.</p>
      </div>
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <FigureCard title="Funcionários avaliados" value={evaluations.length} tone="text-slate-700" />
        <FigureCard title="Elegíveis" value={eligible} tone="text-green-600" />
        <FigureCard title="Não elegíveis" value={evaluations.length - eligible} tone="text-red-600" />
        <FigureCard title="Total da bonificação" value={formatCurrency(eligible * BONUS_AMOUNT)} tone="text-blue-600" />
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <SearchInput value={search} onChange={setSearch} placeholder="Pesquisar funcionário, loja ou função..." label="Pesquisar funcionário, loja ou função" className="min-w-[240px] flex-1" />
        <CheckDropdown
          label="Status"
          summary={statusSummary(statuses)}
          options={BONUS_STATUSES.map((s) => ({ key: s, label: s }))}
          chosen={statuses}
          setChosen={(keys) => setStatuses(keys as BonusStatus[])}
        />
        <button type="button" className={button} onClick={() => void pdf()}>
          <FileText size={16} /> Gerar PDF
        </button>
        <button type="button" className={button} onClick={() => void xlsx()}>
          <FileSpreadsheet size={16} /> Gerar Excel
        </button>
      </div>
      {groups.length === 0 ? (
        <p className="rounded-2xl border border-dashed border-slate-200 p-8 text-center text-sm text-slate-500">Nenhum funcionário para os filtros selecionados.</p>
      ) : (
        visible.map(({ group, shown: items }, index) => (
          <StoreBlock
            key={group.store}
            store={storeTitle(group.store)}
            head={['Funcionário', 'Função', 'Status', 'Motivo', 'Valor']}
            widths={['w-[22%]', 'w-[17%]', 'w-[14%]', '', 'w-[12%]']}
            footer={
              <>
                <td className="px-4 py-3" colSpan={4}>TOTAL DA LOJA</td>
                <td className="px-4 py-3 text-right">{formatCurrency(group.total)}</td>
              </>
            }
          >
            {items.map((ev) => (
              <tr key={ev.employee.id}>
                <td className="px-4 py-3 font-semibold text-slate-900">{ev.employee.employee}</td>
                <td className="px-4 py-3 text-slate-700">{ev.employee.role}</td>
                <td className="px-4 py-3">
                  <span className={`whitespace-nowrap rounded-full px-2.5 py-0.5 text-xs font-bold ${ev.status === 'Elegível' ? 'bg-green-100 text-green-700' : 'bg-red-100 text-red-700'}`}>
                    {ev.status}
                  </span>
                </td>
                <td className="px-4 py-3 text-slate-600">{ev.reason}</td>
                <td className="px-4 py-3 text-right font-semibold text-slate-900">{formatCurrency(ev.amount)}</td>
              </tr>
            ))}
            {/* After the last store laid out, also when the count ends with it. */}
            {index === visible.length - 1 ? <MoreRows rows={incremental} colSpan={5} /> : null}
          </StoreBlock>
        ))
      )}
    </div>
  );
}
