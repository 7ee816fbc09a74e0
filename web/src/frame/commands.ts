// The one table of commands and shortcuts of the main frame. Each entry is data: the command
// palette lists the entries with a `palette` group, the keyboard layer runs the entries with a
// `keyTest` or a `sequence` key, and the shortcuts help dialog shows every entry with `keys`.
// Entries that only describe keys the screens handle themselves carry `keys` and no `perform`.
//
// Modifier+K: the header's search button names ⌘K, and the help card names it "Open command
// palette". One dialog must own the keys, so modifier+K toggles the command palette, and the
// palette offers the semantic search as an entry of its own ("Recherche sémantique IA").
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
  createFolder(): void;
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

// Settings live on the profile screen: there is no /settings screen, so its entries open /profile.
const SETTINGS_ROUTE = "/profile";

const go = (route: string) => (ctx: CommandContext) => ctx.navigate(route);

function navigation(
  name: string,
  label: string,
  route: string,
  keywords: string[],
  sequence?: string,
): Command {
  return {
    name,
    label,
    keywords,
    palette: "Navigation",
    route,
    perform: go(route),
    ...(sequence && {
      sequence,
      keys: ["G", sequence.toUpperCase()],
      help: { group: "Navigation" as const, description: label },
    }),
  };
}

function reference(group: HelpGroup, keys: string[], description: string): Command {
  return {
    name: `key-${group}-${description}`.toLowerCase().replace(/\W+/g, "-"),
    label: description,
    keys,
    help: { group, description },
  };
}

export const commands: readonly Command[] = [
  navigation(
    "nav-dashboard",
    "Go to Dashboard",
    "/dashboard",
    ["home", "dashboard", "overview"],
    "d",
  ),
  navigation("nav-tasks", "Go to Tasks", "/tasks", ["tasks", "todos", "checklist"], "t"),
  navigation("nav-notes", "Go to Notes", "/notes", ["notes", "documents", "writing"], "n"),
  navigation(
    "nav-calendar",
    "Go to Calendar",
    "/calendar",
    ["calendar", "schedule", "events"],
    "c",
  ),
  navigation("nav-kanban", "Go to Kanban", "/kanban", ["kanban", "board", "columns"], "k"),
  navigation(
    "nav-analytics",
    "Go to Analytics",
    "/analytics",
    ["analytics", "stats", "insights", "reports"],
    "a",
  ),
  navigation("nav-pomodoro", "Go to Pomodoro", "/pomodoro", ["pomodoro", "timer", "focus"], "p"),
  navigation(
    "nav-templates",
    "Go to Templates",
    "/templates",
    ["templates", "projects", "ai"],
    "m",
  ),
  navigation(
    "nav-settings",
    "Go to Settings",
    SETTINGS_ROUTE,
    ["settings", "preferences", "config"],
    "s",
  ),
  navigation("nav-profile", "Go to Profile", "/profile", ["profile", "account", "user"]),
  {
    name: "action-new-task",
    label: "Create New Task",
    keywords: ["new", "create", "add", "task"],
    palette: "Actions",
    perform: go("/tasks"),
  },
  {
    name: "action-new-note",
    label: "Create New Note",
    keywords: ["new", "create", "add", "note"],
    palette: "Actions",
    perform: go("/notes"),
  },
  {
    name: "action-new-folder",
    label: "Create New Folder",
    keywords: ["new", "create", "add", "folder"],
    palette: "Actions",
    perform: (ctx) => ctx.createFolder(),
  },
  {
    name: "action-start-pomodoro",
    label: "Start Pomodoro Timer",
    keywords: ["start", "pomodoro", "timer", "focus"],
    palette: "Actions",
    unavailable: "Le minuteur Pomodoro arrive bientôt",
  },
  {
    name: "action-semantic-search",
    label: "Recherche sémantique IA",
    keywords: ["search", "semantic", "recherche", "ia", "ai"],
    palette: "Actions",
    unavailable: "La recherche sémantique arrive bientôt",
  },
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
  reference("Tasks", ["mod", "Shift", "T"], "Create new task"),
  reference("Tasks", ["Space"], "Toggle task completion"),
  reference("Tasks", ["P"], "Set priority"),
  reference("Tasks", ["D"], "Set due date"),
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
  reference("Calendar", ["T"], "Go to today"),
  reference("Calendar", ["←"], "Previous period"),
  reference("Calendar", ["→"], "Next period"),
  reference("Calendar", ["M"], "Month view"),
  reference("Calendar", ["W"], "Week view"),
  reference("Calendar", ["Y"], "Day view"),
  reference("Kanban", ["N"], "New card"),
  reference("Kanban", ["←", "→"], "Move card between columns"),
  reference("Kanban", ["↑", "↓"], "Move card up/down"),
  reference("Pomodoro", ["Space"], "Start/Pause timer"),
  reference("Pomodoro", ["R"], "Reset timer"),
  reference("Pomodoro", ["S"], "Skip to next session"),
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

export function paletteEntries(query: string): Command[] {
  return commands.filter((command) => command.palette && matchesQuery(command, query));
}

/** The sequence hint's key list: "D/T/N/C/K/A/P/M/S". */
export const sequenceKeys = commands
  .filter((command) => command.sequence)
  .map((command) => command.sequence!.toUpperCase())
  .join("/");
