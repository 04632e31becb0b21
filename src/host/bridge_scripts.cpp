#include "host/bridge_scripts.h"

#include <string>

#include "host/api_client.h"
#include "host/api_response.h"
#include "common/endpoints.h"

namespace tarvo {
namespace {

void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// Page world: defines __TARVO_DESKTOP__ and __TARVO_IPC__. Calls and answers
// cross between the worlds as DOM events whose detail is always a string,
// the one kind of value both worlds read alike.
std::string_view page_relay_script() {
    static const std::string script = [] {
        std::string text = R"JS((() => {
  if (window.__TARVO_IPC__) return;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  // A request body the host would refuse is refused here, before the page
  // copies it across the bridge (UTF-8 bytes, as the host counts them).
  const MAX_API_BODY = __MAX_API_BODY__;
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
  const base64Of = (bytes) => {
    if (typeof nativeBase64 === 'function') return nativeBase64.call(bytes);
    const chunks = [];
    for (let at = 0; at < bytes.length; at += 0x8000) chunks.push(toBinary.apply(null, bytes.subarray(at, at + 0x8000)));
    return encodeBase64(chunks.join(''));
  };
  // Arguments are one flat object: only its own values need looking at (a
  // replacer function would put JSON.stringify on its slow path).
  const compactBytes = (args) => {
    let copy = null;
    for (const key of Object.keys(args)) {
      if (!(args[key] instanceof Uint8Array)) continue;
      copy = copy || Object.assign({}, args);
      copy[key] = { $bytes: base64Of(args[key]) };
    }
    return copy || args;
  };
  const call = (command, args) => new Promise((resolve, reject) => {
    if (command === 'api_request' && args && typeof args.body === 'string' && utf8Over(args.body, MAX_API_BODY)) {
      reject(__BODY_TOO_LARGE__);
      return;
    }
    let text;
    try { text = JSON.stringify(args === undefined || args === null ? {} : compactBytes(args)); }
    catch (_) { reject('Os argumentos do comando não puderam ser enviados.'); return; }
    if (typeof text !== 'string') text = '{}';
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('__tarvo_ipc_call', { detail: id + '\n' + String(command) + '\n' + text }));
  });
  // A reply is "<id>\n<1 or 0>\n<JSON value or error text>": the answer is
  // parsed once, never wrapped in a second JSON text.
  document.addEventListener('__tarvo_ipc_reply', (event) => {
    const detail = event.detail;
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
    catch (_) { waiting.reject('O aplicativo respondeu em um formato inválido.'); return; }
    waiting.resolve(value);
  });
  document.addEventListener('__tarvo_ipc_event', (event) => {
    if (typeof event.detail !== 'string') return;
    let message;
    try { message = JSON.parse(event.detail); } catch (_) { return; }
    for (const listener of listeners.values()) {
      if (listener.event !== message.event) continue;
      try { listener.handler(message.payload); } catch (error) { setTimeout(() => { throw error; }); }
    }
  });
  const listen = (event, handler) => call('event|listen', { event: String(event) }).then(() => {
    const id = nextListener++;
    listeners.set(id, { event: String(event), handler });
    return () => {
      if (listeners.delete(id)) call('event|unlisten', { event: String(event) }).catch(() => {});
    };
  });
  const ipc = Object.freeze({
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
})();)JS";
        replace_all(text, "__MAX_API_BODY__", std::to_string(kMaxApiBody));
        replace_all(text, "__BODY_TOO_LARGE__", json_string(kBodyTooLarge));
        return text;
    }();
    return script;
}

// Isolated world: the only place where the host's handler is visible.
std::string_view isolated_channel_script() {
    static const std::string script = [] {
        std::string text = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tarvo;
  if (!channel) return;
  const reply = (answer) => document.dispatchEvent(new CustomEvent('__tarvo_ipc_reply',
    { detail: answer.id + '\n' + (answer.ok ? '1' : '0') + '\n' + (answer.ok ? answer.value : answer.error) }));
  // A long answer comes as {part, next}: the next part is asked for until
  // `next` is empty.
  const collect = async (value) => {
    if (typeof value === 'string') return value;
    const parts = [];
    while (value && typeof value === 'object' && typeof value.part === 'string') {
      parts.push(value.part);
      if (!value.next) return parts.join('');
      value = await channel.postMessage('__REPLY_NEXT__\n' + String(value.next));
    }
    return null;
  };
  // A long call goes in parts the same way, cut between characters; the
  // reply to its last part is the command's answer.
  const PART = __MESSAGE_PART__;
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
      const sent = await channel.postMessage('__CALL_PART__\n' + token + '\n' + (last ? '1' : '0') + '\n' +
        message.slice(at, end));
      if (last) return sent;
      at = end;
    }
  };
  document.addEventListener('__tarvo_ipc_call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    if (cut < 0) return;
    const id = Number(detail.slice(0, cut));
    let sent;
    try { sent = post(detail.slice(cut + 1)); }
    catch (_) { reply({ id, ok: false, error: 'O canal de comandos não está disponível.' }); return; }
    const failed = (error) => reply({ id, ok: false,
      error: error && typeof error.message === 'string' ? error.message : String(error) });
    Promise.resolve(sent).then(collect).then(
      (value) => reply(typeof value === 'string'
        ? { id, ok: true, value }
        : { id, ok: false, error: 'O comando terminou sem resposta.' }),
      failed);
  });
})();)JS";
        replace_all(text, "__REPLY_NEXT__", std::string(kReplyNext));
        replace_all(text, "__CALL_PART__", std::string(kCallPart));
        replace_all(text, "__MESSAGE_PART__", std::to_string(kMessagePart));
        return text;
    }();
    return script;
}

}  // namespace tarvo
