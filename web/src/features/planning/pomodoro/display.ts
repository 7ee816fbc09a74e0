// How the timer is shown: remaining time as "MM:SS", the elapsed share of the phase and the
// colours and words of each status.
import type { PomodoroStatus } from "./pomodoroStore";

export function clock(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(Math.floor(s / 60))}:${pad(s % 60)}`;
}

/** Elapsed share of the phase, 0 to 1 (0 without a phase). */
export function elapsedShare(timeRemaining: number, phaseSeconds: number): number {
  if (phaseSeconds <= 0) return 0;
  return Math.min(1, Math.max(0, (phaseSeconds - timeRemaining) / phaseSeconds));
}

export const STATUS_PILL: Record<Exclude<PomodoroStatus, "idle">, string> = {
  work: "bg-red-500 text-white",
  shortBreak: "bg-green-500 text-white",
  longBreak: "bg-blue-500 text-white",
  paused: "bg-yellow-400 text-yellow-950",
};

export const FOCUS_TEXT: Record<PomodoroStatus, { label: string; message: string }> = {
  work: { label: "Focus Time", message: "Stay focused on your task." },
  shortBreak: { label: "Short Break", message: "Take a deep breath." },
  longBreak: { label: "Long Break", message: "Time to recharge." },
  paused: { label: "Paused", message: "Ready to resume?" },
  idle: { label: "Ready", message: "Start a session." },
};
