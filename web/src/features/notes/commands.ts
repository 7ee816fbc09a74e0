// The notes feature's commands: the palette's "Create New Note" and the keys of the notes screen
// and its editor listed in the shortcuts help.
import { reference, type Command } from "../../frame/commands";

export const noteCommands: readonly Command[] = [
  {
    name: "action-new-note",
    label: "Create New Note",
    keywords: ["new", "create", "add", "note"],
    palette: "Actions",
    perform: (ctx) => ctx.navigate("/notes"),
  },
  reference("Notes", ["mod", "Shift", "N"], "Create new note"),
  reference("Notes", ["mod", "B"], "Bold text"),
  reference("Notes", ["mod", "I"], "Italic text"),
  reference("Notes", ["mod", "U"], "Underline text"),
  reference("Notes", ["mod", "K"], "Insert link"),
  reference("Editor", ["mod", "Z"], "Undo"),
  reference("Editor", ["mod", "Shift", "Z"], "Redo"),
  reference("Editor", ["mod", "C"], "Copy"),
  reference("Editor", ["mod", "X"], "Cut"),
  reference("Editor", ["mod", "V"], "Paste"),
  reference("Editor", ["mod", "A"], "Select all"),
];
