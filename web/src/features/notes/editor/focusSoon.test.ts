// The opened document's focus never takes the keyboard from a field the user is typing in.
import { afterEach, expect, it, vi } from "vitest";
import { FOCUS_DELAY_MS, focusSoon } from "./focusSoon";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

it.each([
  ["nothing focused", null, true],
  ["a button focused", "button", true],
  ["the title being typed", "input", false],
  ["a text area being typed", "textarea", false],
])("with %s, the document takes the keyboard: %s", (_, focused, expected) => {
  vi.useFakeTimers();
  if (focused) {
    const element = document.body.appendChild(document.createElement(focused));
    element.focus();
  }
  const editor = { focus: vi.fn() };
  focusSoon(editor);
  vi.advanceTimersByTime(FOCUS_DELAY_MS);
  expect(editor.focus).toHaveBeenCalledTimes(expected ? 1 : 0);
});
