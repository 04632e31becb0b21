// The desktop window's own title bar: icon, title, update button and panel,
// and the three window controls. Rendered only inside the desktop shell.
import { useEffect, useRef, useState, type MouseEvent } from 'react';
import { Download, Loader2, Minus, Square, X } from 'lucide-react';
import type { TarvoIpc } from '../bridge/desktop';
import { rejectionText } from './updateProgress';
import { useDesktopUpdates } from './useDesktopUpdates';
import { UpdatePanel } from './UpdatePanel';
import './titlebar.css';

export function DesktopTitleBar({ ipc }: { ipc: TarvoIpc }) {
  const updates = useDesktopUpdates(ipc);
  const [panelOpen, setPanelOpen] = useState(false);
  const anchor = useRef<HTMLDivElement>(null);
  const { update, checking, installing } = updates;

  useEffect(() => {
    if (!panelOpen) return;
    const onPress = (event: globalThis.MouseEvent) => {
      if (installing) return;
      if (anchor.current && event.target instanceof Node && anchor.current.contains(event.target)) return;
      setPanelOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !installing) setPanelOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [panelOpen, installing]);

  const togglePanel = () => {
    const opening = !panelOpen;
    setPanelOpen(opening);
    if (opening && !update) updates.check();
  };

  const windowOperation = (operation: () => Promise<void>) => {
    if (installing) return;
    operation().catch((reason: unknown) => {
      updates.setError(rejectionText(reason));
      setPanelOpen(true);
    });
  };

  // The bar's free area moves the window; a double-click toggles maximize
  // once. Icon and title let the press through to the bar; buttons and the
  // panel are not part of the region.
  const onBarPress = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0 || event.target !== event.currentTarget) return;
    if (event.detail === 2) windowOperation(() => ipc.window.toggleMaximize());
    else ipc.window.startDragging().catch(() => {});
  };

  const busyIcon = checking || installing;
  return (
    <div className="desktop-titlebar" data-desktop-drag-region onMouseDown={onBarPress}>
      <img src="/favicon.png" alt="" data-desktop-drag-region />
      <span className="desktop-title" data-desktop-drag-region>
        Tarvo · Velunda
      </span>
      <div className="desktop-update-anchor" ref={anchor}>
        <button
          type="button"
          className={update ? 'desktop-update-button available' : 'desktop-update-button'}
          aria-label={update ? `Atualização ${update.version} disponível` : 'Verificar atualizações'}
          title={update ? `Nova versão ${update.version} disponível` : 'Atualizações do aplicativo'}
          aria-expanded={panelOpen}
          aria-haspopup="dialog"
          onClick={togglePanel}
        >
          {busyIcon ? <Loader2 size={15} className="desktop-spin" /> : <Download size={15} />}
        </button>
        {panelOpen && <UpdatePanel updates={updates} onClose={() => setPanelOpen(false)} />}
      </div>
      <div className="desktop-window-controls">
        <button
          type="button"
          aria-label="Minimizar janela"
          disabled={installing}
          onClick={() => windowOperation(() => ipc.window.minimize())}
        >
          <Minus size={14} />
        </button>
        <button
          type="button"
          aria-label="Maximizar ou restaurar janela"
          disabled={installing}
          onClick={() => windowOperation(() => ipc.window.toggleMaximize())}
        >
          <Square size={12} />
        </button>
        <button
          type="button"
          aria-label="Fechar aplicativo"
          disabled={installing}
          onClick={() => windowOperation(() => ipc.window.close())}
        >
          <X size={17} />
        </button>
      </div>
    </div>
  );
}
