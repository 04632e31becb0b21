// Every generated document leaves the application here: inside the desktop
// shell through the host's save dialog, in a browser as a download.
import type { jsPDF } from 'jspdf';
import { isDesktop } from '../bridge/runMode';
import { invokeCommand } from '../bridge/desktop';
import { showError } from './showError';
import { blobBytes, fetchPackagedFile } from './packagedFile';

/** How long a download's object URL stays valid after the download started. */
export const OBJECT_URL_LIFETIME_MS = 60_000;

function download(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}

/**
 * Saves a finished document. Resolves true when it was saved (or the download
 * started), false when the user cancelled the save dialog or anything failed;
 * failures are shown to the user here, so callers never see a rejection.
 */
export async function saveBlob(blob: Blob, name: string): Promise<boolean> {
  try {
    if (isDesktop()) {
      const bytes = await blobBytes(blob);
      const answer = await invokeCommand<boolean>('save_document', { name, bytes });
      return answer === true;
    }
    download(blob, name);
    return true;
  } catch (error) {
    showError(error);
    return false;
  }
}

/**
 * Saves a PDF without waiting for the outcome: in the desktop shell the save
 * dialog is still open when this returns.
 */
export function savePdf(document: jsPDF, name: string): void {
  if (!isDesktop()) {
    document.save(name);
    return;
  }
  void saveBlob(document.output('blob'), name);
}

/** Saves a file served with the application under a new name. */
export async function downloadAndSave(url: string, name: string): Promise<boolean> {
  let blob: Blob;
  try {
    blob = await fetchPackagedFile(url);
  } catch (error) {
    showError(error);
    return false;
  }
  return saveBlob(blob, name);
}
