// The note's markdown rendered a run of blocks at a time equals the editor's rendering of the whole
// document, and only changed runs are rendered again.
import { describe, expect, it, vi } from "vitest";
import { BlockNoteEditor } from "@blocknote/core";
import { createMarkdownRenderer } from "./markdownRuns";

// Documents whose blocks interact in markdown: lists of every kind side by side and nested,
// numbering that continues, text that would read as markdown syntax, empty blocks, code, tables.
const DOCUMENTS = {
  mixed: [
    "# Titre",
    "",
    "Un paragraphe avec **gras**, *italique* et `code`.",
    "",
    "- un",
    "- deux",
    "  - imbriqué",
    "- [ ] à faire",
    "- [x] fait",
    "1. premier",
    "2. second",
    "",
    "1\\. pas une liste",
    "",
    "> une citation",
    "",
    "```ts",
    "const a = 1;",
    "```",
    "",
    "| a | b |",
    "| - | - |",
    "| 1 | 2 |",
    "",
    "---",
    "",
    "fin",
  ].join("\n"),
  numbering: ["3. trois", "4. quatre", "", "texte", "", "1. un", "2. deux"].join("\n"),
  lists: ["- a", "", "- b", "", "* c", "", "1. d", "- e"].join("\n"),
};

function editorWith(markdown: string) {
  const editor = BlockNoteEditor.create();
  editor.replaceBlocks(editor.document, editor.tryParseMarkdownToBlocks(markdown));
  return editor;
}

describe("markdown rendered by runs", () => {
  it.each(Object.entries(DOCUMENTS))("equals the whole document's rendering: %s", (_, md) => {
    const editor = editorWith(md);
    const { markdown } = createMarkdownRenderer((blocks) => editor.blocksToMarkdownLossy(blocks));
    expect(markdown(editor.document)).toBe(editor.blocksToMarkdownLossy(editor.document));
  });

  it("renders again only the run that changed, and stays equal to the whole", () => {
    const editor = editorWith(DOCUMENTS.mixed);
    const convert = vi.fn((blocks: typeof editor.document) => editor.blocksToMarkdownLossy(blocks));
    const render = createMarkdownRenderer(convert);
    render.markdown(editor.document);

    const paragraph = editor.document.find((b) => b.type === "paragraph")!;
    editor.updateBlock(paragraph, { content: "Un paragraphe modifié" });
    const list = editor.document.find((b) => b.type === "numberedListItem")!;
    editor.updateBlock(list, { content: "premier modifié" });
    convert.mockClear();
    const markdown = render.markdown(editor.document);

    expect(markdown).toBe(editor.blocksToMarkdownLossy(editor.document));
    expect(markdown).toContain("Un paragraphe modifié");
    expect(markdown).toContain("premier modifié");
    // The paragraph, and the list run holding the changed item; nothing else.
    expect(convert).toHaveBeenCalledTimes(2);
  });

  it("follows blocks inserted and removed between runs", () => {
    const editor = editorWith(DOCUMENTS.numbering);
    const { markdown } = createMarkdownRenderer((blocks) => editor.blocksToMarkdownLossy(blocks));
    markdown(editor.document);
    const text = editor.document.find((b) => b.type === "paragraph")!;
    editor.removeBlocks([text]); // the two numbered lists now touch
    expect(markdown(editor.document)).toBe(editor.blocksToMarkdownLossy(editor.document));
    editor.insertBlocks([{ type: "paragraph", content: "revenu" }], editor.document[1], "after");
    expect(markdown(editor.document)).toBe(editor.blocksToMarkdownLossy(editor.document));
    // Empty paragraphs, between lists and at the end, as the editor leaves them while typing.
    editor.insertBlocks([{ type: "paragraph" }], editor.document[2], "after");
    editor.insertBlocks([{ type: "paragraph" }], editor.document.at(-1)!, "after");
    expect(markdown(editor.document)).toBe(editor.blocksToMarkdownLossy(editor.document));
  });

  it("primes every run ahead of the first save, and stops when no longer wanted", async () => {
    const editor = editorWith(DOCUMENTS.mixed);
    const convert = vi.fn((blocks: typeof editor.document) => editor.blocksToMarkdownLossy(blocks));
    const render = createMarkdownRenderer(convert);
    await render.prime(editor.document, () => convert.mock.calls.length < 2);
    expect(convert).toHaveBeenCalledTimes(2);
    await render.prime(editor.document, () => true);
    convert.mockClear();
    expect(render.markdown(editor.document)).toBe(editor.blocksToMarkdownLossy(editor.document));
    expect(convert).not.toHaveBeenCalled();
  });
});
