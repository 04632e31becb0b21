// What the report benchmark times in the browser: the four document builders
// of the HR and transit report pages, each from its rows to the finished
// file's bytes, with the logo loaded as the pages load it.
import type { Employee, Occurrence, PlannedRecharge } from '../../web/shared/domain/records';
import { loadPdfKit } from '../../web/documents/pdfKit';
import { loadReportLogo } from '../../web/documents/reportLogo';
import { createWorkbook } from '../../web/documents/xlsxKit';
import { drawHrReportsPdf } from '../../web/people/hrReports/hrReportsPdf';
import { fillHrReportsWorkbook } from '../../web/people/hrReports/hrReportsWorkbook';
import { buildSections, formatRange, recordCount, storeList, type HrReportType } from '../../web/people/hrReports/sections';
import { NO_FILTERS } from '../../web/transit/reports/filters';
import { drawRechargesPdf } from '../../web/transit/reports/rechargesPdf';
import { fillRechargesWorkbook } from '../../web/transit/reports/rechargesWorkbook';

export const loadLogo = () => loadReportLogo();

const RANGE = { start: '2026-03-01', end: '2026-03-31' };

export function hrSections(employees: Employee[], occurrences: Occurrence[], types: HrReportType[]) {
  return buildSections({ employees, occurrences, range: RANGE, stores: storeList(employees), types, today: '2026-03-16' });
}

export async function hrPdf(employees: Employee[], occurrences: Occurrence[], types: HrReportType[], logo: string | null): Promise<Uint8Array> {
  const kit = await loadPdfKit();
  const sections = hrSections(employees, occurrences, types);
  const doc = drawHrReportsPdf(kit, sections, { range: formatRange(RANGE.start, RANGE.end), storeLabel: 'Todas as lojas', recordCount: recordCount(sections), logo });
  return new Uint8Array(doc.output('arraybuffer'));
}

export async function hrXlsx(employees: Employee[], occurrences: Occurrence[], types: HrReportType[], logo: string | null): Promise<Uint8Array> {
  const workbook = await createWorkbook();
  fillHrReportsWorkbook(workbook, hrSections(employees, occurrences, types), { range: formatRange(RANGE.start, RANGE.end), storeLabel: 'Todas as lojas', logo });
  return new Uint8Array(await workbook.xlsx.writeBuffer());
}

export async function transitPdf(rows: PlannedRecharge[], logo: string | null): Promise<Uint8Array> {
  const kit = await loadPdfKit();
  return new Uint8Array(drawRechargesPdf(kit, { rows, filters: NO_FILTERS, logo, now: new Date() }).output('arraybuffer'));
}

export async function transitXlsx(rows: PlannedRecharge[], logo: string | null): Promise<Uint8Array> {
  const workbook = await createWorkbook();
  fillRechargesWorkbook(workbook, { rows, logo, now: new Date() });
  return new Uint8Array(await workbook.xlsx.writeBuffer());
}
