/*
 * Supplies two JavaScript sources: a page-world script that exposes __TARVO_IPC__ and an
 * isolated-world script that alone reaches the webkit handler "tarvo". The page sends
 * '__tarvo_ipc_call' with detail "id\ncommand\njson-args". The isolated script posts
 * "command\njson-args" through the handler and answers with '__tarvo_ipc_reply' carrying {id, ok,
 * value or error}. The page then settles the promise pending under that id, parsing value as JSON.
 * Host events arrive as '__tarvo_ipc_event' {event, payload} and reach listeners added after
 * 'event|listen' resolves.
 */
#include "webview/bridge_scripts.h"

namespace tarvo {

// Page world: defines __TARVO_DESKTOP__ and __TARVO_IPC__. Calls and answers
// cross between the worlds as DOM events whose detail is always a string,
// the one kind of value both worlds read alike.
std::string_view page_relay_script() {
    // The existing __TARVO_IPC__ check makes a second injection do nothing. Undefined or null args
    // are sent as {}, and args that stringify to a non-string also become '{}'. A reply's value is
    // JSON text parsed a second time. A throwing listener is rethrown from a timer so the other
    // listeners still run. Unlisten sends 'event|unlisten' only the first time it is called, and
    // its errors are swallowed. defineProperty with only value set leaves both globals
    // non-writable.
    return R"JS((() => {
  if (window.__TARVO_IPC__) return;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  const call = (command, args) => new Promise((resolve, reject) => {
    let text;
    try { text = JSON.stringify(args === undefined || args === null ? {} : args); }
    catch (_) { reject('Os argumentos do comando não puderam ser enviados.'); return; }
    if (typeof text !== 'string') text = '{}';
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    document.dispatchEvent(new CustomEvent('__tarvo_ipc_call', { detail: id + '\n' + String(command) + '\n' + text }));
  });
  document.addEventListener('__tarvo_ipc_reply', (event) => {
    if (typeof event.detail !== 'string') return;
    let answer;
    try { answer = JSON.parse(event.detail); } catch (_) { return; }
    const waiting = pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (!answer.ok) { waiting.reject(String(answer.error)); return; }
    let value;
    try { value = JSON.parse(answer.value); }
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
}

// Isolated world: the only place where the host's handler is visible.
std::string_view isolated_channel_script() {
    // Without the handler no listener is added, so page calls get no reply. The id is read with
    // Number. Promise.resolve accepts both a promise and a plain return from postMessage. A
    // resolved non-string becomes an error, and a rejection uses error.message when that is a
    // string.
    return R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tarvo;
  if (!channel) return;
  const reply = (answer) =>
    document.dispatchEvent(new CustomEvent('__tarvo_ipc_reply', { detail: JSON.stringify(answer) }));
  document.addEventListener('__tarvo_ipc_call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const cut = detail.indexOf('\n');
    if (cut < 0) return;
    const id = Number(detail.slice(0, cut));
    let sent;
    try { sent = channel.postMessage(detail.slice(cut + 1)); }
    catch (_) { reply({ id, ok: false, error: 'O canal de comandos não está disponível.' }); return; }
    Promise.resolve(sent).then(
      (value) => reply(typeof value === 'string'
        ? { id, ok: true, value }
        : { id, ok: false, error: 'O comando terminou sem resposta.' }),
      (error) => reply({ id, ok: false,
        error: error && typeof error.message === 'string' ? error.message : String(error) }));
  });
})();)JS";
}

}  // namespace tarvo
