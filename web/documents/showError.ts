// The one way a document failure reaches the user: a blocking alert. The host
// rejects with its own Portuguese sentence as a plain text, which is shown as
// it is; error objects show their message.
export function showError(error: unknown): void {
  const text = error instanceof Error ? error.message : String(error);
  window.alert(text);
}
