// The scripts injected at document start into the top frame of the program's own pages, and
// nowhere else:
// - in the page's world, the global bridge object `window.__ORVANTA__` (invoke, callbacks,
//   events) and the console relay;
// - in the bridge's own script world, the relay that alone can reach the native message handlers
//   (they exist in that world only, so no page script and no other frame can post to them).
// The two worlds share the document, not their scripts: calls, answers, callbacks and console
// lines cross as events on the top document, which no frame of another origin can reach. The
// relay puts the origin of its frame in front of every call, for the permission table.
#pragma once

namespace orvanta::bridge {

/// The script world of the relay and the native message handlers.
inline constexpr const char* k_bridge_world = "orvanta";
/// Name of the script message handler (with reply) that carries calls.
inline constexpr const char* k_call_handler = "orvanta";
/// Name of the script message handler (no reply) that carries console records.
inline constexpr const char* k_console_handler = "orvantaConsole";

inline constexpr const char* k_bridge_script = R"JS((() => {
  if (window.__ORVANTA__) return;
  const doc = document;
  const pending = new Map();
  let nextCall = 1;
  const callbacks = new Map();
  let nextCallback = 1;
  // Answers: "<id>\n<1|0><JSON result | error message>".
  doc.addEventListener("orvanta:answer", (e) => {
    if (typeof e.detail !== "string") return;
    const cut = e.detail.indexOf("\n");
    const call = pending.get(Number(e.detail.slice(0, cut)));
    if (!call) return;
    pending.delete(Number(e.detail.slice(0, cut)));
    const text = e.detail.slice(cut + 2);
    if (e.detail[cut + 1] === "1") call.resolve(JSON.parse(text));
    else call.reject(new Error(text));
  });
  // Calls travel as JSON text both ways: far faster than structured objects over the handler.
  const invoke = (command, args = {}) => new Promise((resolve, reject) => {
    const id = nextCall++;
    const detail = id + "\n" + JSON.stringify({ command, args });
    pending.set(id, { resolve, reject });
    doc.dispatchEvent(new CustomEvent("orvanta:call", { detail }));
  });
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
  doc.addEventListener("orvanta:callback", (e) => {
    if (typeof e.detail !== "string") return;
    const [id, payload] = JSON.parse(e.detail);
    runCallback(id, payload);
  });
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
  const doc = document;
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      try {
        const detail = level + " " + args.map((a) => {
          if (typeof a === "string") return a;
          if (a instanceof Error) return a.stack || String(a);
          try { return JSON.stringify(a); } catch { return String(a); }
        }).join(" ");
        doc.dispatchEvent(new CustomEvent("orvanta:console", { detail }));
      } catch {}
      original(...args);
    };
  }
})();)JS";

/// Runs in the bridge's world. `window.__orvantaRelay.deliver(text)` hands a callback
/// ("[id, payload]" as JSON text) to the page.
inline constexpr const char* k_relay_script = R"JS((() => {
  const doc = document;
  const calls = window.webkit.messageHandlers.orvanta;
  const records = window.webkit.messageHandlers.orvantaConsole;
  const answer = (id, ok, text) =>
    doc.dispatchEvent(new CustomEvent("orvanta:answer", { detail: id + "\n" + (ok ? "1" : "0") + text }));
  doc.addEventListener("orvanta:call", (e) => {
    if (typeof e.detail !== "string") return;
    const cut = e.detail.indexOf("\n");
    const id = e.detail.slice(0, cut);
    calls.postMessage(window.location.origin + "\n" + e.detail.slice(cut + 1)).then(
      (text) => answer(id, true, text),
      (error) => answer(id, false, String((error && error.message) || error)));
  });
  doc.addEventListener("orvanta:console", (e) => {
    if (typeof e.detail === "string") records.postMessage(e.detail);
  });
  window.__orvantaRelay = Object.freeze({
    deliver: (text) => doc.dispatchEvent(new CustomEvent("orvanta:callback", { detail: text })),
  });
})();)JS";

}  // namespace orvanta::bridge
