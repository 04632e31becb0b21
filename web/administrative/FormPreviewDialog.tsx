import { useEffect, useRef } from 'react';
import { Download, X } from 'lucide-react';
import { ModalLayer } from '../shared/ui/ModalLayer';
import { downloadAndSave } from '../documents/save';
import { fileNames } from '../documents/fileNames';
import type { FormPreview } from './pageState';
import { SECONDARY_BUTTON } from './ui';

/** A larger view of a blank form inside the application. */
export function FormPreviewDialog({ preview, close }: { preview: FormPreview; close: () => void }) {
  const closeButton = useRef<HTMLButtonElement>(null);
  // Once per opening the focus goes to the close button; the layer closes on Escape.
  useEffect(() => {
    closeButton.current?.focus();
  }, []);
  return (
    <ModalLayer label={`Prévia de ${preview.title}`} onBackdropPress={close} close={close}>
      <div className="flex h-[92vh] w-full max-w-5xl flex-col overflow-hidden rounded-2xl bg-white shadow-2xl">
        <header className="flex items-start justify-between gap-4 border-b border-slate-200 px-5 py-4">
          <div>
            <h2 className="text-lg font-bold text-slate-900">{preview.title}</h2>
            <p className="text-sm text-slate-500">Prévia do documento original</p>
          </div>
          <button
            ref={closeButton}
            type="button"
            aria-label="Fechar prévia"
            onClick={close}
            className="grid h-9 w-9 place-items-center rounded-xl text-slate-500 hover:bg-slate-100 hover:text-slate-800"
          >
            <X size={18} />
          </button>
        </header>
        <iframe src={preview.url} title={`Documento ${preview.title}`} className="min-h-0 flex-1 border-0 bg-slate-100" />
        <footer className="flex justify-end gap-2 border-t border-slate-200 px-5 py-3">
          <button type="button" className={SECONDARY_BUTTON} onClick={close}>Fechar</button>
          <button type="button" className={SECONDARY_BUTTON} onClick={() => void downloadAndSave(preview.url, fileNames.previewedDocument)}>
            <Download size={16} /> Baixar PDF
          </button>
        </footer>
      </div>
    </ModalLayer>
  );
}
