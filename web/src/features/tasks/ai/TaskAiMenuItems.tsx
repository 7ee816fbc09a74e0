// The task card's AI entries ("Suggérer des prompts", "Décomposer (Sous-tâches)") and the prompt
// dialog they open. The state lives in the card, outside the menu, so the dialog outlives the menu.
import { useState } from "react";
import type { Task } from "../../../store";
import { DropdownMenuItem } from "../../../ui/DropdownMenu";
import type { PromptSuggestion } from "./aiAnswers";
import { savePrompts, suggestPrompts } from "./prompts";
import { PromptSuggestionsDialog } from "./PromptSuggestionsDialog";
import { breakIntoSubtasks } from "./subtasks";

export function useTaskAi(task: Task) {
  const [running, setRunning] = useState<"prompts" | "subtasks" | null>(null);
  const [prompts, setPrompts] = useState<PromptSuggestion[] | null>(null);

  const suggest = async () => {
    setRunning("prompts");
    try {
      setPrompts(await suggestPrompts(task));
    } finally {
      setRunning(null);
    }
  };
  const breakDown = async () => {
    setRunning("subtasks");
    try {
      await breakIntoSubtasks(task);
    } finally {
      setRunning(null);
    }
  };

  const items = (
    <>
      <DropdownMenuItem disabled={running === "prompts"} onSelect={() => void suggest()}>
        Suggérer des prompts
      </DropdownMenuItem>
      <DropdownMenuItem
        disabled={task.status === "done" || running === "subtasks"}
        onSelect={() => void breakDown()}
      >
        Décomposer (Sous-tâches)
      </DropdownMenuItem>
    </>
  );
  const dialog = prompts && (
    <PromptSuggestionsDialog
      prompts={prompts}
      onClose={() => setPrompts(null)}
      onSave={() => {
        const chosen = prompts;
        setPrompts(null);
        void savePrompts(task.id, chosen);
      }}
    />
  );
  return { items, dialog };
}
