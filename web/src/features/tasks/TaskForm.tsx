// The task editor (`TaskForm`) for a new task or an edit: fields, their French validation
// messages, time blocking, recurrence and tags. Saving goes through the task store; the selected
// folder receives a new task.
import { useRef, useState } from "react";
import { Controller, useForm, useWatch } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { X } from "lucide-react";
import { addHours, endOfDay, startOfDay } from "date-fns";
import { useTaskStore, type Task } from "../../store";
import { rRuleToPattern, type RecurrencePattern } from "../../store/entities/recurrence";
import { Button } from "../../ui/Button";
import { Badge } from "../../ui/Badge";
import { Input, Textarea } from "../../ui/Input";
import { DateTimePicker } from "../../ui/DateTimePicker";
import { FormField as Field } from "../../ui/FormField";
import { Select } from "../../ui/Select";
import { RecurrenceField } from "./RecurrenceField";
import { PRIORITY_OPTIONS, STATUS_OPTIONS } from "./labels";
import {
  formDefaults,
  formToTaskFields,
  taskFormSchema,
  type TaskFormValues,
} from "./taskFormSchema";

export interface TaskFormProps {
  task?: Task;
  folderId?: string;
  onDone(): void;
  onCancel(): void;
}

export function TaskForm({ task, folderId, onDone, onCancel }: TaskFormProps) {
  const { addTask, updateTask } = useTaskStore.getState();
  const [recurrence, setRecurrence] = useState<RecurrencePattern | undefined>(() =>
    task?.recurrence_rule ? rRuleToPattern(task.recurrence_rule) : undefined,
  );
  const [tagDraft, setTagDraft] = useState("");
  // An end the form filled in itself follows the start until the user picks one.
  const endFollowsStart = useRef(false);
  const form = useForm<TaskFormValues>({
    resolver: zodResolver(taskFormSchema),
    defaultValues: formDefaults(task),
    mode: "onSubmit",
    reValidateMode: "onChange",
  });
  const { register, control, handleSubmit, setValue, getValues, formState } = form;
  const errors = formState.errors;
  const blocking = useWatch({ control, name: "time_blocking" });
  const start = useWatch({ control, name: "start_time" });
  const tags = useWatch({ control, name: "tags" });

  const submit = handleSubmit(async (values) => {
    const fields = formToTaskFields(values, recurrence);
    try {
      if (task) await updateTask(task.id, fields);
      else await addTask({ ...fields, ai_generated: false, ai_prompts: [] }, folderId);
      onDone();
    } catch {
      // the store keeps the message; the form only leaves its saving state
    }
  });

  const addTag = () => {
    const name = tagDraft.trim();
    if (name && !tags.includes(name)) setValue("tags", [...tags, name]);
    setTagDraft("");
  };

  return (
    <form onSubmit={submit} className="grid gap-4" noValidate>
      <Field label="Titre *" htmlFor="task-title" error={errors.title?.message}>
        <Input
          id="task-title"
          placeholder="Ex: Terminer la présentation client"
          {...register("title")}
        />
      </Field>
      <Field label="Description" htmlFor="task-description" error={errors.description?.message}>
        <Textarea
          id="task-description"
          rows={3}
          placeholder="Ajoutez plus de détails sur cette tâche..."
          {...register("description")}
        />
      </Field>
      <Field label="Date d'échéance (optionnelle)">
        <Controller
          control={control}
          name="due_date"
          render={({ field }) => (
            <DateTimePicker
              aria-label="Date d'échéance"
              value={field.value}
              onChange={field.onChange}
            />
          )}
        />
      </Field>
      <label className="flex items-center justify-between gap-4 rounded-md border p-3">
        <span className="grid">
          <span className="text-sm font-medium">Time blocking</span>
          <span className="text-xs text-muted-foreground">Planifier un créneau horaire précis</span>
        </span>
        <input
          type="checkbox"
          role="switch"
          aria-label="Time blocking"
          {...register("time_blocking")}
        />
      </label>
      {blocking && (
        <div className="grid gap-3 md:grid-cols-2">
          <Field label="Heure de début" error={errors.start_time?.message}>
            <Controller
              control={control}
              name="start_time"
              render={({ field }) => (
                <DateTimePicker
                  aria-label="Heure de début"
                  withTime
                  placeholder="Sélectionner date et heure"
                  value={field.value}
                  onChange={(value) => {
                    field.onChange(value);
                    if (value && (!getValues("end_time") || endFollowsStart.current)) {
                      endFollowsStart.current = true;
                      setValue("end_time", addHours(value, 1), {
                        shouldValidate: formState.isSubmitted,
                      });
                    }
                  }}
                />
              )}
            />
          </Field>
          <Field label="Heure de fin" error={errors.end_time?.message}>
            <Controller
              control={control}
              name="end_time"
              render={({ field }) => (
                <DateTimePicker
                  aria-label="Heure de fin"
                  withTime
                  placeholder="Sélectionner date et heure"
                  minDate={start}
                  value={field.value}
                  onChange={(value) => {
                    endFollowsStart.current = false;
                    field.onChange(value);
                  }}
                />
              )}
            />
          </Field>
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              {...register("all_day", {
                onChange: (event) => {
                  if (!event.target.checked) return;
                  const [s, e] = [getValues("start_time"), getValues("end_time")];
                  if (s) setValue("start_time", startOfDay(s));
                  if (e) setValue("end_time", endOfDay(e));
                },
              })}
            />
            Toute la journée
          </label>
        </div>
      )}
      <div className="grid gap-3 sm:grid-cols-2">
        <Field label="Statut *" htmlFor="task-status" error={errors.status?.message}>
          <Select
            id="task-status"
            placeholder="Sélectionner un statut"
            options={STATUS_OPTIONS}
            {...register("status")}
          />
        </Field>
        <Field label="Priorité *" htmlFor="task-priority" error={errors.priority?.message}>
          <Select
            id="task-priority"
            placeholder="Sélectionner une priorité"
            options={PRIORITY_OPTIONS}
            {...register("priority")}
          />
        </Field>
      </div>
      <RecurrenceField value={recurrence} onChange={setRecurrence} />
      <Field label="Lien GitHub/GitLab" htmlFor="task-github">
        <Input
          id="task-github"
          type="url"
          placeholder="https://github.com/owner/repo/issues/1"
          {...register("github_url")}
        />
      </Field>
      <Field label="Tags" htmlFor="task-tags">
        <div className="flex flex-wrap gap-1">
          {tags.map((tag) => (
            <Badge key={tag} className="gap-1">
              {tag}
              <button
                type="button"
                aria-label={`Retirer ${tag}`}
                onClick={() =>
                  setValue(
                    "tags",
                    tags.filter((t) => t !== tag),
                  )
                }
              >
                <X className="size-3" />
              </button>
            </Badge>
          ))}
        </div>
        <Input
          id="task-tags"
          placeholder="Ajouter des tags..."
          value={tagDraft}
          onChange={(e) => setTagDraft(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" || e.key === ",") {
              e.preventDefault();
              addTag();
            }
          }}
          onBlur={addTag}
        />
      </Field>
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onCancel}>
          Annuler
        </Button>
        <Button type="submit" disabled={formState.isSubmitting}>
          {formState.isSubmitting ? "Enregistrement..." : task ? "Mettre à jour" : "Créer la tâche"}
        </Button>
      </div>
    </form>
  );
}
