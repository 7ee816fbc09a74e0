// The recurrence editor ("Récurrence"): frequency, interval, weekdays or day of month, and the
// ending (never, after a count, on a date), with a live French preview. Returns a pattern, or
// nothing when repetition is switched off. Also used by the time-block form.
import { useState } from "react";
import { startOfDay } from "date-fns";
import {
  getRecurrenceDescription,
  UNIT,
  WEEKDAY_LONG,
  WEEKDAY_SHORT,
  type RecurrenceFrequency,
  type RecurrencePattern,
} from "../../store/entities/recurrence";
import { Button } from "../../ui/Button";
import { Input, Label } from "../../ui/Input";
import { DateTimePicker } from "../../ui/DateTimePicker";
import { cn } from "../../ui/cn";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";

type Ending = "never" | "count" | "until";

export interface RecurrenceDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  value?: RecurrencePattern;
  onSave(pattern: RecurrencePattern | undefined): void;
}

const FREQUENCY_LABEL: Record<RecurrenceFrequency, string> = {
  daily: "Quotidien",
  weekly: "Hebdomadaire",
  monthly: "Mensuel",
  yearly: "Annuel",
};

const clamp = (text: string, max: number) => {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? 1 : Math.min(max, Math.max(1, n));
};

export function RecurrenceDialog({ open, onOpenChange, value, onSave }: RecurrenceDialogProps) {
  const [enabled, setEnabled] = useState(Boolean(value));
  const [frequency, setFrequency] = useState<RecurrenceFrequency>("weekly");
  const [interval, setInterval] = useState(1);
  const [weekdays, setWeekdays] = useState<number[]>([]);
  const [monthday, setMonthday] = useState(1);
  const [ending, setEnding] = useState<Ending>("never");
  const [count, setCount] = useState(10);
  const [until, setUntil] = useState<Date | undefined>();
  const [openedAt, setOpenedAt] = useState(() => new Date());

  const [wasOpen, setWasOpen] = useState(false);
  if (wasOpen !== open) {
    // Each opening starts from the given pattern, or from today's defaults.
    setWasOpen(open);
    if (open) reset();
  }
  function reset() {
    const now = new Date();
    setOpenedAt(now);
    setEnabled(Boolean(value));
    setFrequency(value?.frequency ?? "weekly");
    setInterval(value?.interval ?? 1);
    setWeekdays(value?.weekdays ?? [now.getDay()]);
    setMonthday(value?.monthday ?? now.getDate());
    setEnding(value?.count ? "count" : value?.until ? "until" : "never");
    setCount(value?.count ?? 10);
    setUntil(value?.until);
  }

  const pattern: RecurrencePattern = { frequency, interval };
  if (frequency === "weekly" && weekdays.length) pattern.weekdays = weekdays;
  if (frequency === "monthly") pattern.monthday = monthday;
  if (ending === "count") pattern.count = count;
  if (ending === "until" && until) pattern.until = until;
  const noDay = enabled && frequency === "weekly" && weekdays.length === 0;
  const preview = enabled ? getRecurrenceDescription(pattern, "fr") : "Aucune récurrence";

  const toggleDay = (day: number) =>
    setWeekdays((days) =>
      days.includes(day) ? days.filter((d) => d !== day) : [...days, day].sort((a, b) => a - b),
    );

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Récurrence</DialogTitle>
          <DialogDescription>Configurer la répétition de cet événement</DialogDescription>
        </DialogHeader>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={enabled} onChange={(e) => setEnabled(e.target.checked)} />
          Répéter cet événement
        </label>
        {enabled && (
          <div className="grid gap-4">
            <div className="grid gap-2">
              <Label htmlFor="recurrence-frequency">Fréquence</Label>
              <select
                id="recurrence-frequency"
                className="h-9 rounded-md border bg-transparent px-2 text-sm"
                value={frequency}
                onChange={(e) => setFrequency(e.target.value as RecurrenceFrequency)}
              >
                {(Object.keys(FREQUENCY_LABEL) as RecurrenceFrequency[]).map((f) => (
                  <option key={f} value={f}>
                    {FREQUENCY_LABEL[f]}
                  </option>
                ))}
              </select>
            </div>
            <div className="flex items-center gap-2 text-sm">
              <Label htmlFor="recurrence-interval">Répéter tous les</Label>
              <Input
                id="recurrence-interval"
                type="number"
                min={1}
                max={99}
                className="w-20"
                value={interval}
                onChange={(e) => setInterval(clamp(e.target.value, 99))}
              />
              <span>{UNIT[frequency]}</span>
            </div>
            {frequency === "weekly" && (
              <div className="grid gap-2">
                <Label>Jours de la semaine</Label>
                <div className="flex gap-1">
                  {WEEKDAY_SHORT.map((label, day) => (
                    <button
                      key={label}
                      type="button"
                      title={WEEKDAY_LONG[day]}
                      aria-pressed={weekdays.includes(day)}
                      onClick={() => toggleDay(day)}
                      className={cn(
                        "size-10 rounded-full border text-xs",
                        weekdays.includes(day) && "bg-primary text-primary-foreground",
                      )}
                    >
                      {label}
                    </button>
                  ))}
                </div>
                {noDay && <p className="text-sm text-destructive">Sélectionnez au moins un jour</p>}
              </div>
            )}
            {frequency === "monthly" && (
              <div className="grid gap-2">
                <Label htmlFor="recurrence-monthday">Jour du mois</Label>
                <Input
                  id="recurrence-monthday"
                  type="number"
                  min={1}
                  max={31}
                  className="w-20"
                  value={monthday}
                  onChange={(e) => setMonthday(clamp(e.target.value, 31))}
                />
              </div>
            )}
            <fieldset className="grid gap-2 text-sm">
              <legend className="mb-1 font-medium">Fin de la récurrence</legend>
              {(
                [
                  ["never", "Jamais"],
                  ["count", "Après un nombre d'occurrences"],
                  ["until", "À une date précise"],
                ] as const
              ).map(([key, label]) => (
                <label key={key} className="flex items-center gap-2">
                  <input
                    type="radio"
                    name="recurrence-ending"
                    checked={ending === key}
                    onChange={() => setEnding(key)}
                  />
                  {label}
                </label>
              ))}
              {ending === "count" && (
                <div className="flex items-center gap-2">
                  <Label htmlFor="recurrence-count">Nombre d'occurrences</Label>
                  <Input
                    id="recurrence-count"
                    type="number"
                    min={1}
                    max={999}
                    className="w-24"
                    value={count}
                    onChange={(e) => setCount(clamp(e.target.value, 999))}
                  />
                </div>
              )}
              {ending === "until" && (
                <div className="grid gap-1">
                  <Label>Date de fin</Label>
                  <DateTimePicker
                    aria-label="Date de fin"
                    value={until}
                    onChange={setUntil}
                    // Days that began before the dialog opened, today included, are past.
                    isDisabled={(day) => startOfDay(day) <= openedAt}
                  />
                </div>
              )}
            </fieldset>
          </div>
        )}
        <p className="text-sm">
          <span className="font-medium">Aperçu:</span>{" "}
          <span data-testid="recurrence-preview">{preview}</span>
        </p>
        <DialogFooter>
          {value && enabled && (
            <Button
              variant="destructive"
              onClick={() => {
                onSave(undefined);
                onOpenChange(false);
              }}
            >
              Supprimer la récurrence
            </Button>
          )}
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Annuler
          </Button>
          <Button
            disabled={noDay}
            onClick={() => {
              onSave(enabled ? pattern : undefined);
              onOpenChange(false);
            }}
          >
            Enregistrer
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
