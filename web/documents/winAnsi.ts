// jsPDF's standard fonts (Helvetica) encode text as WinAnsi. One character
// outside that set makes jsPDF write the whole string in a two-byte encoding
// the font cannot show, and the line comes out as garbage. Every text that goes
// into a PDF passes through `pdfText` first.

// The characters WinAnsi places at 0x80-0x9F; the rest is printable Latin-1.
const CP1252_EXTRA = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';

const SUBSTITUTES: Record<string, string> = {
  Ł: 'L', ł: 'l', Đ: 'D', đ: 'd', Ħ: 'H', ħ: 'h', ı: 'i', Ŀ: 'L', ŀ: 'l', Ŧ: 'T', ŧ: 't',
  Ə: 'E', ə: 'e', ĸ: 'k', ŉ: "'n", Ŋ: 'N', ŋ: 'n',
  '\u2010': '-', '\u2011': '-', '\u2012': '-', '\u2212': '-', '\u2032': "'", '\u2033': '"',
  '\u201b': "'", '\u201f': '"', '\u2044': '/', '\u2024': '.', '\u2027': '·',
};

function isWinAnsi(ch: string): boolean {
  const code = ch.codePointAt(0) as number;
  if (code === 0x0a) return true; // jsPDF breaks lines at "\n"
  if (code >= 0x20 && code <= 0x7e) return true;
  if (code >= 0xa0 && code <= 0xff) return true;
  return CP1252_EXTRA.includes(ch);
}

function substitute(ch: string): string {
  if (SUBSTITUTES[ch]) return SUBSTITUTES[ch];
  const code = ch.codePointAt(0) as number;
  // Any other kind of blank (tab, thin or narrow no-break space) prints as a space.
  if (/\s/u.test(ch) || code < 0x20 || (code >= 0x7f && code < 0xa0)) return ' ';
  // Combining marks that did not compose with their letter are dropped.
  if (/\p{M}/u.test(ch)) return '';
  // A letter with an accent WinAnsi lacks keeps its base letter ("ő" → "o").
  const base = ch.normalize('NFD').replace(/\p{M}/gu, '');
  if (base && base !== ch && [...base].every(isWinAnsi)) return base;
  return '?';
}

/** The text as Helvetica can print it: NFC, anything WinAnsi lacks replaced. */
// Printable ASCII and Latin-1 only: already composed and printable as it is.
// Nearly every text of a report is like this, and long tables measure and
// draw each cell several times.
const PLAIN_LATIN1 = /^[\n\x20-\x7e\xa0-\xff]*$/;

export function pdfText(text: unknown): string {
  const raw = String(text ?? '');
  if (PLAIN_LATIN1.test(raw)) return raw;
  const composed = raw.normalize('NFC');
  let out = '';
  for (const ch of composed) out += isWinAnsi(ch) ? ch : substitute(ch);
  return out;
}

/**
 * The text as a font with every letter prints it: NFC, other blanks and
 * control characters as spaces. Whether it needs that font at all: some
 * letter is outside WinAnsi.
 */
function wideText(text: string): { text: string; wide: boolean } {
  let out = '';
  let wide = false;
  for (const ch of text.normalize('NFC')) {
    if (isWinAnsi(ch)) out += ch;
    else if (/\s/u.test(ch) || (ch.codePointAt(0) as number) < 0xa0) out += ' ';
    else {
      out += ch;
      wide = true;
    }
  }
  return { text: out, wide };
}

/** Whether the text holds a letter Helvetica cannot print. */
export function needsWideFont(text: unknown): boolean {
  const raw = String(text ?? '');
  return !PLAIN_LATIN1.test(raw) && wideText(raw).wide;
}

type TextArg = string | string[];
const clean = (value: TextArg): TextArg => (Array.isArray(value) ? value.map(pdfText) : pdfText(value));
const anyWide = (value: TextArg) => (Array.isArray(value) ? value.some(needsWideFont) : needsWideFont(value));
const widen = (value: TextArg): TextArg => (Array.isArray(value) ? value.map((t) => wideText(String(t ?? '')).text) : wideText(String(value ?? '')).text);

interface TextMethods {
  text: (text: TextArg, ...rest: unknown[]) => unknown;
  splitTextToSize: (text: string, ...rest: unknown[]) => unknown;
  getTextWidth: (text: string) => number;
  getStringUnitWidth: (text: string, ...rest: unknown[]) => number;
  getFont: () => { fontName: string; fontStyle: string };
  setFont: (name: string, style?: string) => unknown;
}

/** A font with every letter, already added to the document under `family` in "normal" and "bold". */
export interface WideFont {
  family: string;
}

/** What the guard saw: a text that needed the wide font the document does not have. */
const missedWide = new WeakSet<object>();

export function missedWideFont(doc: object): boolean {
  return missedWide.has(doc);
}

/**
 * Makes every text a document draws or measures (its own calls and those of
 * jspdf-autotable) pass through `pdfText`, so no builder can forget it. With
 * a wide font, a text that needs it is drawn and broken into lines in that
 * font, in the face of the moment; without one, such a text is marked, so the
 * document can be built again with the font.
 */
export function guardWinAnsi<T extends object>(doc: T, wide?: WideFont): T {
  const d = doc as unknown as TextMethods;
  const text = d.text.bind(d);
  const split = d.splitTextToSize.bind(d);
  const width = d.getTextWidth.bind(d);
  const unitWidth = d.getStringUnitWidth.bind(d);
  const inWide = <R>(run: () => R): R => {
    const { fontName, fontStyle } = d.getFont();
    d.setFont((wide as WideFont).family, /bold/i.test(fontStyle) ? 'bold' : 'normal');
    try {
      return run();
    } finally {
      d.setFont(fontName, fontStyle);
    }
  };
  const needs = (value: TextArg) => {
    if (!anyWide(value)) return false;
    if (!wide) missedWide.add(doc);
    return Boolean(wide);
  };
  d.text = (value, ...rest) => {
    if (needs(value)) inWide(() => text(widen(value), ...rest));
    else text(clean(value), ...rest);
    return doc;
  };
  d.splitTextToSize = (value, ...rest) => (needs(value) ? inWide(() => split(widen(value) as string, ...rest)) : split(pdfText(value), ...rest));
  // The wide font has Helvetica's widths: measuring the look-alike text gives the same figure.
  d.getTextWidth = (value) => width(pdfText(value));
  d.getStringUnitWidth = (value, ...rest) => unitWidth(pdfText(value), ...rest);
  return doc;
}
