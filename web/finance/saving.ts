// The finance pages' document buttons: build in memory, then hand the bytes to
// the save wrappers. A document that cannot be built (a library chunk that did
// not arrive, a drawing error) is reported once, never dropped silently.
import type { Workbook } from 'exceljs';
import { loadPdfKit, type PdfDocument, type PdfKit } from '../documents/pdfKit';
import { saveBlob, savePdf } from '../documents/save';
import { showError } from '../documents/showError';
import { createWorkbook, workbookBlob } from '../documents/xlsxKit';

export const BUILD_FAILED = 'Não foi possível gerar o documento.';

function reportFailure(error: unknown): void {
  console.error(error);
  showError(BUILD_FAILED);
}

export async function buildAndSavePdf(name: string, draw: (kit: PdfKit) => PdfDocument): Promise<void> {
  try {
    savePdf(draw(await loadPdfKit()), name);
  } catch (error) {
    reportFailure(error);
  }
}

export async function buildAndSaveWorkbook(name: string, fill: (workbook: Workbook) => void): Promise<boolean> {
  let blob: Blob;
  try {
    const workbook = await createWorkbook();
    fill(workbook);
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportFailure(error);
    return false;
  }
  return saveBlob(blob, name);
}
