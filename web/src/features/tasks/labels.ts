// French labels, colours and sort weights of task statuses and priorities, shared by the cards,
// the form, the details dialog and the list's sort.
import type { TaskPriority, TaskStatus } from "../../store";
import type { BadgeTone } from "../../ui/Badge";

export const STATUSES: readonly TaskStatus[] = ["todo", "in-progress", "done"];
export const PRIORITIES: readonly TaskPriority[] = ["low", "medium", "high"];

export const STATUS_LABEL: Record<TaskStatus, string> = {
  todo: "À faire",
  "in-progress": "En cours",
  done: "Terminé",
};
export const PRIORITY_LABEL: Record<TaskPriority, string> = {
  low: "Basse",
  medium: "Moyenne",
  high: "Haute",
};

export const STATUS_TONE: Record<TaskStatus, BadgeTone> = {
  todo: "neutral",
  "in-progress": "blue",
  done: "green",
};
export const PRIORITY_TONE: Record<TaskPriority, BadgeTone> = {
  low: "neutral",
  medium: "yellow",
  high: "red",
};

/** (value, label) pairs for choice lists, in display order. */
export const STATUS_OPTIONS = STATUSES.map((s) => [s, STATUS_LABEL[s]] as const);
export const PRIORITY_OPTIONS = PRIORITIES.map((p) => [p, PRIORITY_LABEL[p]] as const);

export const PRIORITY_WEIGHT: Record<TaskPriority, number> = { high: 3, medium: 2, low: 1 };
export const STATUS_WEIGHT: Record<TaskStatus, number> = { todo: 1, "in-progress": 2, done: 3 };

/** Hint on entry points whose feature is not part of this build yet. */
export const NOT_YET = "Bientôt disponible";
