// The page's side of the host bridge (see docs/desktop-bridge.md). The host
// injects these globals at document start, inside the desktop window only.

export interface DesktopWindowControls {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  version(): Promise<string>;
}

export interface TarvoIpc {
  /**
   * Resolves with the command's JSON answer; rejects with the host's sentence as a plain string.
   * Byte arguments (documents) are best given as a Uint8Array, which crosses compactly.
   */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  window: DesktopWindowControls;
}

declare global {
  var __TARVO_DESKTOP__: boolean | undefined;
  var __TARVO_IPC__: TarvoIpc | undefined;
}

/**
 * Calls a host command. The rejection value is passed on as the host gave it (a
 * plain string), because callers distinguish it from error objects.
 */
export async function invokeCommand<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  const ipc = globalThis.__TARVO_IPC__;
  if (!ipc) throw new Error('Ponte do aplicativo indisponível.');
  return (await ipc.invoke(name, args ?? {})) as T;
}
