// Running one AI writing command on the open note: the text it works on, the request, and what the
// answer does to the document (replace the selection, follow the text, or list tasks for review).
// An answer of the service's local engine says so in its toast.
import { useRef, useState } from "react";
import { toast } from "sonner";
import type { BlockNoteEditor } from "@blocknote/core";
import {
  commandFailure,
  extractedTasks,
  extractedTaskToGeneratedTask,
  runNoteCommand,
  type GeneratedTask,
  type NoteCommandAnswer,
  type NoteCommandId,
} from "./aiCommands";

export const LOCAL_ENGINE_NOTE =
  "Calculé par le moteur IA local du service (aucun fournisseur configuré)";

function doneDescription(answer: NoteCommandAnswer): string {
  const usage = answer.fromCache
    ? "Résultat depuis le cache"
    : `${answer.tokensUsed ?? 0} tokens utilisés`;
  return answer.provider === "local" ? `${usage} — ${LOCAL_ENGINE_NOTE}` : usage;
}

export interface AiCommandInputs {
  editor: BlockNoteEditor;
  title: string;
  /** The stored title of the note the editor was opened on (none for a new note). */
  openedTitle?: string;
}

export function useAiCommand({ editor, title, openedTitle }: AiCommandInputs) {
  const [running, setRunning] = useState(false);
  const [selection, setSelection] = useState("");
  const [tasks, setTasks] = useState<GeneratedTask[]>([]);
  const [localEngine, setLocalEngine] = useState(false);
  const busy = useRef(false);

  const captureSelection = () => setSelection(editor.getSelectedText());

  async function run(command: NoteCommandId) {
    if (busy.current) return;
    const markdown = editor.blocksToMarkdownLossy(editor.document);
    const selected = selection.trim();
    const text = selected || markdown.trim();
    if (!text) {
      toast.info("Aucun texte à traiter");
      return;
    }
    busy.current = true;
    setRunning(true);
    try {
      const answer = await runNoteCommand({ command, text, context: markdown, noteTitle: title });
      if (command === "extract-tasks") {
        const found = extractedTasks(answer);
        if (found.length === 0) toast.info("Aucune tâche identifiée dans le texte");
        setLocalEngine(answer.provider === "local");
        setTasks(found.map((task) => extractedTaskToGeneratedTask(task, openedTitle)));
        return;
      }
      const result = typeof answer.result === "string" ? answer.result : "";
      if (selected) {
        editor.focus();
        editor.insertInlineContent(result);
      } else {
        const last = editor.document[editor.document.length - 1];
        editor.insertBlocks(editor.tryParseMarkdownToBlocks(result), last, "after");
      }
      toast.success("Commande exécutée", { description: doneDescription(answer) });
      setSelection("");
    } catch (error) {
      const { title: heading, description } = commandFailure(error);
      toast.error(heading, { description });
    } finally {
      busy.current = false;
      setRunning(false);
    }
  }

  return {
    running,
    selection,
    captureSelection,
    run,
    tasks,
    localEngine,
    clearTasks: () => setTasks([]),
  };
}
