// A document that cannot be built (a library chunk that did not load, a
// refused image, a layout error) is reported to the user once, never dropped
// silently; the details go to the developer console.
import { showError } from './showError';

export const BUILD_FAILED = 'Não foi possível gerar o documento.';

export function reportBuildFailure(error: unknown): void {
  console.error(error);
  showError(BUILD_FAILED);
}
