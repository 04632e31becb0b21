import { Bell, CalendarDays, Menu, Store, UserRound, type LucideIcon } from 'lucide-react';
import type { ModuleId } from '../shared/domain/modules';
import { ALL } from '../shared/domain/derived';

export interface TopBarProps {
  menu: () => void;
  page: string;
  module: ModuleId;
  /** The module's title above the page name. */
  title: string;
  referenceDate: string;
  setReferenceDate: (text: string) => void;
  alertCount: number;
  stores: string[];
  selectedStore: string;
  setSelectedStore: (store: string) => void;
  roles: string[];
  selectedRole: string;
  setSelectedRole: (role: string) => void;
  dark: boolean;
  toggleTheme: () => void;
}

// Narrower without their icon up to 1280 px, so that the page title keeps its room beside them.
const selectClass = 'h-10 w-40 appearance-none truncate rounded-xl border border-slate-200 bg-white pl-3 pr-3 text-sm text-slate-700 outline-none xl:w-48 xl:pl-9';

export function TopBar(props: TopBarProps) {
  const { menu, page, module, title, referenceDate, setReferenceDate, alertCount, stores, selectedStore, setSelectedStore, roles, selectedRole, setSelectedRole, dark, toggleTheme } = props;
  const transit = module === 'transit';
  return (
    <header className="flex h-20 items-center justify-between gap-3 border-b border-slate-200 bg-white px-4 sm:px-6 xl:px-8">
      <div className="flex min-w-0 shrink-0 items-center gap-3">
        <button type="button" onClick={menu} className="rounded-xl border border-slate-200 p-2 lg:hidden" aria-label="Abrir menu">
          <Menu size={20} />
        </button>
        <div className="min-w-0">
          <p className="max-w-[9rem] text-xs leading-tight text-slate-500 xl:max-w-none">{title}</p>
          <h2 className="whitespace-nowrap text-lg font-bold text-slate-900 xl:text-xl">{page}</h2>
        </div>
      </div>
      <div className="flex min-w-0 items-center gap-2">
        <button
          type="button"
          onClick={toggleTheme}
          title={dark ? 'Usar tema claro' : 'Usar tema escuro'}
          aria-label="Alternar tema"
          className="grid h-10 w-10 place-items-center rounded-xl border border-slate-200 bg-white text-lg text-slate-700"
        >
          {dark ? '☀' : '◐'}
        </button>
        {transit ? (
          <button
            type="button"
            aria-label="Alertas de recarga"
            onClick={() => window.alert(`Você possui ${alertCount} recarga(s) que precisam de atenção.`)}
            className="relative grid h-10 w-10 place-items-center rounded-xl border border-slate-200 bg-white text-slate-700"
          >
            <Bell size={18} />
            {alertCount > 0 ? <span className="absolute right-2 top-2 h-2 w-2 rounded-full bg-red-500" data-testid="bell-dot" /> : null}
          </button>
        ) : null}
        <FilterSelect icon={Store} label="Filtrar por loja" allText="Todas as lojas" options={stores} value={selectedStore} onChange={setSelectedStore} />
        <FilterSelect icon={UserRound} label="Filtrar por função" allText="Todas as funções" options={roles} value={selectedRole} onChange={setSelectedRole} />
        {transit ? (
          <label className="relative hidden sm:block">
            <CalendarDays size={16} className="pointer-events-none absolute left-3 top-1/2 hidden -translate-y-1/2 text-slate-400 xl:block" />
            <input
              type="date"
              aria-label="Selecionar dia, mês e ano"
              title="Escolher data de referência"
              value={referenceDate}
              onChange={(e) => setReferenceDate(e.target.value)}
              className="h-10 rounded-xl border border-slate-200 bg-white pl-3 pr-3 text-sm text-slate-700 outline-none xl:pl-9"
            />
          </label>
        ) : null}
      </div>
    </header>
  );
}

interface FilterSelectProps {
  icon: LucideIcon;
  label: string;
  /** How the option "Todas" reads. */
  allText: string;
  options: string[];
  value: string;
  onChange: (value: string) => void;
}

function FilterSelect({ icon: Icon, label, allText, options, value, onChange }: FilterSelectProps) {
  return (
    <label className="relative hidden md:block">
      <Icon size={16} className="pointer-events-none absolute left-3 top-1/2 hidden -translate-y-1/2 text-slate-400 xl:block" />
      <select aria-label={label} title={value === ALL ? allText : value} value={value} onChange={(e) => onChange(e.target.value)} className={selectClass}>
        <option value={ALL}>{allText}</option>
        {options.map((o) => (
          <option key={o} value={o}>{o}</option>
        ))}
      </select>
    </label>
  );
}
