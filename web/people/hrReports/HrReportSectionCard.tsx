import { useMemo } from 'react';
import { MoreRows, useIncrementalRows } from '../../shared/ui/incrementalRows';
import { ACCOUNTING, ACCOUNTING_GROUPS, EMPTY_GROUP, EMPTY_SECTION, groupRows, type CellValue, type ReportSection } from './sections';

const NAME_COLUMNS = new Set(['Funcionário', 'Nome completo']);

function Table({ headers, rows, empty }: { headers: string[]; rows: CellValue[][]; empty: string }) {
  const nameColumn = headers.findIndex((h) => NAME_COLUMNS.has(h));
  // A section of a whole register holds thousands of rows: they are laid out as they come near the screen.
  const incremental = useIncrementalRows(rows);
  return (
    <div className="overflow-x-auto">
      <table className="min-w-full text-left text-sm">
        <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500">
          <tr>
            {headers.map((h) => (
              <th key={h} scope="col" className="whitespace-nowrap px-4 py-3 font-semibold">{h}</th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100">
          {rows.length === 0 ? (
            <tr>
              <td colSpan={headers.length} className="px-4 py-6 text-center text-slate-500">{empty}</td>
            </tr>
          ) : (
            incremental.shown.map((values, i) => (
              <tr key={i} className="hover:bg-slate-50">
                {values.map((v, j) => (
                  <td key={j} className={`px-4 py-2.5 ${j === nameColumn ? 'font-semibold text-slate-900' : 'text-slate-700'}`}>{v}</td>
                ))}
              </tr>
            ))
          )}
          <MoreRows rows={incremental} colSpan={headers.length} />
        </tbody>
      </table>
    </div>
  );
}

/** One chosen report type: its title, its count and its table (the accounting section one panel per group). */
export function HrReportSectionCard({ section, range }: { section: ReportSection; range: string }) {
  const values = useMemo(() => section.rows.map((r) => r.values), [section]);
  const groups = useMemo(
    () => (section.type === ACCOUNTING ? ACCOUNTING_GROUPS.map((group) => ({ group, rows: groupRows(section, group) })) : []),
    [section],
  );
  return (
    <section aria-label={section.type} className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <header className="border-b border-slate-100 px-5 py-4">
        <h2 className="text-lg font-bold text-slate-900">{section.type}</h2>
        <p className="mt-0.5 text-sm text-slate-500">{section.rows.length} registro(s) de {range}</p>
      </header>
      {section.type === ACCOUNTING ? (
        <div className="grid gap-4 p-4 xl:grid-cols-2">
          {groups.map(({ group, rows }) => (
            <div key={group} aria-label={group} role="group" className="overflow-hidden rounded-xl border border-slate-200">
              <h3 className="bg-slate-100 px-4 py-2 text-xs font-bold tracking-wide text-slate-700">{group}</h3>
              <Table headers={['Funcionário', 'Data', 'Detalhe']} rows={rows} empty={EMPTY_GROUP} />
            </div>
          ))}
        </div>
      ) : (
        <Table headers={section.headers} rows={values} empty={EMPTY_SECTION} />
      )}
    </section>
  );
}
