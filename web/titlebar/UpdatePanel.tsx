// The update panel under the title bar's update button.
import { X } from 'lucide-react';
import type { DesktopUpdates } from './useDesktopUpdates';

export function UpdatePanel({ updates, onClose }: { updates: DesktopUpdates; onClose: () => void }) {
  const { installedVersion, update, checking, installing, verifying, percent, error, checkedOnce } = updates;
  const status = verifying
    ? 'Verificando assinatura e instalando…'
    : percent === null
      ? 'Baixando atualização…'
      : `Baixando atualização: ${percent}%`;
  return (
    <div className="desktop-update-panel" role="dialog" aria-label="Atualizações do aplicativo">
      <div className="desktop-update-heading">
        <strong>Atualizações</strong>
        <button type="button" aria-label="Fechar atualização" disabled={installing} onClick={onClose}>
          <X size={17} />
        </button>
      </div>
      <p className="desktop-update-muted">Versão instalada: {installedVersion || '…'}</p>
      {update ? (
        <>
          <h2>Nova versão {update.version}</h2>
          {update.notes !== '' && <p className="desktop-release-notes">{update.notes}</p>}
          <p>Salve suas alterações antes de instalar. O aplicativo será fechado durante a atualização.</p>
          {installing && (
            <div role="status" aria-live="polite">
              <p>{status}</p>
              {percent === null ? <progress max={100} /> : <progress max={100} value={percent} />}
            </div>
          )}
          <button
            type="button"
            className="desktop-install-button"
            disabled={installing || checking}
            onClick={updates.install}
          >
            {installing ? 'Atualizando…' : 'Instalar atualização'}
          </button>
        </>
      ) : (
        <p>
          {checking
            ? 'Procurando atualizações…'
            : checkedOnce && !error
              ? 'Você está usando a versão mais recente.'
              : 'O aplicativo verifica atualizações automaticamente.'}
        </p>
      )}
      {error !== '' && (
        <p className="desktop-update-error" role="alert">
          {error}
        </p>
      )}
      {!installing && (
        <button type="button" className="desktop-recheck-button" disabled={checking} onClick={updates.check}>
          Verificar novamente
        </button>
      )}
    </div>
  );
}
