import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { FileSpreadsheet, Pencil, Trash2 } from 'lucide-react';
import { formatDateBR, todayIso, type IsoMonth } from '../shared/domain/dates';
import { formatCurrency, maskMoney } from '../shared/domain/format';
import { FormField } from '../shared/ui/FormField';
import { SearchInput } from '../shared/ui/SearchInput';
import { showToast } from '../shared/ui/toast';
import { fileNames } from '../documents/fileNames';
import { FigureCard, MonthHeader } from './controls';
import { fillTaxWorkbook } from './documents';
import { buildAndSaveWorkbook } from './saving';
import {
  TAX_EXPORT_FILTERS, accessibleCompanies, accessibleGuides, companyOptions, companySummary, defaultDueDate, deleteGuide, editedGuide, emptyTaxForm, exportedGuides, formFromGuide,
  guideFromForm, markPaid, monthGuides, saveGuide, tableRows, taxTotals, togglePaid, undoPaid, withAccessibleEdits, type TaxExportFilter,
  type TaxForm,
} from './taxGuides';
import type { TaxGuide } from '../shared/domain/records';
import type { Setter } from '../shared/module';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface TaxGuidesPageProps {
  entries: TaxGuide[];
  setEntries: Setter<TaxGuide[]>;
  companies: string[];
  period: IsoMonth;
  setPeriod: Setter<IsoMonth>;
  /** The stores whose guides the user may change (["*"]: all); the page shows only those. */
  storeAccess?: string[];
}

const ALL_STORES = ['*'];

const actionButton = 'rounded-lg border border-slate-200 px-2.5 py-1.5 text-xs font-semibold text-slate-700 hover:bg-slate-50';

