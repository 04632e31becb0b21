// The PDF library is large: it is loaded when the first document is built, not
// with the first screen. Every document starts here, so every document gets
// the WinAnsi guard.
import type { jsPDF } from 'jspdf';
import type { UserOptions } from 'jspdf-autotable';
import { guardWinAnsi } from './winAnsi';

export type PdfDocument = jsPDF;
export type Orientation = 'landscape' | 'portrait';

export interface PdfKit {
  /** A new A4 document in millimetres. */
  createPdf(orientation: Orientation): PdfDocument;
  /** Draws a table; answers the y (mm) just below it. */
  table(doc: PdfDocument, options: UserOptions): number;
}

let kit: Promise<PdfKit> | undefined;

/**
 * jspdf-autotable asks for the font list at every cell it styles, and jsPDF
 * builds that list anew each time: with thousands of cells that was a third
 * of a long report's time. The list changes only when a font is added.
 */
function withFontListCache(doc: jsPDF): jsPDF {
  const list = doc.getFontList.bind(doc);
  const add = doc.addFont.bind(doc);
  let cached: ReturnType<jsPDF['getFontList']> | undefined;
  doc.getFontList = () => (cached ??= list());
  doc.addFont = ((...args: Parameters<jsPDF['addFont']>) => {
    cached = undefined;
    return add(...args);
  }) as jsPDF['addFont'];
  return doc;
}

export function loadPdfKit(): Promise<PdfKit> {
  kit ??= Promise.all([import('jspdf'), import('jspdf-autotable')]).then(([pdf, autoTableModule]) => {
    const autoTable = autoTableModule.default;
    return {
      createPdf: (orientation) => withFontListCache(guardWinAnsi(new pdf.jsPDF({ orientation, unit: 'mm', format: 'a4' }))),
      table: (doc, options) => {
        autoTable(doc, options);
        return (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY;
      },
    } satisfies PdfKit;
  });
  // A failed load (a chunk that did not arrive) may be tried again with the next document.
  kit.catch(() => (kit = undefined));
  return kit;
}
