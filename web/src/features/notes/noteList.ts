// What the notes screen lists: the live notes of the chosen folder that match the search, in the
// chosen order, and the short plain-text excerpt each card shows.
import type { Note } from "../../store";

export type NoteSort = "date" | "title";

export interface NoteQuery {
  search: string;
  sort: NoteSort;
  /** Note ids filed in the selected folder; absent when all notes are shown. */
  inFolder?: ReadonlySet<string>;
}

const collator = new Intl.Collator("fr");

export function listNotes(notes: readonly Note[], { search, sort, inFolder }: NoteQuery): Note[] {
  const needle = search.trim() ? search.toLowerCase() : "";
  const kept = notes.filter(
    (note) =>
      !note.deleted_at &&
      (!inFolder || inFolder.has(note.id)) &&
      (!needle ||
        note.title.toLowerCase().includes(needle) ||
        (note.content ?? "").toLowerCase().includes(needle)),
  );
  return sort === "title"
    ? kept.sort((a, b) => collator.compare(a.title, b.title))
    : kept.sort((a, b) => b.updated_at.getTime() - a.updated_at.getTime());
}

const EXCERPT_LIMIT = 150;

/** The card's excerpt: code blocks as "[code]", markdown marks dropped, one line, 150 characters. */
export function excerpt(markdown: string): string {
  const plain = markdown
    .replace(/```[\s\S]*?```/g, "[code]")
    .replace(/#{1,6}\s/g, "")
    .replace(/\*\*(.*?)\*\*/g, "$1")
    .replace(/\*(.*?)\*/g, "$1")
    .replace(/`(.*?)`/g, "$1")
    .replace(/\[(.*?)\]\((.*?)\)/g, "$1")
    .replace(/\n+/g, " ")
    .trim();
  return plain.length > EXCERPT_LIMIT ? `${plain.slice(0, EXCERPT_LIMIT)}...` : plain;
}
