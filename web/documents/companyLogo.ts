// The logo at the head of the administrative documents: the employer company
// has its own, every other company of the group prints the group's. Each image
// is requested once per page life; a failed load stays failed until reload.
import type { jsPDF } from 'jspdf';
import { fetchImageDataUrl } from './imageDataUrl';

export const GROUP_LOGO_URL = '/radar-tarvo-solvenda.png';
export const EMPLOYER_LOGO_URL = '/dravik-gestao-logo.png';
/** Width ÷ height of each image (765 × 489 and 178 × 100 px). */
export const EMPLOYER_LOGO_RATIO = 1.56;
export const GROUP_LOGO_RATIO = 1.78;
export const LOGO_WARNING = 'Não foi possível adicionar a logo da empresa ao documento';

let groupLogoPromise: Promise<string> | undefined;
let employerLogoPromise: Promise<string> | undefined;

export function loadGroupLogo(): Promise<string> {
  groupLogoPromise ??= fetchImageDataUrl(GROUP_LOGO_URL);
  return groupLogoPromise;
}

export function loadEmployerLogo(): Promise<string> {
  employerLogoPromise ??= fetchImageDataUrl(EMPLOYER_LOGO_URL);
  return employerLogoPromise;
}

// "Dravik" as a word of its own: letters (accented ones and combining marks
// included), digits and "_" around it make it part of a longer word.
const EMPLOYER_WORD = /(?<![\p{L}\p{M}\p{N}_])dravik(?![\p{L}\p{M}\p{N}_])/iu;

export function isEmployerCompany(name: string | undefined | null): boolean {
  if (!name) return false;
  return EMPLOYER_WORD.test(name.normalize('NFC'));
}

/**
 * Draws the issuing company's logo with its top-left corner at (x, y) mm.
 * Never fails its caller: without a logo it answers false and the document is
 * laid out without one.
 */
export async function addCompanyLogo(doc: jsPDF, company: string, x: number, y: number, width = 52): Promise<boolean> {
  try {
    const employer = isEmployerCompany(company);
    const image = await (employer ? loadEmployerLogo() : loadGroupLogo());
    doc.addImage(image, 'PNG', x, y, width, width / (employer ? EMPLOYER_LOGO_RATIO : GROUP_LOGO_RATIO));
    return true;
  } catch (error) {
    console.warn(LOGO_WARNING, error);
    return false;
  }
}
