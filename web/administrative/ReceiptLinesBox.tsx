import { Plus, Trash2 } from 'lucide-react';
import { maskMoney } from '../shared/domain/format';
import { percentInput, type AdjustmentMode, type ReceiptLine } from './receipt';
import { SECONDARY_BUTTON } from './ui';
import type { ReactNode } from 'react';
import { useSelectOnFocus } from '../shared/ui/selectOnFocus';

export interface ReceiptLinesBoxProps {
  title: string;
  sub: string;
  addLabel: string;
  namePlaceholder: string;
  emptyText: string;
  lines: ReceiptLine[];
  setLines: (update: (lines: ReceiptLine[]) => ReceiptLine[]) => void;
  children?: ReactNode;
}

const FIELD = 'rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400';

/** The additions or the discounts of a salary receipt: fixed values or percentages. */
export function ReceiptLinesBox({ title, sub, addLabel, namePlaceholder, emptyText, lines, setLines, children }: ReceiptLinesBoxProps) {
  const moneyFocus = useSelectOnFocus();
  const change = (id: number, fields: Partial<ReceiptLine>) =>
    setLines((all) => all.map((line) => (line.id === id ? { ...line, ...fields } : line)));
  // The id is the time of adding; two lines added within one millisecond still get their own.
  const add = () =>
    setLines((all) => [...all, { id: Math.max(Date.now(), ...all.map((line) => line.id + 1)), name: '', mode: 'value', value: '' }]);
  const remove = (id: number) => setLines((all) => all.filter((line) => line.id !== id));
  return (
    <div className="rounded-2xl border border-slate-200 bg-slate-50 p-4" role="group" aria-label={title}>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h4 className="text-sm font-bold text-slate-800">{title}</h4>
          <p className="text-xs text-slate-500">{sub}</p>
        </div>
        <button type="button" className={SECONDARY_BUTTON} onClick={add}>
          <Plus size={16} /> {addLabel}
        </button>
      </div>
      <div className="mt-3 space-y-2">
        {lines.length === 0 ? <p className="text-sm text-slate-500">{emptyText}</p> : null}
        {lines.map((line) => (
          <div key={line.id} className="grid gap-2 sm:grid-cols-[2fr_1fr_1fr_auto]">
            <input className={FIELD} aria-label={namePlaceholder} placeholder={namePlaceholder} value={line.name} onChange={(e) => change(line.id, { name: e.target.value })} />
            <select
              className={FIELD}
              aria-label="Tipo do valor"
              value={line.mode}
              onChange={(e) => change(line.id, { mode: e.target.value as AdjustmentMode, value: '' })}
            >
              <option value="value">Valor em R$</option>
              <option value="percent">% do bruto</option>
            </select>
            <input
              {...moneyFocus}
              className={FIELD}
              aria-label="Valor"
              inputMode={line.mode === 'value' ? 'numeric' : 'decimal'}
              placeholder={line.mode === 'value' ? 'R$ 0,00' : '0,00%'}
              value={line.value}
              onChange={(e) => change(line.id, { value: line.mode === 'value' ? maskMoney(e.target.value) : percentInput(e.target.value) })}
            />
            <button type="button" className={SECONDARY_BUTTON} onClick={() => remove(line.id)}>
              <Trash2 size={15} /> Remover
            </button>
          </div>
        ))}
      </div>
      {children}
    </div>
  );
}
