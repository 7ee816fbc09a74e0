// An opened document takes the keyboard a moment later (once the editor has mounted), unless the
// user is already typing elsewhere: a title started at once would otherwise go on in the document.
const isTextField = (element: Element | null) =>
  element instanceof HTMLInputElement ||
  element instanceof HTMLTextAreaElement ||
  (element instanceof HTMLElement && element.isContentEditable);

export const FOCUS_DELAY_MS = 100;

/** Focuses `editor` after FOCUS_DELAY_MS; returns the timer, to clear on close. */
export function focusSoon(editor: { focus(): void }): ReturnType<typeof setTimeout> {
  return setTimeout(() => {
    if (!isTextField(document.activeElement)) editor.focus();
  }, FOCUS_DELAY_MS);
}
