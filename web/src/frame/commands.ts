// The shape of a command and the frame's own commands. Each command is data: the command palette
// lists the entries with a `palette` group, the keyboard layer runs the entries with a `keyTest`
// or a `sequence` key, and the shortcuts help dialog shows every entry with `keys`. Entries that
// only describe keys the screens handle themselves carry `keys` and no `perform`. The whole table
// (pages, features, frame) is put together in app/commands.ts.
//
// Modifier+K: the header's search button names ⌘K, and the help card names it "Open command
// palette". One dialog must own the keys, so modifier+K toggles the command palette, and the
// palette offers the semantic search as an entry of its own ("Recherche sémantique IA").
import type { PageCommand } from "../app/pages";
import type { Theme } from "./theme";

export type PaletteGroup = "Navigation" | "Actions" | "Theme" | "Help";
export const paletteGroups: readonly PaletteGroup[] = ["Navigation", "Actions", "Theme", "Help"];

export type HelpGroup =
  | "Global"
  | "Navigation"
  | "Actions"
  | "Tasks"
  | "Notes"
  | "Editor"
  | "Calendar"
  | "Kanban"
  | "Pomodoro"
  | "Theme";

/** What a command may do to the frame around it. */
export interface CommandContext {
  navigate(path: string): void;
  togglePalette(): void;
  toggleHelp(): void;
  openHelp(): void;
  closeDialogs(): void;
  setTheme(theme: Theme): void;
  toggleTheme(): void;
  openDocumentation(): void;
}

export interface KeyEnvironment {
  /** Command on Apple systems, Control elsewhere. */
  isMac: boolean;
}

export interface Command {
  name: string;
  label: string;
  keywords?: readonly string[];
  palette?: PaletteGroup;
  /** The route a navigation entry opens (highlighted in the palette on that route). */
  route?: string;
  /** Why the entry cannot run yet; the entry is shown disabled with this hint. */
  unavailable?: string;
  perform?: (ctx: CommandContext) => void;
  /** Key caps shown in the help dialog: "mod" is written Cmd or Ctrl. */
  keys?: readonly string[];
  help?: { group: HelpGroup; description: string };
  /** A key combination the keyboard layer answers anywhere on the page. */
  keyTest?: (event: KeyboardEvent, env: KeyEnvironment) => boolean;
  /** The second key of a "g" sequence the keyboard layer answers outside text fields. */
  sequence?: string;
}

export function modifierHeld(event: KeyboardEvent, { isMac }: KeyEnvironment): boolean {
  return isMac ? event.metaKey : event.ctrlKey;
}

export function isMacPlatform(platform: string = navigator.platform ?? ""): boolean {
  return platform.toUpperCase().includes("MAC");
}

const keyIs = (event: KeyboardEvent, key: string) => event.key.toLowerCase() === key;

/** A palette entry opening a page of the table, with its "g" key in the help dialog. */
export function pageCommand({
  name,
  label,
  keywords,
  sequence,
  route,
}: PageCommand & { route: string }): Command {
  return {
    name,
    label,
    keywords,
    palette: "Navigation",
    route,
    perform: (ctx) => ctx.navigate(route),
    ...(sequence && {
      sequence,
      keys: ["G", sequence.toUpperCase()],
      help: { group: "Navigation" as const, description: label },
    }),
  };
}

/** An entry of the help dialog for keys a screen answers itself. */
export function reference(group: HelpGroup, keys: string[], description: string): Command {
  return {
    name: `key-${group}-${description}`.toLowerCase().replace(/\W+/g, "-"),
    label: description,
    keys,
    help: { group, description },
  };
}

