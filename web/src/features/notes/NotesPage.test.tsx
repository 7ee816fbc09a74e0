// The notes screen's link: `/notes?id=` opens that note in the editor once the list holds it, an
// unknown id leaves the list, and closing the editor drops the id from the address.
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createMemoryRouter } from "react-router";
import { RouterProvider } from "react-router/dom";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../store";

vi.mock("../../store/supabase", () => ({
  getCurrentUser: vi.fn(async () => null),
  getSupabase: () => {
    throw new Error("no backend here");
  },
}));
vi.mock("./editor/NoteEditor", () => ({
  default: ({ note, onClose }: { note?: Note; onClose(): void }) => (
    <button onClick={onClose}>éditeur de {note?.title}</button>
  ),
}));

const { useNoteStore } = await import("../../store");
const { default: NotesPage } = await import("./NotesPage");

const at = new Date("2025-01-01T10:00:00Z");
const note = (id: string, title: string) =>
  ({ id, title, content: "", updated_at: at, created_at: at, synced: true }) as Note;

function open(path: string) {
  const router = createMemoryRouter([{ path: "/notes", Component: NotesPage }], {
    initialEntries: [path],
  });
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  // The store keeps the notes given here: its fetch finds no signed-in user and shows none.
  useNoteStore.setState({
    notes: [note("n1", "Première"), note("n2", "Seconde")],
    fetchNotes: async () => undefined,
  });
});

describe("NotesPage link", () => {
  it("opens the linked note, and closing drops the id", async () => {
    const router = open("/notes?id=n2");
    await userEvent.click(await screen.findByRole("button", { name: "éditeur de Seconde" }));
    await screen.findByRole("heading", { name: "Mes Notes" });
    expect(router.state.location.search).toBe("");
  });

  it("an unknown id leaves the list", async () => {
    open("/notes?id=absent");
    await screen.findByRole("heading", { name: "Première" });
  });
});
