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
  document.addEventListener('__tarvo_ipc_call', (event) => {
    const text = /** @type {CustomEvent} */ (event).detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf('\n');
    if (cut < 0) return;
    const id = Number(text.slice(0, cut));
    let sent;
    try { sent = post(text.slice(cut + 1)); }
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
