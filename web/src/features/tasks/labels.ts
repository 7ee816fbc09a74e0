// French labels, colours and sort weights of task statuses and priorities, shared by the cards,
// the form, the details dialog and the list's sort.
import type { TaskPriority, TaskStatus } from "../../store";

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

export const STATUS_COLOR: Record<TaskStatus, string> = {
  todo: "bg-gray-100 text-gray-800 dark:bg-gray-800 dark:text-gray-200",
  "in-progress": "bg-blue-100 text-blue-800 dark:bg-blue-900 dark:text-blue-200",
  done: "bg-green-100 text-green-800 dark:bg-green-900 dark:text-green-200",
};
export const PRIORITY_COLOR: Record<TaskPriority, string> = {
  low: "bg-gray-100 text-gray-800 dark:bg-gray-800 dark:text-gray-200",
  medium: "bg-yellow-100 text-yellow-800 dark:bg-yellow-900 dark:text-yellow-200",
  high: "bg-red-100 text-red-800 dark:bg-red-900 dark:text-red-200",
};

export const PRIORITY_WEIGHT: Record<TaskPriority, number> = { high: 3, medium: 2, low: 1 };
export const STATUS_WEIGHT: Record<TaskStatus, number> = { todo: 1, "in-progress": 2, done: 3 };

/** Hint on entry points whose feature is not part of this build yet. */
export const NOT_YET = "Bientôt disponible";
