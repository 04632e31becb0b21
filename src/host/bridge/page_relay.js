// Page world: defines __TARVO_DESKTOP__ and __TARVO_IPC__. Calls and answers
// cross between the worlds as DOM events whose detail is a string, the one
// kind of value both worlds read alike; a call's byte arrays are posted from
// here to the application's own address, and the call names them.
(() => {
  if (window.__TARVO_IPC__) return;
  /** @type {Map<number, { resolve: (value: unknown) => void, reject: (reason: unknown) => void }>} */
  const pending = new Map();
  /** @type {Map<number, { event: string, handler: (payload: unknown) => void }>} */
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  // A request body the host would refuse is refused here, before the page
  // copies it across the bridge (UTF-8 bytes, as the host counts them).
  const MAX_API_BODY = HOST_MAX_API_BODY;
  /** @param {string} text @param {number} limit */
  const utf8Over = (text, limit) => {
    if (text.length > limit) return true;
    if (text.length * 3 <= limit) return false;
    let bytes = 0;
    for (let i = 0; i < text.length && bytes <= limit; i++) {
      const c = text.charCodeAt(i);
      if (c < 0x80) bytes += 1;
      else if (c < 0x800) bytes += 2;
      else if (c >= 0xd800 && c <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) { bytes += 4; i++; }
      else bytes += 3;
    }
    return bytes > limit;
  };
  // A Uint8Array argument crosses as {"$bytes": base64}: a third of its size
  // again instead of up to four characters per byte as an array of numbers.
  // The encoders are taken now, before any page script could replace them.
  const nativeBase64 = Uint8Array.prototype.toBase64;
  const toBinary = String.fromCharCode;
  const encodeBase64 = window.btoa.bind(window);
  /** @param {Uint8Array} bytes */
  const base64Of = (bytes) => {
    if (typeof nativeBase64 === 'function') return nativeBase64.call(bytes);
    const chunks = [];
    for (let at = 0; at < bytes.length; at += 0x8000)
      // Spread would go through the typed array's iterator, which a page script can replace.
      // eslint-disable-next-line prefer-spread
      chunks.push(toBinary.apply(null, /** @type {number[]} */ (/** @type {unknown} */ (bytes.subarray(at, at + 0x8000)))));
    return encodeBase64(chunks.join(''));
  };
  // Byte arrays (a document to save) cross as binary beside the text of the
  // other arguments, as long as the call fits in one part: each is posted to
  // the host from here, where it lies (handing it to the other world would
  // copy it once more), in up to PIECES pieces side by side, each of which
  // the host writes in place in one buffer. fetch copies the bytes as it starts, so the page may
  // change them at once; a view of a shared buffer, which fetch does not
  // take, is copied first.
  const Bytes = Uint8Array;
  const PlainBuffer = ArrayBuffer;
  const PART = HOST_MESSAGE_PART;
  const PIECES = 4;
  const MIN_PIECE = 1024 * 1024;
  const send = window.fetch.bind(window);
  const settleAll = Promise.allSettled.bind(Promise);
  const randomFill = crypto.getRandomValues.bind(crypto);
  const newToken = () => Array.from(randomFill(new Bytes(16)), (b) => b.toString(16).padStart(2, '0')).join('');
  /** @param {Uint8Array} bytes @param {string[]} tokens @param {Promise<unknown>[]} posts */
  const postPieces = (bytes, tokens, posts) => {
    const whole = /** @type {Uint8Array<ArrayBuffer>} */ (bytes.buffer instanceof PlainBuffer ? bytes : new Bytes(bytes));
    const count = Math.max(1, Math.min(PIECES, Math.floor(whole.length / MIN_PIECE)));
    const size = Math.ceil(whole.length / count);
    const token = newToken();
    for (let i = 0; i < count; i++) {
      const offset = i * size;
      // A failed post leaves a gap in the array: the call still goes, and
      // the host refuses it and drops the array.
      posts.push(send(HOST_BYTES_PATH + token + '/' + offset + '/' + whole.length, { method: 'POST',
        cache: 'no-store', body: whole.subarray(offset, Math.min(whole.length, offset + size)) }));
    }
    tokens.push(token);
  };
  /**
   * @param {Record<string, unknown>} args
   * @returns {{ rest: Record<string, unknown>, keys: string[], values: Uint8Array[] } | null}
   */
  const splitBytes = (args) => {
    /** @type {{ rest: Record<string, unknown>, keys: string[], values: Uint8Array[] } | null} */
    let split = null;
    for (const key of Object.keys(args)) {
      if (args[key] instanceof Bytes) split = { rest: Object.create(null), keys: [], values: [] };
      if (split) break;
    }
    if (!split) return null;
    for (const key of Object.keys(args)) {
      const value = args[key];
      if (value instanceof Bytes) {
        split.keys.push(key);
        split.values.push(value);
      } else {
        split.rest[key] = value;
      }
    }
    return split;
  };
  // Arguments are one flat object: only its own values need looking at (a
  // replacer function would put JSON.stringify on its slow path).
  /** @param {Record<string, unknown>} args */
  const compactBytes = (args) => {
    /** @type {Record<string, unknown> | null} */
    let copy = null;
    for (const key of Object.keys(args)) {
      const value = args[key];
      if (!(value instanceof Uint8Array)) continue;
      copy = copy || Object.assign({}, args);
      copy[key] = { $bytes: base64Of(value) };
    }
    return copy || args;
  };
  /** @param {string} command @param {any} [args] @returns {Promise<any>} */
  const call = (command, args) => new Promise((resolve, reject) => {
    if (command === 'api_request' && args && typeof args.body === 'string' && utf8Over(args.body, MAX_API_BODY)) {
      reject(HOST_BODY_TOO_LARGE);
      return;
    }
    const given = args === undefined || args === null ? {} : args;
    /** @type {string | undefined} */
    let text;
    /** @type {Promise<unknown>[] | null} */
    let posts = null;
    try {
      const split = typeof given === 'object' ? splitBytes(given) : null;
      if (split) {
        const tail = '\n' + JSON.stringify(split.keys) + '\n' + String(command) + '\n' + JSON.stringify(split.rest);
        // The call crosses in one message.
        if (HOST_CALL_BYTES.length + split.values.length * 33 + tail.length <= PART) {
          /** @type {string[]} */
          const tokens = [];
          posts = [];
          for (const bytes of split.values) postPieces(bytes, tokens, posts);
          text = HOST_CALL_BYTES + '\n' + tokens.join(',') + tail;
        }
      }
      if (!posts) {
        const json = JSON.stringify(compactBytes(given));
        text = String(command) + '\n' + (typeof json === 'string' ? json : '{}');
      }
    } catch (_) { reject(HOST_ARGUMENTS_NOT_SENT); return; }
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    const message = id + '\n' + text;
    const dispatch = () => document.dispatchEvent(new CustomEvent('__tarvo_ipc_call', { detail: message }));
    if (posts) settleAll(posts).then(dispatch);
    else dispatch();
  });
  // A reply is "<id>\n<1 or 0>\n<JSON value or error text>": the answer is
  // parsed once, never wrapped in a second JSON text.
  document.addEventListener('__tarvo_ipc_reply', (event) => {
    const detail = /** @type {CustomEvent} */ (event).detail;
    if (typeof detail !== 'string') return;
    const first = detail.indexOf('\n');
    const second = detail.indexOf('\n', first + 1);
    if (first < 0 || second < 0) return;
    const id = Number(detail.slice(0, first));
    const waiting = pending.get(id);
    if (!waiting) return;
    pending.delete(id);
    const text = detail.slice(second + 1);
    if (detail.slice(first + 1, second) !== '1') { waiting.reject(text); return; }
    let value;
    try { value = JSON.parse(text); }
    catch (_) { waiting.reject(HOST_INVALID_REPLY); return; }
    waiting.resolve(value);
  });
  document.addEventListener('__tarvo_ipc_event', (event) => {
    const detail = /** @type {CustomEvent} */ (event).detail;
    if (typeof detail !== 'string') return;
    let message;
    try { message = JSON.parse(detail); } catch (_) { return; }
    for (const listener of listeners.values()) {
      if (listener.event !== message.event) continue;
      try { listener.handler(message.payload); } catch (error) { setTimeout(() => { throw error; }); }
    }
  });
  /** @param {unknown} event @param {(payload: unknown) => void} handler */
  const listen = (event, handler) => call('event|listen', { event: String(event) }).then(() => {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler });
    return () => {
      if (listeners.delete(id)) call('event|unlisten', { event: String(event) }).catch(() => {});
    };
  });
  const ipc = Object.freeze({
    /** @param {string} command @param {unknown} [args] */
    invoke: (command, args) => call(command, args),
    listen,
    window: Object.freeze({
      minimize: () => call('window|minimize').then(() => undefined),
      toggleMaximize: () => call('window|toggle_maximize').then(() => undefined),
      close: () => call('window|close').then(() => undefined),
      startDragging: () => call('window|start_dragging').then(() => undefined),
      version: () => call('app|version'),
    }),
  });
  Object.defineProperty(window, '__TARVO_IPC__', { value: ipc, enumerable: false });
  Object.defineProperty(window, '__TARVO_DESKTOP__', { value: true, enumerable: false });
})();
