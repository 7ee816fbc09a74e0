// The idle widget's panel: a draft of the durations and switches; "Démarrer" saves it and starts a
// work phase without task, "Annuler" throws it away.
import { useState } from "react";
import { Button } from "../../../ui/Button";
import { Input, Label } from "../../../ui/Input";
import { usePomodoroStore } from "./pomodoroStore";
import type { PomodoroSettings } from "./settings";

const QUICK_WORK = [15, 25, 45, 60];

interface DraftFields {
  work: string;
  shortBreak: string;
  longBreak: string;
  notifications: boolean;
  sound: boolean;
}

/** A field without a number (or 0) takes its default. */
const minutesOr = (text: string, fallback: number) => Number.parseInt(text, 10) || fallback;

export function draftToSettings(draft: DraftFields): Partial<PomodoroSettings> {
  return {
    workDuration: minutesOr(draft.work, 25),
    shortBreakDuration: minutesOr(draft.shortBreak, 5),
    longBreakDuration: minutesOr(draft.longBreak, 15),
    notificationsEnabled: draft.notifications,
    soundEnabled: draft.sound,
  };
}

function NumberField(props: {
  id: string;
  label: string;
  max: number;
  value: string;
  onChange(value: string): void;
}) {
  return (
    <div className="grid gap-1">
      <Label htmlFor={props.id}>{props.label}</Label>
      <Input
        id={props.id}
        type="number"
        min={1}
        max={props.max}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
      />
    </div>
  );
}

function Toggle(props: { label: string; checked: boolean; onChange(on: boolean): void }) {
  return (
    <label className="flex items-center justify-between gap-4 text-sm">
      {props.label}
      <input
        type="checkbox"
        role="switch"
        aria-label={props.label}
        checked={props.checked}
        onChange={(e) => props.onChange(e.target.checked)}
      />
    </label>
  );
}

export function SettingsPanel({ onClose }: { onClose(): void }) {
  const settings = usePomodoroStore((s) => s.settings);
  const [draft, setDraft] = useState<DraftFields>({
    work: String(settings.workDuration),
    shortBreak: String(settings.shortBreakDuration),
    longBreak: String(settings.longBreakDuration),
    notifications: settings.notificationsEnabled,
    sound: settings.soundEnabled,
  });
  const change = (fields: Partial<DraftFields>) => setDraft((d) => ({ ...d, ...fields }));

  const start = () => {
    const store = usePomodoroStore.getState();
    store.updateSettings(draftToSettings(draft));
    onClose();
    store.startWork();
  };

  return (
    <div className="grid w-72 gap-4">
      <div>
        <h2 className="font-semibold">Minuteur</h2>
        <p className="text-sm text-muted-foreground">Configuration de vos sessions</p>
      </div>
      <div className="grid gap-2">
        <NumberField
          id="pomodoro-work"
          label="Durée de travail (min)"
          max={120}
          value={draft.work}
          onChange={(work) => change({ work })}
        />
        <div className="flex gap-1">
          {QUICK_WORK.map((minutes) => (
            <Button
              key={minutes}
              size="sm"
              variant={draft.work === String(minutes) ? "default" : "outline"}
              className="flex-1"
              onClick={() => change({ work: String(minutes) })}
            >
              {minutes}m
            </Button>
          ))}
        </div>
      </div>
      <div className="grid grid-cols-2 gap-2">
        <NumberField
          id="pomodoro-short"
          label="Pause courte"
          max={30}
          value={draft.shortBreak}
          onChange={(shortBreak) => change({ shortBreak })}
        />
        <NumberField
          id="pomodoro-long"
          label="Pause longue"
          max={60}
          value={draft.longBreak}
          onChange={(longBreak) => change({ longBreak })}
        />
      </div>
      <Toggle
        label="Notifications"
        checked={draft.notifications}
        onChange={(notifications) => change({ notifications })}
      />
      <Toggle label="Son" checked={draft.sound} onChange={(sound) => change({ sound })} />
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onClose}>
          Annuler
        </Button>
        <Button onClick={start}>Démarrer</Button>
      </div>
    </div>
  );
}
