// "Relatório em PDF" and "Planilha Excel" of the transit reports.
import type { PlannedRecharge } from '../../shared/domain/records';
import { fileNames } from '../../documents/fileNames';
import { exportReportPdf, exportReportWorkbook } from '../../documents/reportExport';
import type { TransitReportFilters } from './filters';
import { drawRechargesPdf } from './rechargesPdf';
import { fillRechargesWorkbook } from './rechargesWorkbook';

export function generateRechargesPdf(rows: PlannedRecharge[], filters: TransitReportFilters): Promise<void> {
  return exportReportPdf((kit, logo) => drawRechargesPdf(kit, { rows, filters, logo, now: new Date() }), fileNames.rechargesPdf());
}

export function generateRechargesXlsx(rows: PlannedRecharge[]): Promise<boolean> {
  return exportReportWorkbook((workbook, logo) => fillRechargesWorkbook(workbook, { rows, logo, now: new Date() }), fileNames.rechargesXlsx());
}
