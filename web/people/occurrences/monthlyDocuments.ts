// "Gerar PDF" and "Gerar Excel": load the libraries and the logo on demand,
// build the month's document and hand it to the save wrappers.
import type { IsoMonth } from '../../app/dates';
import type { Occurrence } from '../../app/records';
import { fileNames } from '../../documents/fileNames';
import { loadPdfKit } from '../../documents/pdfKit';
import { loadReportLogo } from '../../documents/reportLogo';
import { saveBlob, savePdf } from '../../documents/save';
import { createWorkbook, workbookBlob } from '../../documents/xlsxKit';
import { BUILD_FAILED, reportBuildFailure } from '../../documents/buildFailure';
import { accountingBlocks, drawAccountingPdf } from './accountingReport';
import { summaryRows, drawSummaryPdf, fillSummaryWorkbook } from './summaryReport';
import type { EmployeeMonthSummary } from './monthView';

export type OccurrenceReportKind = 'resumo' | 'contabilidade';

export interface MonthlyDocumentInput {
  month: IsoMonth;
  store: string;
  summaries: EmployeeMonthSummary[];
  occurrences: Occurrence[];
}

export { BUILD_FAILED };

export async function generateMonthlyPdf(kind: OccurrenceReportKind, input: MonthlyDocumentInput): Promise<void> {
  try {
    const [kit, logo] = await Promise.all([loadPdfKit(), loadReportLogo()]);
    if (kind === 'contabilidade') {
      const blocks = accountingBlocks(input.summaries, input.occurrences);
      savePdf(drawAccountingPdf(kit, { month: input.month, store: input.store, blocks, logo }), fileNames.accountingHrPdf(input.month));
    } else {
      const rows = summaryRows(input.summaries);
      savePdf(drawSummaryPdf(kit, { month: input.month, store: input.store, rows, logo }), fileNames.monthlyHrPdf(input.month));
    }
  } catch (error) {
    reportBuildFailure(error);
  }
}

export async function generateMonthlyXlsx(input: MonthlyDocumentInput): Promise<boolean> {
  let blob: Blob;
  try {
    const [workbook, logo] = await Promise.all([createWorkbook(), loadReportLogo()]);
    fillSummaryWorkbook(workbook, { month: input.month, store: input.store, rows: summaryRows(input.summaries), logo });
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportBuildFailure(error);
    return false;
  }
  return saveBlob(blob, fileNames.monthlyHrXlsx(input.month));
}