/** The frame's own commands: palette, help and theme, and keys that hold on every screen. */
export const frameCommands: readonly Command[] = [
  {
    name: "theme-light",
    label: "Switch to Light Theme",
    keywords: ["light", "theme", "bright"],
    palette: "Theme",
    perform: (ctx) => ctx.setTheme("light"),
  },
  {
    name: "theme-dark",
    label: "Switch to Dark Theme",
    keywords: ["dark", "theme", "night"],
    palette: "Theme",
    perform: (ctx) => ctx.setTheme("dark"),
  },
  {
    name: "theme-system",
    label: "Use System Theme",
    keywords: ["system", "theme", "auto"],
    palette: "Theme",
    perform: (ctx) => ctx.setTheme("system"),
  },
  {
    name: "help-shortcuts",
    label: "View Keyboard Shortcuts",
    keywords: ["help", "shortcuts", "keyboard", "keys"],
    palette: "Help",
    perform: (ctx) => ctx.openHelp(),
  },
  {
    name: "help-docs",
    label: "Open Documentation",
    keywords: ["help", "docs", "documentation", "guide"],
    palette: "Help",
    perform: (ctx) => ctx.openDocumentation(),
  },
  {
    name: "toggle-palette",
    label: "Open command palette",
    keys: ["mod", "K"],
    help: { group: "Global", description: "Open command palette" },
    keyTest: (event, env) => modifierHeld(event, env) && !event.shiftKey && keyIs(event, "k"),
    perform: (ctx) => ctx.togglePalette(),
  },
  {
    name: "toggle-shortcuts",
    label: "Show keyboard shortcuts",
    keys: ["mod", "?"],
    help: { group: "Global", description: "Show keyboard shortcuts" },
    // "?" is Shift plus the slash key on most layouts; some layouts report the key name only.
    keyTest: (event, env) =>
      modifierHeld(event, env) && event.shiftKey && (event.key === "?" || event.code === "Slash"),
    perform: (ctx) => ctx.toggleHelp(),
  },
  reference("Global", ["mod", "S"], "Save current item"),
  {
    name: "close-dialogs",
    label: "Close dialog or modal",
    keys: ["Escape"],
    help: { group: "Global", description: "Close dialog or modal" },
    keyTest: (event) => event.key === "Escape",
    perform: (ctx) => ctx.closeDialogs(),
  },
  reference("Global", ["mod", "/"], "Focus search"),
  reference("Actions", ["mod", "N"], "Create new item"),
  reference("Actions", ["mod", "E"], "Edit current item"),
  reference("Actions", ["mod", "Delete"], "Delete current item"),
  reference("Actions", ["mod", "D"], "Duplicate current item"),
  reference("Actions", ["mod", "Enter"], "Submit form or save"),
  {
    name: "toggle-theme",
    label: "Toggle light/dark theme",
    keys: ["mod", "Shift", "L"],
    help: { group: "Theme", description: "Toggle light/dark theme" },
    keyTest: (event, env) => modifierHeld(event, env) && event.shiftKey && keyIs(event, "l"),
    perform: (ctx) => ctx.toggleTheme(),
  },
];

export const helpGroups: readonly HelpGroup[] = [
  "Global",
  "Navigation",
  "Actions",
  "Tasks",
  "Notes",
  "Editor",
  "Calendar",
  "Kanban",
  "Pomodoro",
  "Theme",
];

/** The palette's match rule: label contains the text (any case), or a keyword contains it. */
export function matchesQuery(command: Command, query: string): boolean {
  if (!query) return true;
  const lower = query.toLowerCase();
  return (
    command.label.toLowerCase().includes(lower) ||
    (command.keywords ?? []).some((keyword) => keyword.includes(lower))
  );
}

export function paletteEntries(table: readonly Command[], query: string): Command[] {
  return table.filter((command) => command.palette && matchesQuery(command, query));
}

/** The sequence hint's key list, such as "D/T/N/C/K/A/P/M/S". */
export function sequenceKeys(table: readonly Command[]): string {
  return table
    .filter((command) => command.sequence)
    .map((command) => command.sequence!.toUpperCase())
    .join("/");
}
