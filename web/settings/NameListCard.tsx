import { useState, type FormEvent } from 'react';
import type { LucideIcon } from 'lucide-react';
import { addName, removeName } from './settingsLists';
import { CARD, PRIMARY_BUTTON } from '../shared/ui/styles';

export interface NameListCardProps {
  title: string;
  text: string;
  placeholder: string;
  empty: string;
  icon: LucideIcon;
  list: string[];
  setList: (list: string[]) => void;
}

/** A card that adds and removes names of one list (job titles, reasons). */
export function NameListCard({ title, text, placeholder, empty, icon: Icon, list, setList }: NameListCardProps) {
  const [value, setValue] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const next = addName(list, value);
    if (next !== list) setList(next);
    setValue('');
  };
  return (
    <section className={CARD}>
      <h2 className="text-lg font-bold text-slate-900">{title}</h2>
      <p className="mt-1 text-sm text-slate-500">{text}</p>
      <form onSubmit={submit} className="mt-4 flex gap-2">
        <input
          required
          value={value}
          placeholder={placeholder}
          onChange={(e) => setValue(e.target.value)}
          className="min-w-0 flex-1 rounded-xl border border-slate-200 bg-white px-3 py-2.5 text-sm outline-none focus:border-slate-400"
        />
        <button type="submit" className={PRIMARY_BUTTON}>Adicionar</button>
      </form>
      <ul className="mt-4 space-y-2">
        {list.length === 0 ? (
          <li className="text-sm text-slate-500">{empty}</li>
        ) : (
          list.map((name) => (
            <li key={name} className="flex items-center justify-between gap-3 rounded-xl bg-slate-50 px-3 py-2">
              <span className="flex min-w-0 items-center gap-2 text-sm font-semibold text-slate-800">
                <Icon size={16} className="shrink-0 text-slate-500" />
                <span className="truncate">{name}</span>
              </span>
              <button type="button" onClick={() => setList(removeName(list, name))} className="text-sm font-semibold text-red-600 hover:underline dark:text-red-300">
                Excluir
              </button>
            </li>
          ))
        )}
      </ul>
    </section>
  );
}
