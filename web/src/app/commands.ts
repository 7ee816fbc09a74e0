// The one command table the palette, the keyboard layer and the shortcuts help read: the page
// table's navigation commands, then each feature's own list, then the frame's. A feature adds
// its commands by exporting a list from its `commands.ts` and naming it in `featureCommands`;
// order within a palette or help group is the order here.
import { frameCommands, pageCommand, type Command } from "../frame/commands";
import { insightCommands } from "../features/insight/commands";
import { noteCommands } from "../features/notes/commands";
import { organisationCommands } from "../features/organisation/commands";
import { planningCommands } from "../features/planning/commands";
import { taskCommands } from "../features/tasks/commands";
import { navigationCommands } from "./pages";

const featureCommands: readonly (readonly Command[])[] = [
  taskCommands,
  noteCommands,
  organisationCommands,
  planningCommands,
  insightCommands,
];

export const commands: readonly Command[] = [
  ...navigationCommands().map(pageCommand),
  ...featureCommands.flat(),
  ...frameCommands,
];
