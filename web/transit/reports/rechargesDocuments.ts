// "Relatório em PDF" and "Planilha Excel": load the libraries and the logo on
// demand, build the document and hand it to the save wrappers.
import type { PlannedRecharge } from '../../app/records';
import { reportBuildFailure } from '../../documents/buildFailure';
import { fileNames } from '../../documents/fileNames';
import { loadPdfKit } from '../../documents/pdfKit';
import { loadReportLogo } from '../../documents/reportLogo';
import { saveBlob, savePdf } from '../../documents/save';
import { createWorkbook, workbookBlob } from '../../documents/xlsxKit';
import type { TransitReportFilters } from './filters';
import { drawRechargesPdf } from './rechargesPdf';
import { fillRechargesWorkbook } from './rechargesWorkbook';

export async function generateRechargesPdf(rows: PlannedRecharge[], filters: TransitReportFilters): Promise<void> {
  try {
    const [kit, logo] = await Promise.all([loadPdfKit(), loadReportLogo()]);
    savePdf(drawRechargesPdf(kit, { rows, filters, logo, now: new Date() }), fileNames.rechargesPdf());
  } catch (error) {
    reportBuildFailure(error);
  }
}

export async function generateRechargesXlsx(rows: PlannedRecharge[]): Promise<boolean> {
  let blob: Blob;
  try {
    const [workbook, logo] = await Promise.all([createWorkbook(), loadReportLogo()]);
    fillRechargesWorkbook(workbook, { rows, logo, now: new Date() });
    blob = await workbookBlob(workbook);
  } catch (error) {
    reportBuildFailure(error);
    return false;
  }
  return saveBlob(blob, fileNames.rechargesXlsx());
}
