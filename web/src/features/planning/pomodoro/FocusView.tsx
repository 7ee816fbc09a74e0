// The full-screen focus view, shown while `isFocusMode` is true; Escape or the close button hides
// it. A large ring of the elapsed share, the remaining time and the play, pause and stop buttons.
import { Pause, Play, Square, X } from "lucide-react";
import { useEffect } from "react";
import { Button } from "../../../ui/Button";
import { clock, elapsedShare, FOCUS_TEXT } from "./display";
import { usePomodoroStore } from "./pomodoroStore";
import { ProgressRing } from "./ProgressRing";

export function FocusView() {
  const isFocusMode = usePomodoroStore((s) => s.isFocusMode);
  const status = usePomodoroStore((s) => s.status);
  const timeRemaining = usePomodoroStore((s) => s.timeRemaining);
  const phaseSeconds = usePomodoroStore((s) => s.phaseSeconds);
  const taskId = usePomodoroStore((s) => s.currentTaskId);

  useEffect(() => {
    if (!isFocusMode) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") usePomodoroStore.getState().setFocusMode(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isFocusMode]);

  if (!isFocusMode) return null;
  const store = usePomodoroStore.getState;
  const { label, message } = FOCUS_TEXT[status];
  const running = status !== "idle" && status !== "paused";
  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label={label}
      className="fixed inset-0 z-[60] flex flex-col items-center justify-center gap-6 bg-background"
    >
      <Button
        variant="ghost"
        size="icon"
        className="absolute right-4 top-4"
        title="Exit Focus Mode (Esc)"
        aria-label="Exit Focus Mode (Esc)"
        onClick={() => store().setFocusMode(false)}
      >
        <X aria-hidden />
      </Button>
      <div className="text-center">
        <h2 className="text-3xl font-bold">{label}</h2>
        <p className="text-muted-foreground">{message}</p>
      </div>
      <div className="relative flex items-center justify-center text-primary">
        <ProgressRing share={elapsedShare(timeRemaining, phaseSeconds)} size={280} stroke={12} />
        <span className="absolute font-mono text-6xl tabular-nums text-foreground" role="timer">
          {clock(timeRemaining)}
        </span>
      </div>
      {taskId && <p className="text-sm text-muted-foreground">Working on task...</p>}
      <div className="flex gap-4">
        {running ? (
          <Button size="lg" aria-label="Pause" onClick={() => store().pause()}>
            <Pause aria-hidden />
          </Button>
        ) : (
          <Button
            size="lg"
            aria-label="Play"
            onClick={() => (status === "paused" ? store().resume() : store().startWork())}
          >
            <Play aria-hidden />
          </Button>
        )}
        {status !== "idle" && (
          <Button
            size="lg"
            variant="outline"
            title="Stop Session"
            aria-label="Stop Session"
            onClick={() => store().stop()}
          >
            <Square aria-hidden />
          </Button>
        )}
      </div>
    </div>
  );
}