export function TaxGuidesPage(props: TaxGuidesPageProps) {
  const moneyFocus = useSelectOnFocus();
  const { entries: allEntries, setEntries: setAllEntries, companies: allCompanies, period, setPeriod, storeAccess = ALL_STORES } = props;
  // The page edits the guides it shows; the others go back untouched.
  const entries = useMemo(() => accessibleGuides(allEntries, storeAccess), [allEntries, storeAccess]);
  const companies = useMemo(() => accessibleCompanies(allCompanies, storeAccess), [allCompanies, storeAccess]);
  const setEntries = (next: TaxGuide[]) => setAllEntries(withAccessibleEdits(allEntries, next, storeAccess));
  const [form, setForm] = useState<TaxForm>(() => emptyTaxForm(period));
  const [editingId, setEditingId] = useState<number | null>(null);
  const [opened, setOpened] = useState<TaxGuide | null>(null);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<TaxExportFilter>('Todos');

  // A new month moves the default due date, unless a guide is being edited.
  useEffect(() => {
    if (editingId === null) setForm((f) => ({ ...f, dueDate: defaultDueDate(period) }));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [period]);

  const guides = useMemo(() => monthGuides(entries, period), [entries, period]);
  const totals = taxTotals(guides);
  const summary = useMemo(() => companySummary(guides), [guides]);
  const rows = useMemo(() => tableRows(guides, search), [guides, search]);
  const options = useMemo(() => companyOptions(companies, entries), [companies, entries]);
  const toExport = exportedGuides(guides, filter);

  const set = <K extends keyof TaxForm>(key: K, value: TaxForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const reset = () => {
    setEditingId(null);
    setOpened(null);
    setForm(emptyTaxForm(period));
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const editing = editingId === null ? undefined : entries.find((g) => g.id === editingId);
    const guide = opened && editingId !== null ? editedGuide(opened, form, period, editing, Date.now()) : guideFromForm(form, period, editing, Date.now());
    setEntries(saveGuide(entries, guide, editingId));
    showToast(editingId === null ? 'Guia cadastrada' : 'Guia atualizada');
    reset();
  };

  const edit = (id: number) => {
    const guide = entries.find((g) => g.id === id);
    if (!guide) return;
    setForm(formFromGuide(guide));
    setOpened(guide);
    setEditingId(id);
    window.scrollTo({ top: 0, behavior: 'smooth' });
  };

  const remove = (id: number, description: string) => {
    if (!window.confirm(`Excluir a guia ${description}?`)) return;
    const next = deleteGuide(entries, id, editingId);
    setEntries(next.list);
    if (next.editingId !== editingId) reset();
  };

  const exportWorkbook = () => buildAndSaveWorkbook(fileNames.taxGuidesXlsx(period), (workbook) => fillTaxWorkbook(workbook, period, filter, toExport));

  return (
    <div className="space-y-6">
      <MonthHeader title="Impostos" sub="Controle mensal de guias, vencimentos e pagamentos" period={period} setPeriod={setPeriod} />
      <div className="grid gap-4 sm:grid-cols-3">
        <FigureCard title="Total do mês" value={formatCurrency(totals.total)} />
        <FigureCard title="Total pago" value={formatCurrency(totals.paid)} tone="text-green-600" />
        <FigureCard title="Pendente" value={formatCurrency(totals.pending)} tone="text-amber-600" />
      </div>
      {guides.length > 0 ? (
        <section>
          <h2 className="mb-3 text-lg font-bold text-slate-900">Resumo por empresa</h2>
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
            {summary.map((c) => (
              <div key={c.company} className="rounded-2xl border border-slate-200 bg-white p-4 shadow-soft">
                <p className="truncate font-bold text-slate-900">{c.company}</p>
                <dl className="mt-2 space-y-1 text-sm">
                  <div className="flex justify-between"><dt className="text-slate-500">Total</dt><dd className="font-semibold text-slate-800">{formatCurrency(c.total)}</dd></div>
                  <div className="flex justify-between"><dt className="text-slate-500">Pago</dt><dd className="font-semibold text-green-600">{formatCurrency(c.paid)}</dd></div>
                  <div className="flex justify-between"><dt className="text-slate-500">Pendente</dt><dd className="font-semibold text-amber-600">{formatCurrency(c.pending)}</dd></div>
                </dl>
              </div>
            ))}
          </div>
        </section>
      ) : null}
      <form onSubmit={submit} className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft" aria-label="Guia de imposto">
        <div className="flex flex-wrap items-start justify-between gap-2">
          <div>
            <h2 className="text-lg font-bold text-slate-900">{editingId === null ? 'Cadastrar nova guia' : 'Editar guia'}</h2>
            <p className="text-sm text-slate-500">Os valores cadastrados entram automaticamente no total do mês.</p>
          </div>
          {editingId !== null ? (
            <button type="button" onClick={reset} className="text-sm font-semibold text-slate-600 underline hover:text-slate-900">Cancelar edição</button>
          ) : null}
        </div>
        <div className="mt-4 grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          <FormField label="Guia / imposto">
            <input required value={form.description} onChange={(e) => set('description', e.target.value)} placeholder="Ex.: DARF, FGTS, ICMS" />
          </FormField>
          <div>
            <FormField label="Loja / empresa">
              <select required value={form.category} onChange={(e) => set('category', e.target.value)}>
                <option value="">Selecione a loja</option>
                {options.map((c) => (
                  <option key={c} value={c}>{c}</option>
                ))}
              </select>
            </FormField>
            {companies.length === 0 ? <p className="mt-1 text-xs text-amber-700">Cadastre as lojas em Configurações.</p> : null}
          </div>
          <FormField label="Vencimento">
            <input required type="date" value={form.dueDate} onChange={(e) => set('dueDate', e.target.value)} />
          </FormField>
          <FormField label="Valor">
            <input {...moneyFocus} required inputMode="decimal" value={form.amount} onChange={(e) => set('amount', maskMoney(e.target.value))} placeholder="0,00" />
          </FormField>
          <FormField label="Observação">
            <input value={form.note} onChange={(e) => set('note', e.target.value)} placeholder="Informação opcional" />
          </FormField>
          <div className="flex flex-col justify-end gap-3">
            <label className="flex items-center gap-2 text-sm font-semibold text-slate-700">
              <input type="checkbox" checked={form.paid} onChange={(e) => setForm((f) => togglePaid(f, e.target.checked, todayIso()))} />
              Guia já paga
            </label>
            {form.paid ? (
              <FormField label="Data do pagamento">
                <input required type="date" value={form.paidAt} onChange={(e) => set('paidAt', e.target.value)} />
              </FormField>
            ) : null}
          </div>
        </div>
        <div className="mt-5 flex justify-end">
          <button type="submit" className="rounded-xl bg-forest-900 px-5 py-2.5 text-sm font-semibold text-white hover:bg-forest-800">
            {editingId === null ? 'Cadastrar guia' : 'Salvar alterações'}
          </button>
        </div>
      </form>
      <section className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
        <div className="flex flex-wrap items-center gap-3 border-b border-slate-100 p-4">
          <SearchInput value={search} onChange={setSearch} placeholder="Pesquisar guia..." label="Pesquisar guia" className="min-w-[220px] flex-1" />
          <label className="flex items-center gap-2 text-sm font-semibold text-slate-600">
            Exportar
            <select
              value={filter}
              onChange={(e) => setFilter(e.target.value as TaxExportFilter)}
              className="rounded-xl border border-slate-200 bg-white px-3 py-2 text-sm outline-none focus:border-slate-400"
            >
              {TAX_EXPORT_FILTERS.map((f) => (
                <option key={f} value={f}>{f}</option>
              ))}
            </select>
          </label>
          <button
            type="button"
            disabled={toExport.length === 0}
            onClick={() => void exportWorkbook()}
            className="inline-flex items-center gap-2 rounded-xl bg-forest-900 px-4 py-2 text-sm font-semibold text-white hover:bg-forest-800 disabled:cursor-not-allowed disabled:opacity-50"
          >
            <FileSpreadsheet size={16} /> Gerar planilha Excel
          </button>
        </div>
        <div className="overflow-x-auto">
          <table className="w-full text-sm">
            <thead>
              <tr className="bg-slate-50 text-left text-xs font-bold uppercase text-slate-500">
                <th className="px-4 py-3">Guia / imposto</th>
                <th className="px-4 py-3">Empresa</th>
                <th className="px-4 py-3">Vencimento</th>
                <th className="px-4 py-3 text-right">Valor</th>
                <th className="px-4 py-3">Situação</th>
                <th className="px-4 py-3 text-right">Ações</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-slate-100">
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={6} className="px-4 py-6 text-center text-slate-500">Nenhuma guia cadastrada neste mês.</td>
                </tr>
              ) : (
                rows.map((g) => (
                  <tr key={g.id}>
                    <td className="px-4 py-3">
                      <p className="font-semibold text-slate-900">{g.description}</p>
                      {g.note ? <p className="text-xs text-slate-500">{g.note}</p> : null}
                    </td>
                    <td className="px-4 py-3 text-slate-700">{g.category}</td>
                    <td className="px-4 py-3 text-slate-700">{formatDateBR(g.dueDate) || '—'}</td>
                    <td className="px-4 py-3 text-right font-semibold text-slate-900">{formatCurrency(Number(g.amount) || 0)}</td>
                    <td className="px-4 py-3">
                      <span className={`rounded-full px-2.5 py-0.5 text-xs font-bold ${g.paid ? 'bg-green-100 text-green-700' : 'bg-amber-100 text-amber-700'}`}>
                        {g.paid ? 'Pago' : 'Pendente'}
                      </span>
                    </td>
                    <td className="px-4 py-3">
                      <div className="flex justify-end gap-2">
                        <button type="button" className={actionButton} onClick={() => setEntries(g.paid ? undoPaid(entries, g.id) : markPaid(entries, g.id, todayIso()))}>
                          {g.paid ? 'Desfazer pagamento' : 'Marcar como pago'}
                        </button>
                        <button type="button" aria-label="Editar guia" className={actionButton} onClick={() => edit(g.id)}>
                          <Pencil size={14} />
                        </button>
                        <button type="button" aria-label="Excluir guia" className={`${actionButton} text-red-600`} onClick={() => remove(g.id, g.description)}>
                          <Trash2 size={14} />
                        </button>
                      </div>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
            <tfoot>
              <tr className="bg-slate-100 font-bold text-slate-800">
                <td className="px-4 py-3" colSpan={3}>TOTAL DO MÊS</td>
                <td className="px-4 py-3 text-right">{formatCurrency(totals.total)}</td>
                <td colSpan={2} />
              </tr>
            </tfoot>
          </table>
        </div>
      </section>
    </div>
  );
}
