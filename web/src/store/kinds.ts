// Every mirrored record kind, in the order the manual synchronisation, the first data load and
// the replays walk them (folders first: tasks and notes are filed into them). A new kind is
// declared in entities/<kind>.ts and listed here.
import type { EntityKind } from "./entities/kind";
import { folderKind } from "./entities/folder";
import { taskKind } from "./entities/task";
import { noteKind } from "./entities/note";
import { pomodoroSessionKind } from "./entities/pomodoroSession";
import { timeBlockKind } from "./entities/timeBlock";
import { boardKind, columnKind } from "./entities/board";

export const kinds: readonly EntityKind[] = [
  folderKind,
  taskKind,
  noteKind,
  pomodoroSessionKind,
  timeBlockKind,
  boardKind,
  columnKind,
] as unknown as readonly EntityKind[];

export function kindOf(entityType: string): EntityKind | undefined {
  return kinds.find((kind) => kind.entityType === entityType);
}
