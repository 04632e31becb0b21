import { ChevronRight } from 'lucide-react';
import type { ModuleId } from '../shared/domain/modules';
import { MODULES } from './pages';

const GRID: Record<number, string> = {
  1: 'grid-cols-1 max-w-lg',
  2: 'grid-cols-1 md:grid-cols-2 max-w-4xl',
  3: 'grid-cols-1 md:grid-cols-3 max-w-7xl',
  4: 'grid-cols-1 md:grid-cols-2 xl:grid-cols-4 max-w-7xl',
};

export interface ModulePickerProps {
  select: (id: ModuleId) => void;
  onLogout: () => void;
  dark: boolean;
  toggleTheme: () => void;
  allowedModules: ModuleId[];
}

export function ModulePicker({ select, onLogout, dark, toggleTheme, allowedModules }: ModulePickerProps) {
  // Always shown in this order, whatever order the user's modules come in.
  const cards = MODULES.filter((m) => allowedModules.includes(m.id));
  return (
    <div className="module-menu flex min-h-screen flex-col px-6 py-6 sm:px-10">
      <div className="flex items-center justify-between">
        <img src="/brunela-tarvo-logo.png?v=4" alt="Brunela Tarvo" className="h-16 w-40 object-contain" />
        <div className="flex items-center gap-2">
          <button type="button" title="Alternar tema" onClick={toggleTheme} className="module-control grid h-10 w-10 place-items-center rounded-xl border text-lg">
            {dark ? '☀' : '◐'}
          </button>
          <button type="button" onClick={onLogout} className="module-control h-10 rounded-xl border px-4 text-sm font-semibold">
            Sair
          </button>
        </div>
      </div>
      <div className="flex flex-1 flex-col items-center justify-center py-10">
        <p className="text-xs font-semibold uppercase tracking-[0.18em]">Menu principal</p>
        <h1 className="mt-3 text-center text-3xl font-bold sm:text-4xl">O que você deseja acessar?</h1>
        <p className="mt-3 max-w-2xl text-center">
          Escolha uma área para continuar. Os funcionários cadastrados são compartilhados entre os módulos autorizados.
        </p>
        <div data-testid="module-grid" className={`mx-auto mt-10 grid w-full gap-5 ${GRID[cards.length] ?? GRID[4]}`}>
          {cards.map(({ id, card: { icon: Icon, title, text, action } }) => (
            <button
              key={id}
              type="button"
              onClick={() => select(id)}
              className="module-card flex flex-col rounded-3xl border p-6 text-left transition hover:-translate-y-1 hover:shadow-soft"
            >
              <span className="module-icon grid h-12 w-12 place-items-center rounded-2xl">
                <Icon size={22} />
              </span>
              <h3 className="mt-5 text-lg font-bold">{title}</h3>
              <p className="mt-2 flex-1 text-sm">{text}</p>
              <span className="mt-5 flex items-center gap-1 text-sm font-semibold">
                {action} <ChevronRight size={16} />
              </span>
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
