// The three task endpoints of the AI service, their answers, and how an answer or a failure is
// told to the user: every failure becomes one error toast; a success line carries the tokens and
// the cost, and says when the service's built-in engine answered (no AI provider configured).
import { toast } from "sonner";
import { apiRequest, ApiError, type Task, type TaskPriority } from "../../../store";

interface AnswerMeta {
  fromCache?: boolean;
  tokensUsed?: number;
  estimatedCost?: number;
  provider?: string;
}

export interface SubtaskAnswer extends AnswerMeta {
  subtasks: { title: string; description?: string }[];
}

export type PromptCategory = "implementation" | "testing" | "documentation" | "optimization";

export interface PromptSuggestion {
  title: string;
  category: PromptCategory;
  prompt: string;
}

export interface PromptAnswer extends AnswerMeta {
  prompts: PromptSuggestion[];
}

export interface PrioritySuggestion {
  id: string;
  suggested_priority: TaskPriority;
  order: number;
  explanation: string;
}

export interface PrioritizationAnswer extends AnswerMeta {
  prioritized_tasks: PrioritySuggestion[];
  overall_strategy: string;
}

const about = (task: Pick<Task, "title" | "description">) => ({
  taskTitle: task.title,
  taskDescription: task.description ?? "",
});

export const requestSubtasks = (task: Task) =>
  apiRequest<SubtaskAnswer>("/api/ai/generate-subtasks", { method: "POST", body: about(task) });

export const requestPrompts = (task: Task) =>
  apiRequest<PromptAnswer>("/api/ai/suggest-prompts", { method: "POST", body: about(task) });

export const requestPrioritization = (tasks: Task[]) =>
  apiRequest<PrioritizationAnswer>("/api/ai/prioritize-tasks", {
    method: "POST",
    body: {
      tasks: tasks.map(({ id, title, description, status, priority }) => ({
        id,
        title,
        description: description ?? "",
        status,
        priority,
      })),
    },
  });

/** " • N tokens • ~€0.000", and a note when the built-in engine answered. */
export function usage(answer: AnswerMeta): string {
  const cost = (answer.estimatedCost ?? 0).toFixed(3);
  const local = answer.provider === "local" ? " • Local engine (no AI provider configured)" : "";
  return ` • ${answer.tokensUsed ?? 0} tokens • ~€${cost}${local}`;
}

/** The answer's own `message`; the client falls back to the status line, which is not one. */
function answerMessage(error: ApiError): string | undefined {
  const generic = ["", "Too Many Requests", `HTTP ${error.status}`, error.error];
  return generic.includes(error.message) ? undefined : error.message;
}

/** The toast of a failed AI action. */
export function reportAiFailure(failureTitle: string, error: unknown): void {
  if (error instanceof ApiError && error.status === 429) {
    toast.error(answerMessage(error) ?? "Rate limit exceeded", {
      description: "You have reached the API request limit. Please try again later.",
    });
    return;
  }
  if (error instanceof ApiError && error.status === 401) {
    toast.error("Not authenticated", { description: "Please log in to use AI features." });
    return;
  }
  // An empty purse is explained by the service's own text (how to go on without credits).
  const description =
    error instanceof ApiError && error.status === 402
      ? error.error || error.message
      : error instanceof Error && error.message
        ? error.message
        : "Please try again.";
  toast.error(failureTitle, { description });
}
