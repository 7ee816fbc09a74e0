// The top bar's timer: while idle a button opening the settings panel; otherwise a pill coloured
// by status with a small ring, the remaining time and the pause/resume, stop and focus buttons.
import * as Popover from "@radix-ui/react-popover";
import { Maximize2, Pause, Play, Square, Timer } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Button } from "../../../ui/Button";
import { cn } from "../../../ui/cn";
import { clock, elapsedShare, STATUS_PILL } from "./display";
import { usePomodoroStore } from "./pomodoroStore";
import { ProgressRing } from "./ProgressRing";
import { SettingsPanel } from "./SettingsPanel";

function IdleButton() {
  const [open, setOpen] = useState(false);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button variant="ghost" size="icon" title="Pomodoro Timer" aria-label="Pomodoro Timer">
          <Timer aria-hidden />
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={6}
          className="z-50 rounded-md border bg-popover p-4 text-popover-foreground shadow-md"
        >
          <SettingsPanel onClose={() => setOpen(false)} />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}

/** A small round button of the pill, named by its hint. */
function PillButton(props: { label: string; onClick(): void; children: ReactNode }) {
  return (
    <Button
      variant="ghost"
      size="icon"
      className="size-6 rounded-full text-current hover:bg-white/20 [&_svg]:size-3.5"
      title={props.label}
      aria-label={props.label}
      onClick={props.onClick}
    >
      {props.children}
    </Button>
  );
}

export function PomodoroWidget() {
  const status = usePomodoroStore((s) => s.status);
  const timeRemaining = usePomodoroStore((s) => s.timeRemaining);
  const phaseSeconds = usePomodoroStore((s) => s.phaseSeconds);
  if (status === "idle") return <IdleButton />;
  const store = usePomodoroStore.getState;
  return (
    <div
      data-testid="pomodoro-widget"
      data-status={status}
      className={cn("flex items-center gap-1 rounded-full py-0.5 pl-1.5 pr-1", STATUS_PILL[status])}
    >
      <ProgressRing share={elapsedShare(timeRemaining, phaseSeconds)} size={18} stroke={3} />
      <span className="font-mono text-sm tabular-nums" role="timer">
        {clock(timeRemaining)}
      </span>
      {status === "paused" ? (
        <PillButton label="Reprendre" onClick={() => store().resume()}>
          <Play aria-hidden />
        </PillButton>
      ) : (
        <PillButton label="Pause" onClick={() => store().pause()}>
          <Pause aria-hidden />
        </PillButton>
      )}
      <PillButton label="Arrêter" onClick={() => store().stop()}>
        <Square aria-hidden />
      </PillButton>
      <PillButton label="Mode Focus" onClick={() => store().setFocusMode(true)}>
        <Maximize2 aria-hidden />
      </PillButton>
    </div>
  );
}
