// "Gerar PDF" and "Gerar Excel" of the HR reports: load the libraries and the
// logo on demand, build the document and hand it to the save wrappers.
import type { IsoDate } from '../../app/dates';
import { reportBuildFailure } from '../../documents/buildFailure';
import { fileNames } from '../../documents/fileNames';
import { loadPdfKit } from '../../documents/pdfKit';
import { loadReportLogo } from '../../documents/reportLogo';
import { saveBlob, savePdf } from '../../documents/save';
import { createWorkbook, workbookBlob } from '../../documents/xlsxKit';
import { drawHrReportsPdf } from './hrReportsPdf';
import { fillHrReportsWorkbook } from './hrReportsWorkbook';
import { formatRange, recordCount, type ReportSection } from './sections';

export interface HrReportsDocumentInput {
  start: IsoDate;
  end: IsoDate;
  storeLabel: string;
  sections: ReportSection[];
}

export async function generateHrReportsPdf(input: HrReportsDocumentInput): Promise<void> {
  try {
    const [kit, logo] = await Promise.all([loadPdfKit(), loadReportLogo()]);
    const doc = drawHrReportsPdf(kit, input.sections, {
      range: formatRange(input.start, input.end),
      storeLabel: input.storeLabel,
      recordCount: recordCount(input.sections),
      logo,
    });
    savePdf(doc, fileNames.hrReportsPdf(input.start, input.end));
  } catch (error) {
    reportBuildFailure(error);
  }
}

export async function generateHrReportsXlsx(input: HrReportsDocumentInput): Promise<boolean> {
  let blob: Blob;
  try {
    const [workbook, logo] = await Promise.all([createWorkbook(), loadReportLogo()]);
    fillHrReportsWorkbook(workbook, input.sections, { range: formatRange(input.start, input.end), storeLabel: input.storeLabel, logo });
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportBuildFailure(error);
    return false;
  }
  return saveBlob(blob, fileNames.hrReportsXlsx(input.start, input.end));
}
