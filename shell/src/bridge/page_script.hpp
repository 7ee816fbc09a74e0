// The scripts injected into every top-level page at document start: the global bridge object
// `window.__ORVANTA__` (invoke, callbacks, events) and the console relay to the native log.
#pragma once

namespace orvanta::bridge {

/// Name of the script message handler (with reply) that carries calls.
inline constexpr const char* k_call_handler = "orvanta";
/// Name of the script message handler (no reply) that carries console records.
inline constexpr const char* k_console_handler = "orvantaConsole";

inline constexpr const char* k_bridge_script = R"JS((() => {
  if (window.__ORVANTA__) return;
  const post = window.webkit.messageHandlers.orvanta;
  const callbacks = new Map();
  let nextCallback = 1;
  // Calls travel as JSON text both ways: far faster than structured objects over the handler.
  const invoke = (command, args = {}) =>
    post.postMessage(JSON.stringify({ command, args })).then((text) => JSON.parse(text));
  const transformCallback = (fn, once = false) => {
    const id = nextCallback++;
    callbacks.set(id, (payload) => {
      if (once) callbacks.delete(id);
      fn(payload);
    });
    return id;
  };
  const unregisterCallback = (id) => callbacks.delete(id);
  const runCallback = (id, payload) => {
    const fn = callbacks.get(id);
    if (fn) fn(payload);
  };
  const listen = async (event, handler, options = {}) => {
    const callback = transformCallback(handler);
    const eventId = await invoke("event.listen", { event, handler: callback, target: options.target });
    return async () => {
      unregisterCallback(callback);
      await invoke("event.unlisten", { event, eventId });
    };
  };
  const once = async (event, handler, options = {}) => {
    const unlisten = await listen(event, (e) => { unlisten(); handler(e); }, options);
    return unlisten;
  };
  const emit = (event, payload) => invoke("event.emit", { event, payload });
  const emitTo = (target, event, payload) => invoke("event.emit_to", { target, event, payload });
  Object.defineProperty(window, "__ORVANTA__", {
    value: Object.freeze({
      invoke, transformCallback, unregisterCallback, runCallback,
      event: Object.freeze({ listen, once, emit, emitTo }),
    }),
    enumerable: false, configurable: false, writable: false,
  });
})();)JS";

inline constexpr const char* k_console_script = R"JS((() => {
  const relay = window.webkit.messageHandlers.orvantaConsole;
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      try {
        relay.postMessage(level + " " + args.map((a) => {
          if (typeof a === "string") return a;
          if (a instanceof Error) return a.stack || String(a);
          try { return JSON.stringify(a); } catch { return String(a); }
        }).join(" "));
      } catch {}
      original(...args);
    };
  }
})();)JS";

}  // namespace orvanta::bridge
