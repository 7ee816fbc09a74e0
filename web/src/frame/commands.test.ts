// The command table and the keyboard layer over it: key combinations per platform, the "g"
// sequences (text fields, expiry, unknown second keys) and the palette's match rule.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { commands } from "../app/commands";
import { paletteEntries, sequenceKeys, type CommandContext } from "./commands";
import { createKeyHandler, SEQUENCE_MS } from "./keyboard";

const byName = (name: string) => commands.find((command) => command.name === name)!;

function key(key: string, init: KeyboardEventInit = {}, target?: EventTarget) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  if (target) Object.defineProperty(event, "target", { value: target });
  return event;
}

function fakeContext(): CommandContext & { calls: string[] } {
  const calls: string[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([name, ...args].join(" "));
  return {
    calls,
    navigate: record("navigate"),
    togglePalette: record("togglePalette"),
    toggleHelp: record("toggleHelp"),
    openHelp: record("openHelp"),
    closeDialogs: record("closeDialogs"),
    setTheme: record("setTheme"),
    toggleTheme: record("toggleTheme"),
    openDocumentation: record("openDocumentation"),
  };
}

describe("keyTest", () => {
  const mac = { isMac: true };
  const pc = { isMac: false };
  it.each([
    // command, key, modifiers, environment, expected
    ["toggle-palette", "k", { ctrlKey: true }, pc, true],
    ["toggle-palette", "K", { metaKey: true }, mac, true],
    ["toggle-palette", "k", { metaKey: true }, pc, false],
    ["toggle-palette", "k", { ctrlKey: true }, mac, false],
    ["toggle-palette", "k", {}, pc, false],
    ["toggle-palette", "K", { ctrlKey: true, shiftKey: true }, pc, false],
    ["toggle-shortcuts", "?", { ctrlKey: true, shiftKey: true }, pc, true],
    ["toggle-shortcuts", "/", { ctrlKey: true, shiftKey: true, code: "Slash" }, pc, true],
    ["toggle-shortcuts", "?", { ctrlKey: true }, pc, false],
    ["toggle-theme", "L", { metaKey: true, shiftKey: true }, mac, true],
    ["toggle-theme", "l", { ctrlKey: true }, pc, false],
    ["close-dialogs", "Escape", {}, pc, true],
  ] as const)("%s: %s with %j (%j) gives %s", (name, pressed, init, env, expected) => {
    expect(byName(name).keyTest!(key(pressed, init), env)).toBe(expected);
  });
});

describe("keyboard layer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function layer() {
    const context = fakeContext();
    const hints: boolean[] = [];
    const { handler } = createKeyHandler({
      context,
      env: { isMac: false },
      onSequence: (p) => hints.push(p),
    });
    return { context, hints, handler };
  }

  it("opens a screen with g then its key, swallowing the second key", () => {
    const { context, hints, handler } = layer();
    handler(key("g"));
    const second = key("t");
    handler(second);
    expect(second.defaultPrevented).toBe(true);
    expect(context.calls).toEqual(["navigate /tasks"]);
    expect(hints).toEqual([true, false]);
  });

  it("does nothing for g then an unknown key, but still swallows it", () => {
    const { context, handler } = layer();
    handler(key("g"));
    const second = key("x");
    handler(second);
    expect(second.defaultPrevented).toBe(true);
    expect(context.calls).toEqual([]);
  });

  it("forgets the sequence after a second", () => {
    const { context, hints, handler } = layer();
    handler(key("g"));
    vi.advanceTimersByTime(SEQUENCE_MS + 1);
    const late = key("t");
    handler(late);
    expect(late.defaultPrevented).toBe(false);
    expect(context.calls).toEqual([]);
    expect(hints).toEqual([true, false]);
  });

  it("leaves g to text fields", () => {
    const { context, hints, handler } = layer();
    const input = document.createElement("input");
    handler(key("g", {}, input));
    handler(key("t", {}, input));
    expect(context.calls).toEqual([]);
    expect(hints).toEqual([]);
  });

  it("answers modifier combinations in text fields too", () => {
    const { context, handler } = layer();
    const input = document.createElement("textarea");
    const event = key("k", { ctrlKey: true }, input);
    handler(event);
    expect(event.defaultPrevented).toBe(true);
    expect(context.calls).toEqual(["togglePalette"]);
  });

  it("sends G S to the profile screen, where the settings are", () => {
    const { context, handler } = layer();
    handler(key("g"));
    handler(key("s"));
    expect(context.calls).toEqual(["navigate /profile"]);
  });
});

describe("palette entries", () => {
  const labels = (query: string) => paletteEntries(commands, query).map((command) => command.label);

  it("matches labels ignoring case and keywords by the lower-cased text", () => {
    expect(labels("focus")).toEqual(["Go to Pomodoro", "Start Pomodoro Timer"]);
    expect(labels("FOCUS")).toEqual(["Go to Pomodoro", "Start Pomodoro Timer"]);
    expect(labels("dark")).toEqual(["Switch to Dark Theme"]);
    expect(labels("zzz")).toEqual([]);
  });

  it("lists every palette entry for an empty text, each with an action or a reason", () => {
    const all = paletteEntries(commands, "");
    expect(all).toHaveLength(20);
    for (const entry of all) expect(entry.perform || entry.unavailable, entry.name).toBeTruthy();
  });

  it("names the sequence keys in the hint's order", () => {
    expect(sequenceKeys(commands)).toBe("D/T/N/C/K/A/P/M/S");
  });
});
