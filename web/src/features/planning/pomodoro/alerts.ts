// What marks the end of a phase: a system notification (the desktop program passes it on to the
// desktop's notification service), a vibration where the device has one, and a two-note chime
// synthesised with the Web Audio API. Every failure here is swallowed: the timer goes on.
import type { PomodoroSettings } from "./settings";

export type EndedPhase = "work" | "break";

export const PHASE_END_NOTICE: Record<EndedPhase, { title: string; body: string }> = {
  work: { title: "✅ Session de travail terminée !", body: "Temps de prendre une pause." },
  break: { title: "☕ Pause terminée !", body: "Prêt à reprendre le travail ?" },
};

const notificationsSupported = () => typeof Notification !== "undefined";

/** Asks for the notification permission when it was neither given nor refused yet. */
export function askNotificationPermissionOnce(): void {
  try {
    if (notificationsSupported() && Notification.permission === "default") {
      void Notification.requestPermission().catch(() => undefined);
    }
  } catch (error) {
    console.warn("[Pomodoro] notification permission not asked:", error);
  }
}

function notify(phase: EndedPhase) {
  try {
    if (!notificationsSupported() || Notification.permission !== "granted") return;
    const { title, body } = PHASE_END_NOTICE[phase];
    new Notification(title, { body, icon: "/icon.png" });
  } catch (error) {
    console.warn("[Pomodoro] notification not shown:", error);
  }
}

function vibrate() {
  try {
    navigator.vibrate?.([200, 100, 200]);
  } catch {
    // no vibration on this device
  }
}

type AudioContextClass = typeof AudioContext;

/** 880 Hz for 0.2 s, then 660 Hz from 0.1 s to 0.4 s, each fading in and out at volume 0.2. */
export function playChime(): void {
  try {
    const Context: AudioContextClass | undefined =
      window.AudioContext ??
      (window as unknown as { webkitAudioContext?: AudioContextClass }).webkitAudioContext;
    if (!Context) return;
    const audio = new Context();
    const note = (frequency: number, start: number, peakAt: number, end: number) => {
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = "sine";
      oscillator.frequency.value = frequency;
      const t0 = audio.currentTime;
      gain.gain.setValueAtTime(0, t0 + start);
      gain.gain.linearRampToValueAtTime(0.2, t0 + peakAt);
      gain.gain.linearRampToValueAtTime(0, t0 + end);
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start(t0 + start);
      oscillator.stop(t0 + end);
    };
    note(880, 0, 0.01, 0.2);
    note(660, 0.1, 0.11, 0.4);
    setTimeout(() => void audio.close().catch(() => undefined), 500);
  } catch (error) {
    console.warn("[Pomodoro] chime not played:", error);
  }
}

export function announcePhaseEnd(phase: EndedPhase, settings: PomodoroSettings): void {
  if (settings.notificationsEnabled) {
    notify(phase);
    vibrate();
  }
  if (settings.soundEnabled) playChime();
}
