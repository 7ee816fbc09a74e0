// The six AI writing commands of the note editor, the request to /api/ai/note-command, how its
// failures read to the user, and the review shape of the tasks it extracts.
import { ApiError, apiRequest, type TaskPriority } from "../../../store";

export type NoteCommandId =
  "summarize" | "expand" | "rephrase" | "fix-grammar" | "translate" | "extract-tasks";

export const NOTE_COMMANDS: readonly { id: NoteCommandId; label: string; description: string }[] = [
  { id: "summarize", label: "Résumer", description: "Créer un résumé concis" },
  { id: "expand", label: "Développer", description: "Ajouter plus de détails" },
  { id: "rephrase", label: "Reformuler", description: "Réécrire différemment" },
  { id: "fix-grammar", label: "Corriger", description: "Corriger la grammaire et l'orthographe" },
  { id: "translate", label: "Traduire", description: "Traduire en anglais" },
  {
    id: "extract-tasks",
    label: "Extraire les tâches",
    description: "Identifier les actions à faire",
  },
];

export interface ExtractedTask {
  title: string;
  description?: string;
  priority?: TaskPriority;
}

export interface NoteCommandAnswer {
  result: string | { tasks?: ExtractedTask[] };
  fromCache?: boolean;
  tokensUsed?: number;
  /** "local" when the service's built-in engine computed the answer. */
  provider?: string;
}

export interface NoteCommandRequest {
  command: NoteCommandId;
  text: string;
  context: string;
  noteTitle: string;
}

export function runNoteCommand(request: NoteCommandRequest, signal?: AbortSignal) {
  return apiRequest<NoteCommandAnswer>("/api/ai/note-command", { body: request, signal });
}

/** The toast a failed command shows: a title and its description. */
export function commandFailure(error: unknown): { title: string; description: string } {
  if (error instanceof ApiError) {
    if (error.status === 429) {
      return {
        title: "Limite de requêtes atteinte",
        description:
          "Vous avez dépassé la limite de requêtes API. Veuillez patienter quelques instants.",
      };
    }
    if (error.status === 401) {
      return {
        title: "Clé API invalide",
        description: "Veuillez vérifier votre clé OpenAI dans les paramètres du profil.",
      };
    }
    return {
      title: "Erreur de commande IA",
      description: error.error || "Impossible d'exécuter la commande.",
    };
  }
  if (!navigator.onLine) {
    return {
      title: "Erreur",
      description: "Hors ligne : les commandes IA demandent une connexion au service.",
    };
  }
  return {
    title: "Erreur",
    description:
      (error instanceof Error && error.message) || "Impossible d'exécuter la commande IA",
  };
}

/** The answer's tasks for "extract-tasks" (none when the result holds no list). */
export function extractedTasks(answer: NoteCommandAnswer): ExtractedTask[] {
  const tasks = typeof answer.result === "object" ? answer.result?.tasks : undefined;
  return Array.isArray(tasks) ? tasks : [];
}

export interface GeneratedTask {
  title: string;
  description: string;
  priority: TaskPriority;
  estimated_hours: number;
  tags: string[];
}

const BASE_HOURS: Record<string, number> = { high: 6, medium: 4 };

export function extractedTaskToGeneratedTask(
  task: ExtractedTask,
  noteTitle?: string,
): GeneratedTask {
  const description = task.description ?? "";
  const length = task.title.length + description.length;
  const factor = length > 200 ? 1.5 : length > 100 ? 1.2 : 1;
  return {
    title: task.title,
    description,
    priority: task.priority ?? "medium",
    estimated_hours: Math.round((BASE_HOURS[task.priority ?? ""] ?? 2) * factor),
    tags: noteTitle ? [`extrait:${noteTitle}`] : [],
  };
}
