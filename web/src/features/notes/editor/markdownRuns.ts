// The note's markdown, rendered again only where the document changed. Consecutive list items
// form one run (their numbering and markers depend on their neighbours); every other top-level
// block stands alone. The editor hands out the same block object for a block that did not change,
// so a run whose blocks are all the same objects keeps its rendering: a save of a long note then
// converts the block being typed in, not the whole note.
import type { BlockNoteEditor } from "@blocknote/core";

type Block = BlockNoteEditor["document"][number];

const LIST_TYPES = new Set([
  "bulletListItem",
  "numberedListItem",
  "checkListItem",
  "toggleListItem",
]);

/** The document cut into runs: each list as one run, each other block on its own. */
export function blockRuns(document: readonly Block[]): Block[][] {
  const runs: Block[][] = [];
  for (const block of document) {
    const last = runs.at(-1);
    if (last && LIST_TYPES.has(block.type) && LIST_TYPES.has(last[0].type)) last.push(block);
    else runs.push([block]);
  }
  return runs;
}

const same = (a: readonly Block[], b: readonly Block[]) =>
  a.length === b.length && a.every((block, i) => block === b[i]);

const nextTask = () => new Promise((resolve) => setTimeout(resolve));

export interface MarkdownRenderer {
  /** The document's markdown, equal to the editor's rendering of the whole document. */
  markdown(document: readonly Block[]): string;
  /** Renders the runs not yet kept, one per task, so that even the first save is quick. */
  prime(document: readonly Block[], wanted: () => boolean): Promise<void>;
}

/** A renderer of whole documents that keeps the markdown of every run it has seen. */
export function createMarkdownRenderer(render: (blocks: Block[]) => string): MarkdownRenderer {
  const cache = new WeakMap<Block, { run: Block[]; markdown: string }>();
  const kept = (run: Block[]) => {
    const hit = cache.get(run[0]);
    return hit && same(hit.run, run) ? hit.markdown : undefined;
  };
  const renderRun = (run: Block[]) => {
    let markdown = kept(run);
    if (markdown === undefined) {
      markdown = render(run);
      cache.set(run[0], { run, markdown });
    }
    return markdown;
  };
  return {
    markdown: (document) => blockRuns(document).map(renderRun).filter(Boolean).join("\n"),
    async prime(document, wanted) {
      for (const run of blockRuns(document)) {
        if (!wanted()) return;
        if (kept(run) !== undefined) continue;
        renderRun(run);
        await nextTask();
      }
    },
  };
}
