// Where a toast may appear: its usual corner at the bottom right, unless the
// control the user just used lies there; then at the top right, under the top bar.
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type ToastPlace = 'bottom' | 'top';

/** The room a toast takes, kept generous: its text may run long. */
export const TOAST_BOX = { width: 480, height: 72, margin: 24, topBar: 80 };

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

export function toastPlace(control: Box | null, viewport: { width: number; height: number }): ToastPlace {
  if (!control) return 'bottom';
  const { width, height, margin } = TOAST_BOX;
  const corner: Box = {
    left: viewport.width - margin - width,
    top: viewport.height - margin - height,
    right: viewport.width - margin,
    bottom: viewport.height - margin,
  };
  return overlaps(control, corner) ? 'top' : 'bottom';
}
