// Helvetica, the standard PDF font, reaches only the WinAnsi letters. A
// document with a name such as "Łukasz Čapek" embeds Liberation Sans, which
// has the same widths as Helvetica, and draws only those texts in it, so the
// layout does not move. The font files come with the application (copied from
// the system's fonts at build time) and are loaded by the first document that
// needs them.

/** Where the build places the font files among the served assets. */
export const PDF_FONT_DIR = '/pdf-fonts';
export const WIDE_FAMILY = 'LiberationSans';
export const WIDE_FILES = { normal: 'LiberationSans-Regular.ttf', bold: 'LiberationSans-Bold.ttf' } as const;

export type WideFontFiles = Record<keyof typeof WIDE_FILES, string>; // base64 of each face

let wide: Promise<WideFontFiles> | undefined;

function base64Of(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

async function fetchFont(name: string): Promise<string> {
  const response = await fetch(`${PDF_FONT_DIR}/${name}`);
  if (!response.ok) throw new Error(`Fonte ${name} não encontrada`);
  return base64Of(new Uint8Array(await response.arrayBuffer()));
}

/** Both faces, loaded once per page life; a failed load may be tried again. */
export function loadWideFont(): Promise<WideFontFiles> {
  wide ??= Promise.all([fetchFont(WIDE_FILES.normal), fetchFont(WIDE_FILES.bold)]).then(([normal, bold]) => ({ normal, bold }));
  wide.catch(() => (wide = undefined));
  return wide;
}
