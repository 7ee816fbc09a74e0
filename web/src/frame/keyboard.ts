// The main frame's keyboard layer: one window key listener that runs the command table's key
// combinations anywhere, and the two-key "g" sequences outside text fields. The sequence lives for
// SEQUENCE_MS; the key that ends it is swallowed whether or not it names a screen.
import { useEffect, useState } from "react";
import { commands } from "../app/commands";
import { isMacPlatform, type Command, type CommandContext, type KeyEnvironment } from "./commands";

export const SEQUENCE_MS = 1_000;

export function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || target.isContentEditable;
}

export interface KeyboardLayerOptions {
  context: CommandContext;
  env?: KeyEnvironment;
  table?: readonly Command[];
  /** Told when a "g" sequence starts (true) and ends (false), for the on-screen hint. */
  onSequence?: (pending: boolean) => void;
}

/** The listener of the layer, separate from the window so it can be driven directly. */
export function createKeyHandler({
  context,
  env = { isMac: isMacPlatform() },
  table = commands,
  onSequence,
}: KeyboardLayerOptions) {
  const combos = table.filter((command) => command.keyTest && command.perform);
  const sequences = new Map(table.filter((c) => c.sequence).map((c) => [c.sequence!, c]));
  let expiry: ReturnType<typeof setTimeout> | undefined;

  const endSequence = () => {
    if (expiry === undefined) return;
    clearTimeout(expiry);
    expiry = undefined;
    onSequence?.(false);
  };

  const handler = (event: KeyboardEvent) => {
    const combo = combos.find((command) => command.keyTest!(event, env));
    if (combo) {
      if (combo.name !== "close-dialogs") event.preventDefault();
      endSequence();
      combo.perform!(context);
      return;
    }
    if (isTextField(event.target)) return;
    if (expiry !== undefined) {
      if (["Shift", "Control", "Alt", "Meta"].includes(event.key)) return;
      event.preventDefault();
      endSequence();
      const target = sequences.get(event.key.toLowerCase());
      if (target && !target.unavailable) target.perform?.(context);
      return;
    }
    const bare = !event.ctrlKey && !event.metaKey && !event.altKey;
    if (bare && event.key.toLowerCase() === "g" && !event.repeat) {
      expiry = setTimeout(endSequence, SEQUENCE_MS);
      onSequence?.(true);
    }
  };
  return { handler, dispose: endSequence };
}

/** Installs the layer on the window for as long as the calling component is mounted. */
export function useKeyboardLayer(context: CommandContext): boolean {
  const [pending, setPending] = useState(false);
  useEffect(() => {
    const { handler, dispose } = createKeyHandler({ context, onSequence: setPending });
    window.addEventListener("keydown", handler);
    return () => {
      window.removeEventListener("keydown", handler);
      dispose();
    };
  }, [context]);
  return pending;
}
