import { useEffect, useState } from 'react';
import { ArrowLeft, Ellipsis, Settings, X } from 'lucide-react';
import { fetchSessionUser, type SessionUser } from '../session/session';
import { userBadge } from '../shared/domain/derived';
import { SETTINGS_PAGE, type MenuEntry } from '../shared/ui/menus';

export interface SidebarProps {
  open: boolean;
  close: () => void;
  page: string;
  setPage: (page: string) => void;
  /** The module's menu and the caption under the logo. */
  menu: MenuEntry[];
  caption: string;
  rechargeAlertCount: number;
  onChangeModule: () => void;
  onLogout: () => void;
}

/** The whole name, for the tooltip: the block itself shows the first and the last word. */
const fullNameOf = (user: SessionUser | null) => (user?.fullName ?? '').trim().replace(/\s+/g, ' ') || undefined;

export function Sidebar({ open, close, page, setPage, menu, caption, rechargeAlertCount, onChangeModule, onLogout }: SidebarProps) {
  // The sidebar asks for the session itself; a failure leaves the fallbacks.
  const [user, setUser] = useState<SessionUser | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  useEffect(() => {
    let alive = true;
    fetchSessionUser().then((u) => alive && setUser(u), () => undefined);
    return () => {
      alive = false;
    };
  }, []);
  const badge = userBadge(user?.fullName);
  const roleLabel = user?.role === 'operator' ? 'Operador' : 'Administrador';

  return (
    <>
      {open ? <div className="fixed inset-0 z-30 bg-black/50 lg:hidden" onClick={close} aria-hidden="true" /> : null}
      <aside
        className={`fixed inset-y-0 left-0 z-40 flex w-[246px] flex-col transition-transform duration-200 lg:translate-x-0 ${
          open ? 'translate-x-0' : '-translate-x-full'
        }`}
        aria-label="Menu lateral"
      >
        <div className="relative px-5 pb-4 pt-6">
          <button type="button" onClick={close} className="absolute right-3 top-3 rounded-lg p-1 lg:hidden" aria-label="Fechar menu">
            <X size={18} />
          </button>
          <img src="/brunela-tarvo-logo.png?v=4" alt="Brunela Tarvo" className="h-[82px] w-[208px] object-contain" />
          <p className="sidebar-caption mt-2 text-[11px] font-semibold uppercase tracking-[0.14em]">{caption}</p>
        </div>
        <nav className="flex-1 overflow-y-auto px-3">
          <p className="sidebar-caption px-3 pb-2 text-[11px] font-semibold uppercase tracking-[0.14em]">Menu principal</p>
          {menu.map(({ name, icon: Icon }) => {
            const current = name === page;
            return (
              <button
                key={name}
                type="button"
                aria-current={current ? 'page' : undefined}
                onClick={() => {
                  setPage(name);
                  close();
                }}
                className={`sidebar-entry mb-1 flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left text-sm font-medium ${
                  current ? 'sidebar-entry-current bg-white text-slate-900 shadow' : ''
                }`}
              >
                <Icon size={18} />
                <span className="flex-1">{name}</span>
                {name === 'Recargas' && rechargeAlertCount > 0 ? (
                  <span className="rounded-full bg-red-700 px-2 py-0.5 text-xs font-bold text-white" data-testid="recharge-pill">
                    {rechargeAlertCount}
                  </span>
                ) : null}
              </button>
            );
          })}
        </nav>
        <div className="sidebar-foot space-y-1 px-3 pb-4 pt-3">
          <button type="button" onClick={onChangeModule} className="sidebar-entry flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-sm">
            <ArrowLeft size={18} /> Trocar de módulo
          </button>
          {user?.role !== 'operator' ? (
            <button type="button" onClick={() => setPage(SETTINGS_PAGE)} className="sidebar-entry flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-sm">
              <Settings size={18} /> Configurações
            </button>
          ) : null}
          <div className="relative">
            {menuOpen ? (
              <div className="sidebar-user-menu absolute bottom-full left-0 right-0 mb-2 rounded-xl p-1 shadow-lg">
                <button
                  type="button"
                  onClick={() => {
                    setMenuOpen(false);
                    onLogout();
                  }}
                  className="flex w-full items-center gap-2 rounded-lg px-3 py-2 text-sm font-semibold text-red-400"
                >
                  <X size={16} /> Sair do sistema
                </button>
              </div>
            ) : null}
            <button
              type="button"
              title={fullNameOf(user)}
              onClick={() => setMenuOpen((v) => !v)}
              className="sidebar-user flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left"
            >
              <span className="grid h-9 w-9 shrink-0 place-items-center rounded-full bg-white text-sm font-bold text-slate-900">{badge.initials}</span>
              <span className="min-w-0 flex-1">
                <span className="block break-words text-sm font-semibold">{badge.name}</span>
                <span className="sidebar-caption block text-xs">{roleLabel}</span>
              </span>
              <Ellipsis size={18} />
            </button>
          </div>
        </div>
      </aside>
    </>
  );
}
