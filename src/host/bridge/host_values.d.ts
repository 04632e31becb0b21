// Values the host writes into the bridge scripts when it loads them
// (host/bridge_scripts.cpp): limits and sentences it owns, so that the page
// and the host never disagree on them.
declare const HOST_MAX_API_BODY: number;
declare const HOST_MESSAGE_PART: number;
declare const HOST_REPLY_NEXT: string;
declare const HOST_CALL_PART: string;
declare const HOST_CALL_BYTES: string;
declare const HOST_BYTES_PATH: string;
declare const HOST_BODY_TOO_LARGE: string;
declare const HOST_ARGUMENTS_NOT_SENT: string;
declare const HOST_INVALID_REPLY: string;
declare const HOST_CHANNEL_UNAVAILABLE: string;
declare const HOST_DROPPED_ANSWER: string;

interface Uint8Array {
  // Newer engines only; the relay falls back to btoa without it.
  toBase64?: (this: Uint8Array) => string;
}

interface Window {
  __TARVO_IPC__?: unknown;
  webkit?: { messageHandlers?: { tarvo?: { postMessage(message: string): Promise<unknown> } } };
}
