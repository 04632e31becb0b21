// The client firm's logo at the top left of a report workbook, kept in its
// own proportions inside the given box (pixels).
import type { Workbook, Worksheet } from 'exceljs';
import { dataUrlBase64 } from './imageDataUrl';
import { fitInBox } from './reportLogo';

/** Set the column widths first: the anchor's offset is measured in the first column's width. */
export function placeWorkbookLogo(
  workbook: Workbook, sheet: Worksheet, logo: string | null, at: { col: number; row: number }, box: { width: number; height: number },
): void {
  if (!logo) return;
  const image = workbook.addImage({ base64: dataUrlBase64(logo), extension: 'png' });
  sheet.addImage(image, { tl: at, ext: fitInBox(logo, box.width, box.height) });
}
