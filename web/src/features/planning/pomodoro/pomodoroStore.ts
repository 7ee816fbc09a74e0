// The one pomodoro timer of the running program. The remaining time is always computed from the
// phase's end instant and the clock, never by counting ticks: a page whose timers the browser
// throttles, or a machine that slept, shows the right time at the next tick and ends the phase
// then. The 1 s tick only refreshes the display and notices the end.
import { create } from "zustand";
import {
  listPomodoroSessions,
  pomodoroSessionsForTask,
  pomodoroTodayStats,
  recordWorkSession,
  type PomodoroSession,
  type TodayStats,
  type WorkSessionInput,
} from "../../../store/entities/pomodoroSessions";
import { announcePhaseEnd, askNotificationPermissionOnce } from "./alerts";
import { loadSettings, saveSettings, type PomodoroSettings } from "./settings";

export type PomodoroPhase = "work" | "shortBreak" | "longBreak";
export type PomodoroStatus = PomodoroPhase | "idle" | "paused";

export const TICK_MS = 1000;
/** Work phases before a long break. */
export const LONG_BREAK_EVERY = 4;

interface PomodoroState {
  status: PomodoroStatus;
  /** Whole seconds left in the current (or paused) phase. */
  timeRemaining: number;
  currentTaskId: string | null;
  /** Work phases completed since the program started. */
  sessionsCompleted: number;
  /** Sessions recorded since the program started (screens reload their lists when it moves). */
  sessionsRecorded: number;
  settings: PomodoroSettings;
  isFocusMode: boolean;
  /** The phase running or paused, and its full length in seconds (for the progress ring). */
  phase: PomodoroPhase | null;
  phaseSeconds: number;
  /** When the running phase ends (epoch milliseconds); null unless a phase runs. */
  endsAt: number | null;
  /** Milliseconds that were left when the phase was paused. */
  pausedMs: number;

  startWork(taskId?: string | null): void;
  startBreak(kind: "short" | "long"): void;
  pause(): void;
  resume(): void;
  stop(): void;
  skip(): void;
  tick(): void;
  updateSettings(changes: Partial<PomodoroSettings>): void;
  setFocusMode(on: boolean): void;
  getSessions(limit?: number): Promise<PomodoroSession[]>;
  getSessionsForTask(taskId: string): Promise<PomodoroSession[]>;
  getTodayStats(): Promise<TodayStats>;
}

const secondsLeft = (endsAt: number) => Math.max(0, Math.ceil((endsAt - Date.now()) / 1000));

let ticker: ReturnType<typeof setInterval> | undefined;

function stopTicking() {
  clearInterval(ticker);
  ticker = undefined;
}

export const usePomodoroStore = create<PomodoroState>()((set, get) => {
  function run(phase: PomodoroPhase, remainingMs: number, phaseSeconds: number) {
    stopTicking();
    set({
      status: phase,
      phase,
      phaseSeconds,
      endsAt: Date.now() + remainingMs,
      pausedMs: 0,
      timeRemaining: Math.ceil(remainingMs / 1000),
    });
    ticker = setInterval(() => get().tick(), TICK_MS);
  }

  function goIdle() {
    stopTicking();
    set({ status: "idle", phase: null, endsAt: null, pausedMs: 0, timeRemaining: 0 });
  }

  /** What follows a phase, at its end or when skipped. */
  function moveOn(phase: PomodoroPhase) {
    stopTicking();
    const { settings } = get();
    if (phase === "work") {
      const completed = get().sessionsCompleted + 1;
      set({ sessionsCompleted: completed });
      if (!settings.autoStartBreaks) return goIdle();
      get().startBreak(completed % LONG_BREAK_EVERY === 0 ? "long" : "short");
    } else {
      if (!settings.autoStartPomodoros) return goIdle();
      get().startWork();
    }
  }

  function record(input: WorkSessionInput) {
    void recordWorkSession(input).then(() => set({ sessionsRecorded: get().sessionsRecorded + 1 }));
  }

  function finish(phase: PomodoroPhase) {
    stopTicking();
    const { settings, currentTaskId } = get();
    announcePhaseEnd(phase === "work" ? "work" : "break", settings);
    if (phase === "work") {
      record({
        taskId: currentTaskId,
        durationMinutes: settings.workDuration,
        interrupted: false,
      });
    }
    moveOn(phase);
  }

  askNotificationPermissionOnce();

  return {
    status: "idle",
    timeRemaining: 0,
    currentTaskId: null,
    sessionsCompleted: 0,
    sessionsRecorded: 0,
    settings: loadSettings(),
    isFocusMode: false,
    phase: null,
    phaseSeconds: 0,
    endsAt: null,
    pausedMs: 0,

    startWork(taskId = null) {
      const seconds = get().settings.workDuration * 60;
      set({ currentTaskId: taskId ?? null });
      run("work", seconds * 1000, seconds);
    },

    startBreak(kind) {
      const { shortBreakDuration, longBreakDuration } = get().settings;
      const seconds = (kind === "long" ? longBreakDuration : shortBreakDuration) * 60;
      set({ currentTaskId: null });
      run(kind === "long" ? "longBreak" : "shortBreak", seconds * 1000, seconds);
    },

    pause() {
      const { status, endsAt } = get();
      if (status === "idle" || status === "paused" || endsAt === null) return;
      stopTicking();
      const pausedMs = Math.max(0, endsAt - Date.now());
      set({ status: "paused", endsAt: null, pausedMs, timeRemaining: Math.ceil(pausedMs / 1000) });
    },

    resume() {
      const { status, phase, pausedMs, phaseSeconds } = get();
      if (status !== "paused" || !phase) return;
      run(phase, pausedMs, phaseSeconds);
    },

    stop() {
      stopTicking();
      const { phase, endsAt, timeRemaining, phaseSeconds, currentTaskId } = get();
      // A paused work phase is still a work phase: the time worked before the pause counts.
      if (phase === "work") {
        const remaining = endsAt === null ? timeRemaining : secondsLeft(endsAt);
        const elapsed = phaseSeconds - remaining;
        if (elapsed > 0) {
          record({
            taskId: currentTaskId,
            durationMinutes: Math.ceil(elapsed / 60),
            interrupted: remaining > 0,
          });
        }
      }
      goIdle();
      set({ currentTaskId: null });
    },

    skip() {
      const { status, phase } = get();
      if (status === "idle" || status === "paused" || !phase) return;
      moveOn(phase);
    },

    tick() {
      const { endsAt, phase } = get();
      if (endsAt === null || !phase) return;
      const remaining = secondsLeft(endsAt);
      if (remaining > 0) set({ timeRemaining: remaining });
      else finish(phase);
    },

    updateSettings(changes) {
      const settings = { ...get().settings, ...changes };
      saveSettings(settings);
      set({ settings });
    },

    setFocusMode: (on) => set({ isFocusMode: on }),
    getSessions: (limit = 50) => listPomodoroSessions(limit),
    getSessionsForTask: (taskId) => pomodoroSessionsForTask(taskId),
    getTodayStats: () => pomodoroTodayStats(),
  };
});
