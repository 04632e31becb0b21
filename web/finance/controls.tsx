// Small controls the finance pages share.
import { useRef, useState, type ReactNode } from 'react';
import { PageHeader } from '../shared/ui/PageHeader';
import { ChecklistDropdown } from '../shared/ui/ChecklistDropdown';
import { isValidMonth, type IsoMonth } from '../shared/domain/dates';
import type { Setter } from '../shared/module';
import { amountInputText, parseAmountInput } from './payroll';

const CONTROL = 'rounded-xl border border-slate-200 bg-white px-3 py-2 text-sm text-slate-800 outline-none focus:border-slate-400';

/**
 * The month input of a page header. An emptied or half-typed month never
 * reaches the frame: the period stays as it was.
 */
export function MonthField({ label, period, setPeriod }: { label: string; period: IsoMonth; setPeriod: Setter<IsoMonth> }) {
  return (
    <label className="flex flex-col gap-1 text-xs font-semibold text-slate-500">
      {label}
      <input
        type="month"
        className={CONTROL}
        value={period}
        onChange={(e) => {
          if (isValidMonth(e.target.value)) setPeriod(e.target.value);
        }}
      />
    </label>
  );
}

/** The page header of a finance page, with the month input beside the title. */
export function MonthHeader({
  title, sub, label = 'Mês de referência', period, setPeriod,
}: { title: string; sub: string; label?: string; period: IsoMonth; setPeriod: Setter<IsoMonth> }) {
  return <PageHeader title={title} sub={sub} action={<MonthField label={label} period={period} setPeriod={setPeriod} />} />;
}

/**
 * A payroll amount: shows nothing for 0 and stored amounts in Brazilian form
 * ("2.100,50"). While the user types, the typed text is kept, so "0" on the
 * way to "0,50" does not vanish when it is stored as 0. Text that is not an
 * amount is not stored: the field keeps it, also when left, with a message
 * until it is mended. Focusing a filled field selects its text, so typing replaces it.
 * A text input with the decimal keyboard rather than type="number": a number
 * input refuses the decimal comma wherever its engine does not follow the
 * Brazilian locale (the desktop's WebKitGTK among them) and reports "0,50" as
 * empty.
 */
export function AmountInput({ value, onChange, label }: { value: number; onChange: (value: number) => void; label: string }) {
  const [draft, setDraft] = useState<string | null>(null);
  // The click that focused the field must not undo the selection made on focus.
  const selectedOnFocus = useRef(false);
  const reading = draft === null ? null : parseAmountInput(draft);
  const shown = draft !== null && (reading?.error || reading?.value === value) ? draft : amountInputText(value);
  const error = reading?.error;
  return (
    <div>
      <input
        type="text"
        inputMode="decimal"
        autoComplete="off"
        placeholder="R$ 0,00"
        aria-label={label}
        aria-invalid={error ? true : undefined}
        className={`${CONTROL} w-full ${error ? 'border-red-400 focus:border-red-500' : ''}`}
        value={shown}
        onFocus={(e) => {
          e.currentTarget.select();
          selectedOnFocus.current = true;
        }}
        onMouseUp={(e) => {
          if (selectedOnFocus.current) e.preventDefault();
          selectedOnFocus.current = false;
        }}
        onChange={(e) => {
          const text = e.target.value;
          setDraft(text);
          const next = parseAmountInput(text);
          if (next.error === undefined) onChange(next.value);
        }}
        onBlur={() => {
          if (!error) setDraft(null);
          selectedOnFocus.current = false;
        }}
      />
      {error ? <p role="alert" className="mt-1 text-xs font-semibold text-red-600 dark:text-red-300">{error}</p> : null}
    </div>
  );
}

/** A figure card that opens nothing. */
export function FigureCard({ title, value, tone = 'text-slate-900', note, icon }: { title: string; value: ReactNode; tone?: string; note?: ReactNode; icon?: ReactNode }) {
  return (
    <div className="rounded-2xl border border-slate-200 bg-white p-5 shadow-soft">
      <div className="flex items-center justify-between">
        <p className="text-sm font-semibold text-slate-600">{title}</p>
        {icon}
      </div>
      <p className={`mt-2 text-2xl font-bold ${tone}`}>{value}</p>
      {note ? <p className="mt-1 text-xs text-slate-500">{note}</p> : null}
    </div>
  );
}

export interface CheckOption {
  key: string;
  label: string;
}

/** The shared check-list drop-down over keyed options, with an optional "all" box on top. */
export function CheckDropdown({
  label, summary, options, chosen, setChosen, allLabel,
}: { label: string; summary: string; options: CheckOption[]; chosen: string[]; setChosen: (keys: string[]) => void; allLabel?: string }) {
  const keys = options.map((o) => o.key);
  const labels = new Map(options.map((o) => [o.key, o.label]));
  const toggle = (key: string, on: boolean) => {
    const set = new Set(chosen);
    if (on) set.add(key);
    else set.delete(key);
    setChosen(keys.filter((k) => set.has(k)));
  };
  return (
    <ChecklistDropdown
      label={label} summary={summary} options={keys} chosen={chosen} toggle={toggle}
      allLabel={allLabel} setAll={(on) => setChosen(on ? keys : [])} optionLabel={(key) => labels.get(key) ?? key}
      buttonClassName={`${CONTROL} flex items-center gap-2`}
    />
  );
}

/** A store's table on screen: the dark band, the head, the rows and the footer total. */
export function StoreBlock({
  store, head, widths, children, footer, empty,
}: { store: string; head: string[]; /** Column widths, so the tables of all stores line up. */ widths: string[]; children: ReactNode; footer: ReactNode; empty?: string }) {
  return (
    <section className="overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
      <h3 className="bg-slate-800 px-5 py-3 text-center text-sm font-bold uppercase tracking-wide text-white">{store}</h3>
      <div className="overflow-x-auto">
        <table className="w-full min-w-[640px] table-fixed text-sm">
          <thead>
            <tr className="bg-slate-100 text-left text-xs font-bold uppercase text-slate-600">
              {head.map((h, i) => (
                <th key={h} className={`px-4 py-2.5 ${widths[i] ?? ''} ${i === head.length - 1 ? 'text-right' : ''}`}>{h}</th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100">
            {empty ? (
              <tr>
                <td colSpan={head.length} className="px-4 py-4 text-center text-slate-500">{empty}</td>
              </tr>
            ) : (
              children
            )}
          </tbody>
          <tfoot>
            <tr className="bg-slate-100 font-bold text-slate-800">{footer}</tr>
          </tfoot>
        </table>
      </div>
    </section>
  );
}
