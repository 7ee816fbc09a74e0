// The planning features' commands: the pomodoro start and the keys of the calendar, kanban
// and pomodoro screens listed in the shortcuts help.
import { reference, type Command } from "../../frame/commands";
import { usePomodoroStore } from "./pomodoro/pomodoroStore";

export const planningCommands: readonly Command[] = [
  {
    name: "action-start-pomodoro",
    label: "Start Pomodoro Timer",
    keywords: ["start", "pomodoro", "timer", "focus"],
    palette: "Actions",
    perform: () => usePomodoroStore.getState().startWork(),
  },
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
];
