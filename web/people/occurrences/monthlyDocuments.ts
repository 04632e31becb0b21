// "Gerar PDF" and "Gerar Excel" of the occurrences page: the month's documents.
import type { IsoMonth } from '../../shared/domain/dates';
import type { Occurrence } from '../../shared/domain/records';
import { fileNames } from '../../documents/fileNames';
import { exportReportPdf, exportReportWorkbook } from '../../documents/reportExport';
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

export function generateMonthlyPdf(kind: OccurrenceReportKind, input: MonthlyDocumentInput): Promise<void> {
  if (kind === 'contabilidade') {
    return exportReportPdf((kit, logo) => {
      const blocks = accountingBlocks(input.summaries, input.occurrences);
      return drawAccountingPdf(kit, { month: input.month, store: input.store, blocks, logo });
    }, fileNames.accountingHrPdf(input.month));
  }
  return exportReportPdf(
    (kit, logo) => drawSummaryPdf(kit, { month: input.month, store: input.store, rows: summaryRows(input.summaries), logo }),
    fileNames.monthlyHrPdf(input.month),
  );
}

export function generateMonthlyXlsx(input: MonthlyDocumentInput): Promise<boolean> {
  return exportReportWorkbook(
    (workbook, logo) => fillSummaryWorkbook(workbook, { month: input.month, store: input.store, rows: summaryRows(input.summaries), logo }),
    fileNames.monthlyHrXlsx(input.month),
  );
}
