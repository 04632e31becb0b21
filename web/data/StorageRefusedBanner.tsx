// Local mode keeps the data in this browser alone: while storage refuses
// writes (blocked, or full), a lasting banner says that changes are not being
// kept, until a write succeeds again.
import { useSyncExternalStore } from 'react';
import { TriangleAlert } from 'lucide-react';
import { SLICE_STORAGE } from '../shared/domain/slices';
import { onRefusalsChanged, refusalsVersion, refusedKeys } from './storage';

export const NOT_KEPT =
  'As alterações não estão sendo guardadas: este navegador não permite gravar os dados (armazenamento cheio ou bloqueado). O que for lançado agora se perde ao fechar ou recarregar a página.';

const DATA_KEYS: ReadonlySet<string> = new Set(Object.values(SLICE_STORAGE));

/** Whether a data slice's last write was refused. */
export function useDataNotKept(): boolean {
  useSyncExternalStore(onRefusalsChanged, refusalsVersion);
  return refusedKeys().some((key) => DATA_KEYS.has(key));
}

export function StorageRefusedBanner({ text }: { text: string }) {
  return (
    <div role="alert" className="mx-4 mt-4 flex items-center gap-3 rounded-2xl border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-800 sm:mx-8">
      <TriangleAlert size={18} aria-hidden />
      <p className="flex-1">{text}</p>
    </div>
  );
}
