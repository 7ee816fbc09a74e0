// The timer settings, kept as one JSON object under the local-storage key "pomodoro_settings".
export interface PomodoroSettings {
  workDuration: number;
  shortBreakDuration: number;
  longBreakDuration: number;
  autoStartBreaks: boolean;
  autoStartPomodoros: boolean;
  soundEnabled: boolean;
  notificationsEnabled: boolean;
}

export const SETTINGS_KEY = "pomodoro_settings";

export const DEFAULT_SETTINGS: PomodoroSettings = {
  workDuration: 25,
  shortBreakDuration: 5,
  longBreakDuration: 15,
  autoStartBreaks: false,
  autoStartPomodoros: false,
  soundEnabled: true,
  notificationsEnabled: true,
};

/** The saved settings over the defaults; text that is not a JSON object is ignored. */
export function loadSettings(): PomodoroSettings {
  try {
    const saved: unknown = JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? "null");
    if (saved && typeof saved === "object" && !Array.isArray(saved)) {
      return { ...DEFAULT_SETTINGS, ...(saved as Partial<PomodoroSettings>) };
    }
  } catch {
    // not JSON: the defaults stay
  }
  return { ...DEFAULT_SETTINGS };
}

export function saveSettings(settings: PomodoroSettings): void {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch (error) {
    console.warn("[Pomodoro] settings not saved:", error);
  }
}
