// Suggesting prompts for a task, and saving the chosen ones on it without duplicates.
import { toast } from "sonner";
import { useTaskStore, type Task } from "../../../store";
import { reportAiFailure, requestPrompts, usage, type PromptSuggestion } from "./aiAnswers";

/** Asks for prompts; resolves with them, or with null after a failure toast. */
export async function suggestPrompts(task: Task): Promise<PromptSuggestion[] | null> {
  try {
    const answer = await requestPrompts(task);
    const prompts = answer.prompts ?? [];
    if (answer.fromCache) {
      toast.success("Prompts generated from cache", {
        description: `Generated ${prompts.length} prompts (cached response)`,
      });
    } else {
      toast.success("Prompts generated successfully", {
        description: `Generated ${prompts.length} prompts` + usage(answer),
      });
    }
    return prompts;
  } catch (error) {
    reportAiFailure("Failed to suggest prompts", error);
    return null;
  }
}

/** The task's prompts followed by the new ones, each text once (first occurrence kept). */
export function mergedPrompts(current: readonly string[], added: readonly string[]): string[] {
  return [...new Set([...current, ...added])];
}

export async function savePrompts(taskId: string, prompts: PromptSuggestion[]): Promise<void> {
  try {
    const { tasks, updateTask } = useTaskStore.getState();
    const current = tasks.find((t) => t.id === taskId)?.ai_prompts ?? [];
    const texts = prompts.map((p) => p.prompt);
    await updateTask(taskId, { ai_prompts: mergedPrompts(current, texts) });
    toast.success("Prompts saved to task");
  } catch {
    toast.error("Failed to save prompts");
  }
}
