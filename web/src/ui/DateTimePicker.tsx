// The date (and optionally time) picker: a button showing the chosen day in long French form,
// opening a month calendar; a chosen day starts at 00:00, or at the time field's hours with time
// enabled; "Effacer" removes the value.
import { useState } from "react";
import * as Popover from "@radix-ui/react-popover";
import { format, startOfDay } from "date-fns";
import { fr } from "date-fns/locale";
import { CalendarIcon } from "lucide-react";
import { MonthCalendar } from "./MonthCalendar";
import { Button } from "./Button";
import { cn } from "./cn";
import { Input } from "./Input";

export interface DateTimePickerProps {
  value?: Date | null;
  onChange(value: Date | undefined): void;
  placeholder?: string;
  withTime?: boolean;
  /** Days before this day are disabled. */
  minDate?: Date;
  /** Days after this day are disabled. */
  maxDate?: Date;
  /** Extra rule for disabled days. */
  isDisabled?(day: Date): boolean;
  id?: string;
  "aria-label"?: string;
}

function withClock(day: Date, time: string): Date {
  const [hours, minutes] = time.split(":").map(Number);
  const result = startOfDay(day);
  result.setHours(hours || 0, minutes || 0, 0, 0);
  return result;
}

export function DateTimePicker({
  value,
  onChange,
  placeholder = "Sélectionner une date",
  withTime = false,
  minDate,
  maxDate,
  isDisabled,
  id,
  ...rest
}: DateTimePickerProps) {
  const [open, setOpen] = useState(false);
  const time = value ? format(value, "HH:mm") : "09:00";
  const disabled = (day: Date) =>
    (minDate !== undefined && day < startOfDay(minDate)) ||
    (maxDate !== undefined && startOfDay(day) > startOfDay(maxDate)) ||
    (isDisabled?.(day) ?? false);
  const label = value
    ? format(value, withTime ? "PPP 'à' HH:mm" : "PPP", { locale: fr })
    : placeholder;
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button
          id={id}
          variant="outline"
          aria-label={rest["aria-label"]}
          className="w-full min-w-0 justify-start font-normal"
          title={value ? label : undefined}
        >
          <CalendarIcon aria-hidden />
          <span className={cn("truncate", !value && "text-muted-foreground")}>{label}</span>
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={4}
          className="z-[60] rounded-md border bg-popover text-popover-foreground shadow-md"
        >
          <MonthCalendar
            selected={value ?? undefined}
            disabled={disabled}
            onSelect={(day) => {
              onChange(withTime ? withClock(day, time) : startOfDay(day));
              if (!withTime) setOpen(false);
            }}
          />
          <div className="flex items-center gap-2 border-t p-2">
            {withTime && (
              <Input
                type="time"
                aria-label="Heure"
                value={time}
                onChange={(event) => {
                  if (event.target.value) {
                    onChange(withClock(value ?? new Date(), event.target.value));
                  }
                }}
              />
            )}
            {value && (
              <Button
                variant="ghost"
                size="sm"
                onClick={() => {
                  onChange(undefined);
                  setOpen(false);
                }}
              >
                Effacer
              </Button>
            )}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
