import { Download, Eye, Printer } from 'lucide-react';
import { downloadAndSave } from '../documents/save';
import { previewPdf } from '../documents/preview';
import { CASH_OFFICE_FORMS, THUMBNAIL_FRAGMENT } from './cashOfficeForms';
import { FormPreviewDialog } from './FormPreviewDialog';
import type { FormPreview } from './pageState';
import { SECONDARY_BUTTON } from './ui';

export interface CashOfficePageProps {
  preview: FormPreview | null;
  setPreview: (preview: FormPreview | null) => void;
}

/** "Frente de Caixa": the blank forms the stores print. */
export function CashOfficePage({ preview, setPreview }: CashOfficePageProps) {
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-4 rounded-3xl bg-slate-900 px-7 py-6 text-white shadow-soft">
        <div>
          <p className="text-xs font-semibold uppercase tracking-[0.2em] text-slate-300">Central de documentos</p>
          <h1 className="mt-1 text-2xl font-bold">Frente de Caixa</h1>
          <p className="mt-1 text-sm text-slate-300">Modelos oficiais disponíveis para impressão e uso diário nas lojas.</p>
        </div>
        <span className="rounded-full bg-white/10 px-4 py-1.5 text-sm font-semibold">2 formulários disponíveis</span>
      </div>
      <div className="grid gap-6 md:grid-cols-2">
        {CASH_OFFICE_FORMS.map((form) => (
          <article key={form.url} className="administrative-document flex flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-soft">
            <button
              type="button"
              className="group relative block h-80 w-full overflow-hidden bg-slate-100"
              onClick={() => setPreview({ title: form.title, url: form.url })}
              aria-label={`Visualizar ${form.title}`}
            >
              <iframe
                src={`${form.url}${THUMBNAIL_FRAGMENT}`}
                title={`Prévia de ${form.title}`}
                tabIndex={-1}
                className="pointer-events-none h-full w-full border-0 bg-white"
              />
              <span className="absolute inset-0 grid place-items-center bg-slate-900/0 transition group-hover:bg-slate-900/50 group-focus-visible:bg-slate-900/50">
                <span className="inline-flex items-center gap-2 rounded-xl bg-white px-4 py-2 text-sm font-semibold text-slate-900 opacity-0 transition group-hover:opacity-100 group-focus-visible:opacity-100">
                  <Eye size={16} /> Visualizar documento
                </span>
              </span>
            </button>
            <div className="flex flex-1 flex-col gap-4 p-5">
              <div>
                <p className="text-xs font-semibold uppercase tracking-wide text-slate-500">{form.overline}</p>
                <h2 className="mt-0.5 text-lg font-bold text-slate-900">{form.title}</h2>
                <p className="mt-1 text-sm text-slate-500">{form.description}</p>
              </div>
              <div className="mt-auto flex flex-wrap gap-2">
                <button type="button" className={SECONDARY_BUTTON} onClick={() => void previewPdf(form.url, form.fileName)}>
                  <Printer size={16} /> Imprimir
                </button>
                <button type="button" className={SECONDARY_BUTTON} onClick={() => void downloadAndSave(form.url, form.fileName)}>
                  <Download size={16} /> Baixar PDF
                </button>
              </div>
            </div>
          </article>
        ))}
      </div>
      {preview ? <FormPreviewDialog preview={preview} close={() => setPreview(null)} /> : null}
    </div>
  );
}
