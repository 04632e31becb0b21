// The way every report leaves its page: load the library and the logo on
// demand, build the document, hand it to the save wrappers. A document that
// cannot be built is reported once (`reportBuildFailure`) and nothing is saved.
import type { Workbook } from 'exceljs';
import { reportBuildFailure } from './buildFailure';
import { loadPdfKit, type PdfDocument, type PdfKit } from './pdfKit';
import { loadReportLogo } from './reportLogo';
import { saveBlob, savePdf } from './save';
import { createWorkbook, workbookBlob } from './xlsxKit';

export async function exportReportPdf(draw: (kit: PdfKit, logo: string | null) => PdfDocument, name: string): Promise<void> {
  try {
    const [kit, logo] = await Promise.all([loadPdfKit(), loadReportLogo()]);
    savePdf(draw(kit, logo), name);
  } catch (error) {
    reportBuildFailure(error);
  }
}

/** Resolves true when the workbook was saved (or its download started). */
export async function exportReportWorkbook(fill: (workbook: Workbook, logo: string | null) => void, name: string): Promise<boolean> {
  let blob: Blob;
  try {
    const [workbook, logo] = await Promise.all([createWorkbook(), loadReportLogo()]);
    fill(workbook, logo);
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportBuildFailure(error);
    return false;
  }
  return saveBlob(blob, name);
}
