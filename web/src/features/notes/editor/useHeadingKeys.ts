// Ctrl (Cmd on a Mac) + Alt + 0, 1, 2 or 3: the block at the cursor becomes a paragraph or a
// heading of that level.
import type { KeyboardEvent } from "react";
import type { BlockNoteEditor } from "@blocknote/core";

const LEVELS: Record<string, 0 | 1 | 2 | 3> = { Digit0: 0, Digit1: 1, Digit2: 2, Digit3: 3 };

export function useHeadingKeys(editor: BlockNoteEditor) {
  return (event: KeyboardEvent) => {
    const level = LEVELS[event.code];
    if (level === undefined || !(event.ctrlKey || event.metaKey) || !event.altKey) return;
    if (!editor.isEditable) return;
    event.preventDefault();
    try {
      const { block } = editor.getTextCursorPosition();
      editor.updateBlock(
        block,
        level === 0 ? { type: "paragraph" } : { type: "heading", props: { level } },
      );
    } catch {
      // a cursor outside any block changes nothing
    }
  };
}
