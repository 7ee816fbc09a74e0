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

/** The live notes in the chosen order: done once per change of the notes or of the order. */
export function sortNotes(notes: readonly Note[], sort: NoteSort): Note[] {
  const live = notes.filter((note) => !note.deleted_at);
  return sort === "title"
    ? live.sort((a, b) => collator.compare(a.title, b.title))
    : live.sort((a, b) => b.updated_at.getTime() - a.updated_at.getTime());
}

// A note's title and content in lower case, worked out once per note object (a changed note is a
// new object): a search keystroke then only compares.
const lowered = new WeakMap<Note, [string, string]>();
function lowerText(note: Note): [string, string] {
  let text = lowered.get(note);
  if (!text) {
    text = [note.title.toLowerCase(), (note.content ?? "").toLowerCase()];
    lowered.set(note, text);
  }
  return text;
}

/** The sorted notes of the selected folder whose title or content holds the search text. */
export function filterNotes(
  sorted: readonly Note[],
  { search, inFolder }: Omit<NoteQuery, "sort">,
): Note[] {
  const needle = search.trim() ? search.toLowerCase() : "";
  if (!needle && !inFolder) return sorted as Note[];
  return sorted.filter((note) => {
    if (inFolder && !inFolder.has(note.id)) return false;
    if (!needle) return true;
    const [title, content] = lowerText(note);
    return title.includes(needle) || content.includes(needle);
  });
}

/**
 * `filterNotes` with a memory of its last answer: a search text that extends the previous one (one
 * more letter typed) is looked for only among the previous matches.
 */
export function createNoteFilter() {
  let last: { sorted: readonly Note[]; query: Omit<NoteQuery, "sort">; result: Note[] } | null =
    null;
  return (sorted: readonly Note[], query: Omit<NoteQuery, "sort">): Note[] => {
    const before = last?.query.search.trim() ? last.query.search.toLowerCase() : "";
    const narrower =
      last !== null &&
      last.sorted === sorted &&
      last.query.inFolder === query.inFolder &&
      before !== "" &&
      query.search.toLowerCase().startsWith(before);
    const result = narrower
      ? filterNotes(last!.result, { search: query.search })
      : filterNotes(sorted, query);
    last = { sorted, query, result };
    return result;
  };
}

export function listNotes(notes: readonly Note[], query: NoteQuery): Note[] {
  return filterNotes(sortNotes(notes, query.sort), query);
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
