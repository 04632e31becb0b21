// Printing a PDF served with the application: the browser's own PDF display in
// a new tab, or the system PDF viewer through the host's temporary copy.
import { isDesktop } from '../bridge/runMode';
import { invokeCommand } from '../bridge/desktop';
import { showError } from './showError';
import { blobBytes, fetchPackagedFile } from './packagedFile';

export const POPUP_BLOCKED = 'Permita a abertura de pop-ups para imprimir o documento.';

export async function previewPdf(url: string, name: string): Promise<void> {
  if (!isDesktop()) {
    // No "noopener": it would make window.open answer null even when the tab
    // opened, and a blocked pop-up could no longer be told apart.
    const opened = window.open(url, '_blank');
    if (!opened) window.alert(POPUP_BLOCKED);
    return;
  }
  try {
    const bytes = await blobBytes(await fetchPackagedFile(url));
    await invokeCommand<null>('preview_pdf', { name, bytes });
  } catch (error) {
    showError(error);
  }
}
