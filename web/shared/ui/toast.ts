export const TOAST_EVENT = 'tarvo:toast';

/** Shows a short confirmation through the frame's toast host. */
export function showToast(text: string): void {
  window.dispatchEvent(new CustomEvent(TOAST_EVENT, { detail: text }));
}
