// The "Récurrence" field of the task and time-block forms: the pattern's French summary with
// "Modifier" and a remove button, or "Ajouter une récurrence"; both open the recurrence editor.
import { useState } from "react";
import { X } from "lucide-react";
import { getRecurrenceDescription, type RecurrencePattern } from "../../store/entities/recurrence";
import { Button } from "../../ui/Button";
import { FormField } from "../../ui/FormField";
import { RecurrenceDialog } from "./RecurrenceDialog";

export interface RecurrenceFieldProps {
  value: RecurrencePattern | undefined;
  onChange(pattern: RecurrencePattern | undefined): void;
}

export function RecurrenceField({ value, onChange }: RecurrenceFieldProps) {
  const [open, setOpen] = useState(false);
  return (
    <FormField label="Récurrence">
      {value ? (
        <div className="flex flex-wrap items-center gap-2 text-sm">
          <span data-testid="form-recurrence" className="min-w-0 break-words">
            {getRecurrenceDescription(value, "fr")}
          </span>
          <Button variant="outline" size="sm" onClick={() => setOpen(true)}>
            Modifier
          </Button>
          <Button
            variant="ghost"
            size="icon"
            aria-label="Retirer la récurrence"
            onClick={() => onChange(undefined)}
          >
            <X />
          </Button>
        </div>
      ) : (
        <Button variant="outline" onClick={() => setOpen(true)}>
          Ajouter une récurrence
        </Button>
      )}
      <RecurrenceDialog open={open} onOpenChange={setOpen} value={value} onSave={onChange} />
    </FormField>
  );
}
