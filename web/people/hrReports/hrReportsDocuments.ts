// "Gerar PDF" and "Gerar Excel" of the HR reports.
import type { IsoDate } from '../../shared/domain/dates';
import { fileNames } from '../../documents/fileNames';
import { exportReportPdf, exportReportWorkbook } from '../../documents/reportExport';
import { drawHrReportsPdf } from './hrReportsPdf';
import { fillHrReportsWorkbook } from './hrReportsWorkbook';
import { formatRange, recordCount, type ReportSection } from './sections';

export interface HrReportsDocumentInput {
  start: IsoDate;
  end: IsoDate;
  storeLabel: string;
  sections: ReportSection[];
}

export function generateHrReportsPdf(input: HrReportsDocumentInput): Promise<void> {
  const range = formatRange(input.start, input.end);
  return exportReportPdf(
    (kit, logo) => drawHrReportsPdf(kit, input.sections, { range, storeLabel: input.storeLabel, recordCount: recordCount(input.sections), logo }),
    fileNames.hrReportsPdf(input.start, input.end),
  );
}

export function generateHrReportsXlsx(input: HrReportsDocumentInput): Promise<boolean> {
  const range = formatRange(input.start, input.end);
  return exportReportWorkbook(
    (workbook, logo) => fillHrReportsWorkbook(workbook, input.sections, { range, storeLabel: input.storeLabel, logo }),
    fileNames.hrReportsXlsx(input.start, input.end),
  );
}
