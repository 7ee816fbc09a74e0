// The time-block form's rules without the screen: its colours, its field checks (French messages
// in field order) and the overlap warning's text.
import { format } from "date-fns";
import type { TimeBlock } from "../../../store";

export const TIME_BLOCK_COLORS = [
  ["#3b82f6", "Bleu"],
  ["#10b981", "Vert"],
  ["#8b5cf6", "Violet"],
  ["#ef4444", "Rouge"],
  ["#f59e0b", "Ambre"],
  ["#ec4899", "Rose"],
  ["#06b6d4", "Cyan"],
  ["#6366f1", "Indigo"],
] as const;

export interface TimeBlockDraft {
  title: string;
  description: string;
  start?: Date;
  end?: Date;
}

export type DraftErrors = Partial<Record<"title" | "description" | "start" | "end", string>>;

export function checkDraft(draft: TimeBlockDraft): DraftErrors {
  const errors: DraftErrors = {};
  const title = draft.title.trim();
  if (!title) errors.title = "Le titre est requis";
  else if (title.length > 200) errors.title = "Le titre est trop long";
  if (draft.description.length > 1000) errors.description = "La description est trop longue";
  if (!draft.start) errors.start = "L'heure de début est requise";
  if (!draft.end) errors.end = "L'heure de fin est requise";
  else if (draft.start && draft.end.getTime() <= draft.start.getTime()) {
    errors.end = "L'heure de fin doit être après l'heure de début";
  }
  return errors;
}

const plural = (n: number) => (n > 1 ? "s" : "");

/** The warning's sentence, its first three lines and the "... et M autres" line when needed. */
export function conflictSummary(conflicts: readonly TimeBlock[]) {
  const n = conflicts.length;
  const rest = n - 3;
  return {
    sentence: ` Ce bloc de temps chevauche ${n} autre${plural(n)} bloc${plural(n)} :`,
    lines: conflicts
      .slice(0, 3)
      .map((b) => `${b.title} (${format(b.start_time, "HH:mm")} - ${format(b.end_time, "HH:mm")})`),
    more: rest > 0 ? `... et ${rest} autre${plural(rest)}` : undefined,
  };
}

/** "yyyy-MM-ddTHH:mm" for a datetime-local field, and back (an unreadable text is no date). */
export const toFieldValue = (date?: Date) => (date ? format(date, "yyyy-MM-dd'T'HH:mm") : "");
export function fromFieldValue(text: string): Date | undefined {
  if (!text) return undefined;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? undefined : date;
}
