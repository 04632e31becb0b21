// The PDF library is large: it is loaded when the first document is built, not
// with the first screen. Every document starts here, so every document gets
// the WinAnsi guard.
import type { jsPDF } from 'jspdf';
import type { UserOptions } from 'jspdf-autotable';
import { guardWinAnsi, missedWideFont } from './winAnsi';
import { loadWideFont, WIDE_FAMILY, WIDE_FILES, type WideFontFiles } from './pdfFonts';

export type PdfDocument = jsPDF;
export type Orientation = 'landscape' | 'portrait';

export interface PdfKit {
  /** A new A4 document in millimetres. */
  createPdf(orientation: Orientation): PdfDocument;
  /** Draws a table; answers the y (mm) just below it. */
  table(doc: PdfDocument, options: UserOptions): number;
}

let kit: Promise<PdfKit> | undefined;
let wideKit: Promise<PdfKit> | undefined;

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

type JsPdfModule = typeof import('jspdf');
type AutoTableModule = typeof import('jspdf-autotable');

function makeKit(pdf: JsPdfModule, autoTableModule: AutoTableModule, fonts?: WideFontFiles): PdfKit {
  const autoTable = autoTableModule.default;
  return {
    createPdf: (orientation) => {
      // Streams deflated: a long report is a tenth of its plain size.
      const doc = new pdf.jsPDF({ orientation, unit: 'mm', format: 'a4', compress: true });
      if (fonts) {
        for (const face of ['normal', 'bold'] as const) {
          doc.addFileToVFS(WIDE_FILES[face], fonts[face]);
          doc.addFont(WIDE_FILES[face], WIDE_FAMILY, face);
        }
      }
      return withFontListCache(guardWinAnsi(doc, fonts ? { family: WIDE_FAMILY } : undefined));
    },
    table: (doc, options) => {
      autoTable(doc, options);
      return (doc as unknown as { lastAutoTable: { finalY: number } }).lastAutoTable.finalY;
    },
  };
}

const libraries = () => Promise.all([import('jspdf'), import('jspdf-autotable')]);

export function loadPdfKit(): Promise<PdfKit> {
  kit ??= libraries().then(([pdf, autoTable]) => makeKit(pdf, autoTable));
  // A failed load (a chunk that did not arrive) may be tried again with the next document.
  kit.catch(() => (kit = undefined));
  return kit;
}

/** The kit whose documents carry the wide font, for texts Helvetica cannot print. */
function loadWideKit(): Promise<PdfKit> {
  wideKit ??= Promise.all([libraries(), loadWideFont()]).then(([[pdf, autoTable], fonts]) => makeKit(pdf, autoTable, fonts));
  wideKit.catch(() => (wideKit = undefined));
  return wideKit;
}

/**
 * Builds a document; when one of its texts needed letters Helvetica lacks, it
 * is built once more with the wide font embedded. Documents of WinAnsi text
 * alone never carry the font. Without the font file the first build stands,
 * with look-alike letters.
 */
export async function buildPdf(draw: (kit: PdfKit) => PdfDocument | Promise<PdfDocument>): Promise<PdfDocument> {
  const doc = await draw(await loadPdfKit());
  if (!missedWideFont(doc)) return doc;
  let wide: PdfKit;
  try {
    wide = await loadWideKit();
  } catch (error) {
    console.warn('Não foi possível carregar a fonte para nomes com outras letras', error);
    return doc;
  }
  return draw(wide);
}
