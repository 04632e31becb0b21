// Reloads the application deliberately. What is unsaved stays in browser
// storage and is merged at the next load, so such a reload does not ask the
// user whether to leave.
let onPurpose = false;

export function reloadPage(): void {
  onPurpose = true;
  window.location.reload();
}

export function isLeavingOnPurpose(): boolean {
  return onPurpose;
}
