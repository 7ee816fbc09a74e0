// The page side of the desktop shell's bridge: `window.__ORVANTA__.invoke(command, args)` sends a
// command to the native side, which answers or refuses it under its permission table.

interface BridgeObject {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

function bridgeObject(): BridgeObject | undefined {
  const candidate = typeof window === "undefined" ? undefined : window.__ORVANTA__;
  return candidate && typeof (candidate as BridgeObject).invoke === "function"
    ? (candidate as BridgeObject)
    : undefined;
}

/** Whether the page runs inside the desktop shell with its bridge. */
export const hasBridge = () => bridgeObject() !== undefined;

/** Calls a native command; the promise rejects with the native side's refusal. */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = bridgeObject();
  if (!bridge) return Promise.reject(new Error(`no desktop bridge for '${command}'`));
  return bridge.invoke(command, args) as Promise<T>;
}
