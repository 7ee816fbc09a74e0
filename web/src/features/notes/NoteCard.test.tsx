// A note card's folder badges: up to three names, then "+" and the number of the others.
import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { Note } from "../../store";
import { NoteCard } from "./NoteCard";

const at = new Date("2025-03-03T10:00:00Z");
const note = { id: "n", title: "Rangée", content: "", updated_at: at, synced: true } as Note;
const noop = () => undefined;

describe("NoteCard folder badges", () => {
  it.each([
    [[], [], null],
    [["A", "B"], ["A", "B"], null],
    [["A", "B", "C"], ["A", "B", "C"], null],
    [["A", "B", "C", "D", "E"], ["A", "B", "C"], "+2"],
  ])("folders %j show %j and %s", (folders, shown, more) => {
    render(
      <NoteCard
        note={note}
        folderNames={folders}
        onOpen={noop}
        onOrganise={noop}
        onDelete={noop}
      />,
    );
    for (const name of ["A", "B", "C", "D", "E"]) {
      expect(screen.queryByText(name) !== null).toBe(shown.includes(name));
    }
    expect(screen.queryByText(/^\+\d+$/)?.textContent ?? null).toBe(more);
  });
});
