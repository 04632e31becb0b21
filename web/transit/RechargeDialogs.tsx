import type { RechargeDialogProps } from '../app/pageProps';

function Placeholder({ close }: RechargeDialogProps) {
  return (
    <div className="fixed inset-0 z-50 grid place-items-center bg-slate-900/40 p-4 backdrop-blur-sm">
      <div className="fade-in rounded-2xl bg-white p-6 shadow-soft">
        <p className="text-sm text-slate-600">O registro de recargas ainda está em construção.</p>
        <button type="button" className="mt-4 rounded-xl bg-forest-900 px-4 py-2 text-white" onClick={close}>Fechar</button>
      </div>
    </div>
  );
}

export const RechargeConfirmDialog = Placeholder;
export const RechargeEditDialog = Placeholder;
