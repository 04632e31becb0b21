// What the shell shows about saving: the red banner of a save that did not
// reach the server, and the notices of changes another computer kept out.
import { Info, TriangleAlert, X } from 'lucide-react';

export interface SaveErrorBannerProps {
  text: string;
  /** The session ended: offer a new sign-in instead of a reload. */
  sessionEnded: boolean;
  reload: () => void;
  signInAgain: () => void;
}

export function SaveErrorBanner({ text, sessionEnded, reload, signInAgain }: SaveErrorBannerProps) {
  return (
    <div role="alert" className="mx-4 mt-4 flex items-center gap-3 rounded-2xl border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-800 sm:mx-8">
      <TriangleAlert size={18} aria-hidden />
      <p className="flex-1">
        <strong>Os dados ainda não foram salvos:</strong> {text}
      </p>
      <button
        type="button"
        onClick={sessionEnded ? signInAgain : reload}
        className="rounded-xl bg-red-800 px-3 py-2 font-semibold text-white"
      >
        {sessionEnded ? 'Entrar novamente' : 'Recarregar dados'}
      </button>
    </div>
  );
}

export function SyncNotices({ notices, dismiss }: { notices: { id: number; text: string }[]; dismiss: (id: number) => void }) {
  return (
    <>
      {notices.map((notice) => (
        <div key={notice.id} role="status" className="mx-4 mt-4 flex items-start gap-3 rounded-2xl border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-900 sm:mx-8">
          <Info size={18} className="mt-0.5 shrink-0" aria-hidden />
          <p className="flex-1">{notice.text}</p>
          <button type="button" onClick={() => dismiss(notice.id)} title="Fechar aviso" aria-label="Fechar aviso" className="rounded-lg p-1 hover:bg-amber-100">
            <X size={16} />
          </button>
        </div>
      ))}
    </>
  );
}

export interface StateLoadFailedScreenProps {
  error: string;
  sessionEnded: boolean;
  retry: () => void;
  signInAgain: () => void;
}

/** A signed-in user whose data did not arrive: nothing can be edited until they do. */
export function StateLoadFailedScreen({ error, sessionEnded, retry, signInAgain }: StateLoadFailedScreenProps) {
  return (
    <div className="initial-loading-screen">
      <div role="alert" className="mx-4 max-w-lg rounded-2xl border border-red-300 bg-white p-6 text-sm text-red-900 shadow-lg">
        <h1 className="flex items-center gap-2 text-base font-bold">
          <TriangleAlert size={20} aria-hidden />
          {sessionEnded ? 'Sua sessão expirou' : 'Não foi possível carregar os dados do servidor'}
        </h1>
        <p className="mt-3">
          {sessionEnded
            ? 'Entre novamente para continuar.'
            : 'Para que nada seja lançado numa cópia que não pode ser salva, o sistema fica bloqueado até os dados chegarem. Uma nova tentativa é feita automaticamente em alguns segundos.'}
        </p>
        {!sessionEnded && error ? <p className="mt-2 text-red-700">{error}</p> : null}
        <button
          type="button"
          onClick={sessionEnded ? signInAgain : retry}
          className="mt-4 rounded-xl bg-red-800 px-4 py-2 font-semibold text-white"
        >
          {sessionEnded ? 'Entrar novamente' : 'Recarregar dados'}
        </button>
      </div>
    </div>
  );
}
