// The task form's rules and messages (zod), and the conversion of the form's values into the
// task fields the store takes. A field left empty becomes null so that an edit clears it.
import { z } from "zod";
import { patternToRRule, type RecurrencePattern } from "../../store/entities/recurrence";
import type { Task } from "../../store";

export const taskFormSchema = z
  .object({
    title: z.string().min(1, "Le titre est requis").max(200, "Maximum 200 caractères"),
    description: z.string().max(2000, "Maximum 2000 caractères"),
    status: z.enum(["todo", "in-progress", "done"]),
    priority: z.enum(["low", "medium", "high"]),
    due_date: z.date().optional(),
    time_blocking: z.boolean(),
    start_time: z.date().optional(),
    end_time: z.date().optional(),
    all_day: z.boolean(),
    github_url: z.string(),
    tags: z.array(z.string()),
  })
  .superRefine((values, ctx) => {
    if (!values.time_blocking) return;
    if (!values.start_time) {
      ctx.addIssue({ code: "custom", path: ["start_time"], message: "Heure de début requise" });
    }
    if (!values.end_time) {
      ctx.addIssue({ code: "custom", path: ["end_time"], message: "Heure de fin requise" });
    } else if (values.start_time && values.end_time <= values.start_time) {
      ctx.addIssue({
        code: "custom",
        path: ["end_time"],
        message: "L'heure de fin doit être après l'heure de début",
      });
    }
  });

export type TaskFormValues = z.infer<typeof taskFormSchema>;

export function formDefaults(task?: Task): TaskFormValues {
  return {
    title: task?.title ?? "",
    description: task?.description ?? "",
    status: task?.status ?? "todo",
    priority: task?.priority ?? "medium",
    due_date: task?.due_date ?? undefined,
    time_blocking: Boolean(task?.start_time || task?.end_time),
    start_time: task?.start_time ?? undefined,
    end_time: task?.end_time ?? undefined,
    all_day: task?.all_day ?? false,
    github_url: task?.github_url ?? "",
    tags: task?.tags ?? [],
  };
}

export type TaskFields = Pick<Task, "title" | "status" | "priority"> & Partial<Task>;

/** The task fields of a submitted form; the recurrence starts at the moment of saving. */
export function formToTaskFields(
  values: TaskFormValues,
  recurrence: RecurrencePattern | undefined,
  now = new Date(),
): TaskFields {
  const blocking = values.time_blocking;
  return {
    title: values.title,
    description: values.description || null,
    status: values.status,
    priority: values.priority,
    recurrence_rule: recurrence ? patternToRRule(recurrence, now) : null,
    recurrence_end_date: recurrence?.until ?? null,
    github_url: values.github_url.trim() || null,
    due_date: values.due_date ?? null,
    start_time: blocking ? (values.start_time ?? null) : null,
    end_time: blocking ? (values.end_time ?? null) : null,
    all_day: blocking ? values.all_day : null,
    tags: values.tags,
  };
}
