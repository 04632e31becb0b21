// What every report shares: the palette, margins and spreadsheet formats, so
// all documents of the application look like one family.
export type Rgb = [number, number, number];

export const SLATE: Rgb = [30, 41, 59];
export const GREEN: Rgb = [14, 78, 62];
export const GRAPHITE: Rgb = [38, 38, 38];
export const DARK_SLATE: Rgb = [15, 23, 42];
export const LIGHT_GREY: Rgb = [229, 231, 235];
export const WHITE: Rgb = [255, 255, 255];

/** Landscape A4 in millimetres. */
export const LANDSCAPE_WIDTH = 297;
export const PAGE_MARGIN = 14;
/** Where a report that breaks its own pages starts again on a new page. */
export const NEW_PAGE_Y = 18;

/** The client firm's logo at the head of the reports and screens. */
export const CLIENT_LOGO_URL = '/brunela-tarvo-logo.png?v=4';

export const XLSX_GREEN = 'FF0E4E3E';
export const XLSX_LIGHT_GREY = 'FFE5E7EB';
export const XLSX_GROUP_TOTAL = 'FFD1D5DB';
export const XLSX_GROUP_FILLS = ['FFE31B23', 'FF92D050', 'FF0E83C7', 'FFF59E0B', 'FF7C3AED'];
export const XLSX_MONEY_FORMAT = '"R$" #,##0.00';
/** The transit workbook has always shown its money without the quotation marks. */
export const XLSX_TRANSIT_MONEY_FORMAT = 'R$ #,##0.00';
export const XLSX_DATE_FORMAT = 'dd/mm/yyyy';
export const WORKBOOK_AUTHOR = 'Brunela Tarvo';

/** The fill of the n-th store group (0-based); the sixth starts the cycle again. */
export function groupFill(index: number): string {
  return XLSX_GROUP_FILLS[index % XLSX_GROUP_FILLS.length];
}
