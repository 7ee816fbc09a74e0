// The tasks feature's commands: the palette's "Create New Task" and the keys of the tasks screen
// listed in the shortcuts help.
import { reference, type Command } from "../../frame/commands";

export const taskCommands: readonly Command[] = [
  {
    name: "action-new-task",
    label: "Create New Task",
    keywords: ["new", "create", "add", "task"],
    palette: "Actions",
    perform: (ctx) => ctx.navigate("/tasks"),
  },
  reference("Tasks", ["mod", "Shift", "T"], "Create new task"),
  reference("Tasks", ["Space"], "Toggle task completion"),
  reference("Tasks", ["P"], "Set priority"),
  reference("Tasks", ["D"], "Set due date"),
];
