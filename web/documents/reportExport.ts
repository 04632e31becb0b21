// The way every document leaves its page: load the library on demand, build
// the document, hand it to the save wrappers. A document that cannot be built
// is reported once (`reportBuildFailure`) and nothing is saved.
import type { Workbook } from 'exceljs';
import { reportBuildFailure } from './buildFailure';
import { buildPdf, type PdfDocument, type PdfKit } from './pdfKit';
import { loadReportLogo } from './reportLogo';
import { saveBlob, savePdf } from './save';
import { createWorkbook, workbookBlob } from './xlsxKit';

export async function buildAndSavePdf(name: string, draw: (kit: PdfKit) => PdfDocument | Promise<PdfDocument>): Promise<void> {
  try {
    savePdf(await buildPdf(draw), name);
  } catch (error) {
    reportBuildFailure(error);
  }
}

/** Resolves true when the workbook was saved (or its download started). */
export async function buildAndSaveWorkbook(name: string, fill: (workbook: Workbook) => void | Promise<void>): Promise<boolean> {
  let blob: Blob;
  try {
    const workbook = await createWorkbook();
    await fill(workbook);
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportBuildFailure(error);
    return false;
  }
  return saveBlob(blob, name);
}

// The reports with the client firm's logo at their head. The logo loads while
// the library does; a logo that cannot be had leaves the report without it.

export function exportReportPdf(draw: (kit: PdfKit, logo: string | null) => PdfDocument, name: string): Promise<void> {
  const logo = loadReportLogo();
  return buildAndSavePdf(name, async (kit) => draw(kit, await logo));
}

export function exportReportWorkbook(fill: (workbook: Workbook, logo: string | null) => void, name: string): Promise<boolean> {
  const logo = loadReportLogo();
  return buildAndSaveWorkbook(name, async (workbook) => fill(workbook, await logo));
}
