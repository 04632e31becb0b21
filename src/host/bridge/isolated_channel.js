// Isolated world: the only place where the host's handler is visible.
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tarvo;
  if (!channel) return;
  /** @param {{ id: number, ok: boolean, value?: string, error?: string }} answer */
  const reply = (answer) => document.dispatchEvent(new CustomEvent('__tarvo_ipc_reply',
    { detail: answer.id + '\n' + (answer.ok ? '1' : '0') + '\n' + (answer.ok ? answer.value : answer.error) }));
  // A long answer comes as {part, next}: the next part is asked for until
  // `next` is empty.
  /** @param {any} value @returns {Promise<string | null>} */
  const collect = async (value) => {
    if (typeof value === 'string') return value;
    const parts = [];
    while (value && typeof value === 'object' && typeof value.part === 'string') {
      parts.push(value.part);
      if (!value.next) return parts.join('');
      value = await channel.postMessage(HOST_REPLY_NEXT + '\n' + String(value.next));
    }
    return null;
  };
  // A long call goes in parts the same way, cut between characters; the
  // reply to its last part is the command's answer.
  const PART = HOST_MESSAGE_PART;
  /** @param {string} message */
  const post = async (message) => {
    if (message.length <= PART) return channel.postMessage(message);
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    const token = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
    let at = 0;
    for (;;) {
      let end = Math.min(message.length, at + PART);
      const code = message.charCodeAt(end - 1);
      if (end < message.length && code >= 0xd800 && code <= 0xdbff) end -= 1;
      const last = end === message.length;
      const sent = await channel.postMessage(HOST_CALL_PART + '\n' + token + '\n' + (last ? '1' : '0') + '\n' +
        message.slice(at, end));
      if (last) return sent;
      at = end;
    }
  };
  // A call with byte arrays, {call, keys, bytes}: each array is posted as
  // binary to the application's own address under a fresh token (a script
  // message would carry it as text), then the call names the tokens. The
  // call goes also when an upload failed, so the host drops the others.
  /** @param {Uint8Array} bytes @returns {Promise<string>} */
  const upload = async (bytes) => {
    const token = Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
    try { await fetch(HOST_BYTES_PATH + token, { method: 'POST', body: /** @type {Uint8Array<ArrayBuffer>} */ (bytes), cache: 'no-store' }); }
    catch (_) { /* the host finds no upload and refuses the call */ }
    return token;
  };
  /** @param {{ call: string, keys: string, bytes: Uint8Array[] }} binary @param {string} call */
  const postBinary = async (binary, call) => {
    const tokens = await Promise.all(binary.bytes.map(upload));
    return channel.postMessage(HOST_CALL_BYTES + '\n' + tokens.join(',') + '\n' + binary.keys + '\n' + call);
  };
  /** @param {unknown} detail @returns {{ call: string, keys: string, bytes: Uint8Array[] } | null} */
  const binaryCall = (detail) => {
    if (!detail || typeof detail !== 'object') return null;
    const { call, keys, bytes } = /** @type {{ call?: unknown, keys?: unknown, bytes?: unknown }} */ (detail);
    if (typeof call !== 'string' || typeof keys !== 'string' || !Array.isArray(bytes)) return null;
    if (!bytes.every((value) => value instanceof Uint8Array)) return null;
    return { call, keys, bytes };
  };
  document.addEventListener('__tarvo_ipc_call', (event) => {
    const detail = /** @type {CustomEvent} */ (event).detail;
    const binary = binaryCall(detail);
    const text = binary ? binary.call : detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf('\n');
    if (cut < 0) return;
    const id = Number(text.slice(0, cut));
    let sent;
    try { sent = binary ? postBinary(binary, text.slice(cut + 1)) : post(text.slice(cut + 1)); }
    catch (_) { reply({ id, ok: false, error: HOST_CHANNEL_UNAVAILABLE }); return; }
    /** @param {any} error */
    const failed = (error) => reply({ id, ok: false,
      error: error && typeof error.message === 'string' ? error.message : String(error) });
    Promise.resolve(sent).then(collect).then(
      (value) => reply(typeof value === 'string'
        ? { id, ok: true, value }
        : { id, ok: false, error: HOST_DROPPED_ANSWER }),
      failed);
  });
})();
