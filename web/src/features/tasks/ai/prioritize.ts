// Re-prioritising the open tasks: the request, the labels of the review dialog and the update of
// the chosen tasks.
import { toast } from "sonner";
import { useTaskStore, type Task, type TaskPriority } from "../../../store";
import type { BadgeTone } from "../../../ui/Badge";
import {
  reportAiFailure,
  requestPrioritization,
  usage,
  type PrioritizationAnswer,
  type PrioritySuggestion,
} from "./aiAnswers";

export const PRIORITY_NAME: Record<TaskPriority, string> = {
  low: "Low",
  medium: "Medium",
  high: "High",
};
export const PRIORITY_NAME_TONE: Record<TaskPriority, BadgeTone> = {
  low: "neutral",
  medium: "yellow",
  high: "red",
};

/** The tasks worth prioritising: neither deleted nor done. */
export const openTasks = (tasks: readonly Task[]) =>
  tasks.filter((t) => !t.deleted_at && t.status !== "done");

/** Asks for priorities of the open tasks; null when there were none or the request failed. */
export async function prioritize(tasks: readonly Task[]): Promise<PrioritizationAnswer | null> {
  const open = openTasks(tasks);
  if (open.length === 0) {
    toast.info("No tasks to prioritize", { description: "Create some tasks first." });
    return null;
  }
  try {
    const answer = await requestPrioritization(open);
    const analyzed = `Analyzed ${open.length} tasks`;
    if (answer.fromCache) {
      toast.success("Prioritization loaded from cache", { description: analyzed });
    } else {
      toast.success("Tasks prioritized successfully", { description: analyzed + usage(answer) });
    }
    return answer;
  } catch (error) {
    reportAiFailure("Failed to prioritize tasks", error);
    return null;
  }
}

export async function applyPriorities(chosen: readonly PrioritySuggestion[]): Promise<void> {
  try {
    const { updateTask } = useTaskStore.getState();
    await Promise.all(chosen.map((s) => updateTask(s.id, { priority: s.suggested_priority })));
    const count = chosen.length;
    toast.success("Priorities updated", {
      description: `Updated ${count} task${count > 1 ? "s" : ""}`,
    });
  } catch {
    toast.error("Failed to apply prioritization");
  }
}
