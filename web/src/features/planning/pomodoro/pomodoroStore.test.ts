// The timer under a fake clock: its time comes from the clock, so jumping the clock (a machine
// that slept) is the same as letting the seconds pass.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const recorded = vi.hoisted(() => [] as unknown[]);
const announced = vi.hoisted(() => [] as string[]);
vi.mock("../../../store/entities/pomodoroSessions", () => ({
  recordWorkSession: async (input: unknown) => void recorded.push(input),
  listPomodoroSessions: async () => [],
  pomodoroSessionsForTask: async () => [],
  pomodoroTodayStats: async () => ({ totalSessions: 0, totalMinutes: 0 }),
}));
vi.mock("./alerts", () => ({
  askNotificationPermissionOnce: () => undefined,
  announcePhaseEnd: (phase: string) => void announced.push(phase),
}));

import { usePomodoroStore } from "./pomodoroStore";
import { DEFAULT_SETTINGS, SETTINGS_KEY, loadSettings } from "./settings";

const store = () => usePomodoroStore.getState();
const minutes = (n: number) => n * 60_000;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-02T09:00:00"));
  recorded.length = 0;
  announced.length = 0;
  usePomodoroStore.setState({ settings: { ...DEFAULT_SETTINGS }, sessionsCompleted: 0 });
  store().stop();
  recorded.length = 0;
});

afterEach(() => {
  store().stop();
  vi.useRealTimers();
});

describe("pomodoro timer", () => {
  it("runs work phases into short breaks and every fourth into a long break", () => {
    store().updateSettings({ autoStartBreaks: true });
    const breaks: string[] = [];
    for (let i = 0; i < 4; i++) {
      store().startWork("task-1");
      vi.advanceTimersByTime(minutes(25));
      breaks.push(`${store().status}:${store().timeRemaining}`);
    }
    expect(breaks).toEqual(["shortBreak:300", "shortBreak:300", "shortBreak:300", "longBreak:900"]);
    expect(store().sessionsCompleted).toBe(4);
    expect(recorded).toEqual(
      Array.from({ length: 4 }, () => ({
        taskId: "task-1",
        durationMinutes: 25,
        interrupted: false,
      })),
    );
    expect(store().currentTaskId).toBeNull();
    vi.advanceTimersByTime(minutes(15) + 1000);
    expect(store().status).toBe("idle");
    expect(announced).toEqual(["work", "work", "work", "work", "break"]);
  });

  it("goes idle after each phase with the default settings", () => {
    store().startWork();
    vi.advanceTimersByTime(minutes(25) - 1000);
    expect(store()).toMatchObject({ status: "work", timeRemaining: 1 });
    vi.advanceTimersByTime(1000);
    expect(store()).toMatchObject({ status: "idle", timeRemaining: 0, sessionsCompleted: 1 });
    expect(recorded).toHaveLength(1);
  });

  it("keeps the remaining time across a pause and continues the paused phase", () => {
    store().startBreak("short");
    vi.advanceTimersByTime(60_000);
    store().pause();
    expect(store()).toMatchObject({ status: "paused", timeRemaining: 240 });
    vi.advanceTimersByTime(minutes(30));
    expect(store().timeRemaining).toBe(240);
    store().resume();
    expect(store().status).toBe("shortBreak");
    vi.advanceTimersByTime(239_000);
    expect(store()).toMatchObject({ status: "shortBreak", timeRemaining: 1 });
    vi.advanceTimersByTime(1000);
    expect(store().status).toBe("idle");
    expect(announced).toEqual(["break"]);
    expect(recorded).toEqual([]);
    expect(store().sessionsCompleted).toBe(0);
  });

  it("ends a phase at the first tick after the clock jumped past its end", () => {
    store().startWork("task-2");
    vi.advanceTimersByTime(5000);
    // The machine sleeps: the wall clock moves an hour, no timer fires meanwhile.
    vi.setSystemTime(Date.now() + minutes(60));
    expect(store().status).toBe("work");
    vi.advanceTimersByTime(1000);
    expect(store()).toMatchObject({ status: "idle", sessionsCompleted: 1 });
    expect(recorded).toEqual([{ taskId: "task-2", durationMinutes: 25, interrupted: false }]);
  });

  it("skips a work phase without recording it, and skips nothing when idle", () => {
    store().updateSettings({ autoStartBreaks: true });
    store().startWork();
    store().skip();
    expect(store()).toMatchObject({ status: "shortBreak", sessionsCompleted: 1 });
    store().skip();
    expect(store().status).toBe("idle");
    store().skip();
    expect(store()).toMatchObject({ status: "idle", sessionsCompleted: 1 });
    expect(recorded).toEqual([]);
  });

  it("records a stopped work phase by the minutes begun", () => {
    const cases = [
      { elapsed: 61_000, pauseFirst: false, expected: [{ durationMinutes: 2, interrupted: true }] },
      { elapsed: 0, pauseFirst: false, expected: [] },
      {
        elapsed: 600_000,
        pauseFirst: true,
        expected: [{ durationMinutes: 10, interrupted: true }],
      },
    ];
    for (const { elapsed, pauseFirst, expected } of cases) {
      recorded.length = 0;
      store().startWork("t");
      vi.advanceTimersByTime(elapsed);
      if (pauseFirst) {
        store().pause();
        vi.advanceTimersByTime(minutes(5));
      }
      store().stop();
      expect(recorded).toEqual(expected.map((e) => ({ taskId: "t", ...e })));
      expect(store()).toMatchObject({ status: "idle", timeRemaining: 0, currentTaskId: null });
    }
    store().startBreak("long");
    vi.advanceTimersByTime(60_000);
    recorded.length = 0;
    store().stop();
    expect(recorded).toEqual([]);
  });

  it("restarts the full work phase for a new task without recording the dropped one", () => {
    store().startWork("first");
    vi.advanceTimersByTime(minutes(10));
    store().startWork("second");
    expect(store()).toMatchObject({ status: "work", timeRemaining: 1500, currentTaskId: "second" });
    expect(recorded).toEqual([]);
  });
});

describe("pomodoro settings", () => {
  afterEach(() => localStorage.removeItem(SETTINGS_KEY));

  it("are saved whole and read back over the defaults; text that is not JSON is ignored", () => {
    store().updateSettings({ workDuration: 45, soundEnabled: false });
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual({
      ...DEFAULT_SETTINGS,
      workDuration: 45,
      soundEnabled: false,
    });
    expect(loadSettings()).toMatchObject({ workDuration: 45, shortBreakDuration: 5 });
    localStorage.setItem(SETTINGS_KEY, "{not json");
    expect(loadSettings()).toEqual(DEFAULT_SETTINGS);
  });
});
