// The time-block form (`TimeBlockForm`): a new block or an edit, with its French field checks, a
// live warning when the span overlaps other blocks (never blocking), and recurrence. Saving goes
// through the time block store; a failure keeps the dialog open with its message.
import { useMemo, useState } from "react";
import {
  useTimeBlockStore,
  DEFAULT_TIME_BLOCK_COLOR,
  type NewTimeBlock,
  type TimeBlock,
} from "../../../store";
import {
  patternToRRule,
  rRuleToPattern,
  type RecurrencePattern,
} from "../../../store/entities/recurrence";
import { Button } from "../../../ui/Button";
import { Input, Textarea } from "../../../ui/Input";
import { FormField } from "../../../ui/FormField";
import { Select } from "../../../ui/Select";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import { RecurrenceField } from "../../tasks/RecurrenceField";
import {
  TIME_BLOCK_COLORS,
  checkDraft,
  conflictSummary,
  fromFieldValue,
  toFieldValue,
  type DraftErrors,
} from "./timeBlockFormRules";

export interface TimeBlockFormProps {
  open: boolean;
  onClose(): void;
  timeBlock?: TimeBlock | null;
  defaultStart?: Date;
  defaultEnd?: Date;
  defaultTaskId?: string;
  onSuccess?(block: TimeBlock): void;
}

export function TimeBlockForm(props: TimeBlockFormProps) {
  // A fresh form per opening, so a closed form forgets what was typed.
  return (
    <Dialog open={props.open} onOpenChange={(open) => !open && props.onClose()}>
      {props.open && <TimeBlockFormBody {...props} />}
    </Dialog>
  );
}

function TimeBlockFormBody({
  onClose,
  timeBlock,
  defaultStart,
  defaultEnd,
  defaultTaskId,
  onSuccess,
}: TimeBlockFormProps) {
  const editing = Boolean(timeBlock);
  const [title, setTitle] = useState(timeBlock?.title ?? "");
  const [description, setDescription] = useState(timeBlock?.description ?? "");
  const [start, setStart] = useState(toFieldValue(timeBlock?.start_time ?? defaultStart));
  const [end, setEnd] = useState(toFieldValue(timeBlock?.end_time ?? defaultEnd));
  const [color, setColor] = useState(timeBlock?.color || DEFAULT_TIME_BLOCK_COLOR);
  const [recurrence, setRecurrence] = useState<RecurrencePattern | undefined>(() =>
    timeBlock?.recurrence_rule ? rRuleToPattern(timeBlock.recurrence_rule) : undefined,
  );
  const [errors, setErrors] = useState<DraftErrors>({});
  const [saveError, setSaveError] = useState(false);
  const [saving, setSaving] = useState(false);
  const blocks = useTimeBlockStore((s) => s.timeblocks);
  const startDate = fromFieldValue(start);
  const endDate = fromFieldValue(end);

  const conflicts = useMemo(
    () =>
      startDate && endDate && endDate > startDate
        ? useTimeBlockStore.getState().detectConflicts(startDate, endDate, timeBlock?.id)
        : [],
    // The dates are rebuilt from the texts on each render; the texts are what changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [start, end, blocks, timeBlock?.id],
  );

  async function save(event: React.FormEvent) {
    event.preventDefault();
    const found = checkDraft({ title, description, start: startDate, end: endDate });
    setErrors(found);
    setSaveError(false);
    if (Object.keys(found).length || !startDate || !endDate) return;
    const fields: NewTimeBlock = {
      title: title.trim(),
      description: description.trim() || null,
      start_time: startDate,
      end_time: endDate,
      color: color || DEFAULT_TIME_BLOCK_COLOR,
      is_locked: false,
      is_recurring: Boolean(recurrence),
      recurrence_rule: recurrence ? patternToRRule(recurrence, startDate) : null,
      recurrence_end_date: recurrence?.until ?? null,
      task_id: timeBlock?.task_id ?? defaultTaskId ?? null,
    };
    setSaving(true);
    try {
      const store = useTimeBlockStore.getState();
      const saved = timeBlock
        ? await store.updateTimeBlock(timeBlock.id, fields)
        : await store.addTimeBlock(fields);
      onClose();
      onSuccess?.(saved);
    } catch {
      setSaveError(true);
    } finally {
      setSaving(false);
    }
  }

  const summary = conflicts.length ? conflictSummary(conflicts) : undefined;
  return (
    <DialogContent>
      <DialogHeader>
        <DialogTitle>{editing ? "Modifier le bloc de temps" : "Nouveau bloc de temps"}</DialogTitle>
        <DialogDescription>
          {editing
            ? "Modifiez les détails de votre bloc de temps"
            : "Créez un bloc de temps pour planifier votre travail"}
        </DialogDescription>
      </DialogHeader>
      <form className="grid gap-4" onSubmit={save} noValidate>
        <FormField label="Titre *" htmlFor="block-title" error={errors.title}>
          <Input
            id="block-title"
            placeholder="Deep Work Session"
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
        </FormField>
        <FormField label="Description" htmlFor="block-description" error={errors.description}>
          <Textarea
            id="block-description"
            placeholder="Décrivez ce bloc de temps..."
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
        </FormField>
        <div className="grid gap-3 sm:grid-cols-2">
          <FormField label="Début *" htmlFor="block-start" error={errors.start}>
            <Input
              id="block-start"
              type="datetime-local"
              className="min-w-0"
              value={start}
              onChange={(e) => setStart(e.target.value)}
            />
          </FormField>
          <FormField label="Fin *" htmlFor="block-end" error={errors.end}>
            <Input
              id="block-end"
              type="datetime-local"
              className="min-w-0"
              value={end}
              onChange={(e) => setEnd(e.target.value)}
            />
          </FormField>
        </div>
        {summary && (
          <div
            role="status"
            data-testid="block-conflicts"
            className="rounded-md border border-red-300 bg-red-50 p-3 text-sm text-red-800 dark:bg-red-950/40 dark:text-red-200"
          >
            <p>
              <strong>Conflit détecté !</strong>
              {summary.sentence}
            </p>
            <ul className="mt-1 list-disc pl-5">
              {summary.lines.map((line, i) => (
                <li key={i}>{line}</li>
              ))}
              {summary.more && <li>{summary.more}</li>}
            </ul>
          </div>
        )}
        <FormField
          label="Couleur"
          htmlFor="block-color"
          hint="La couleur d'affichage dans le calendrier"
        >
          <Select
            id="block-color"
            placeholder="Choisir une couleur"
            options={TIME_BLOCK_COLORS.map(([value, label]) => [value, label] as const)}
            value={color}
            onChange={(e) => setColor(e.target.value)}
          />
        </FormField>
        <RecurrenceField value={recurrence} onChange={setRecurrence} />
        {saveError && (
          <p role="alert" className="text-sm text-destructive">
            Erreur lors de la sauvegarde du bloc de temps
          </p>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Annuler
          </Button>
          <Button type="submit" disabled={saving}>
            {saving ? "Enregistrement..." : editing ? "Mettre à jour" : "Créer"}
          </Button>
        </DialogFooter>
      </form>
    </DialogContent>
  );
}
