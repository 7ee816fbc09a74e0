// The suggested priorities of the open tasks, by suggested order: each can be left out before
// "Apply" sets the chosen ones.
import { useMemo, useState } from "react";
import type { Task } from "../../../store";
import { Badge } from "../../../ui/Badge";
import { Button } from "../../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import type { PrioritizationAnswer, PrioritySuggestion } from "./aiAnswers";
import { PRIORITY_NAME, PRIORITY_NAME_TONE } from "./prioritize";

export function PrioritizationDialog(props: {
  answer: PrioritizationAnswer;
  tasks: readonly Task[];
  onClose(): void;
  onApply(chosen: PrioritySuggestion[]): void;
}) {
  const rows = useMemo(() => {
    const byId = new Map(props.tasks.map((t) => [t.id, t]));
    return [...(props.answer.prioritized_tasks ?? [])]
      .sort((a, b) => a.order - b.order)
      .flatMap((s) => {
        const task = byId.get(s.id);
        return task ? [{ suggestion: s, task }] : [];
      });
  }, [props.answer, props.tasks]);
  const [selected, setSelected] = useState(() => new Set(rows.map((r) => r.suggestion.id)));
  const all = selected.size === rows.length && rows.length > 0;
  const toggle = (id: string, on: boolean) =>
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  return (
    <Dialog open onOpenChange={(open) => !open && props.onClose()}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>AI Task Prioritization</DialogTitle>
          <DialogDescription>
            Review and apply the suggested priority changes. Select which changes to apply.
          </DialogDescription>
        </DialogHeader>
        <div className="rounded-md bg-muted p-3 text-sm">
          <p className="font-medium">Prioritization Strategy:</p>
          <p className="text-muted-foreground">{props.answer.overall_strategy}</p>
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input
            type="checkbox"
            checked={all}
            onChange={(e) =>
              setSelected(new Set(e.target.checked ? rows.map((r) => r.suggestion.id) : []))
            }
          />
          Select all ({selected.size}/{rows.length})
        </label>
        <ul className="grid gap-2">
          {rows.map(({ suggestion, task }) => (
            <li key={suggestion.id} className="grid gap-1 rounded-md border p-3">
              <label className="flex min-w-0 items-center gap-2">
                <input
                  type="checkbox"
                  aria-label={task.title}
                  checked={selected.has(suggestion.id)}
                  onChange={(e) => toggle(suggestion.id, e.target.checked)}
                />
                <Badge tone="outline">#{suggestion.order}</Badge>
                <span className="min-w-0 truncate font-medium" title={task.title}>
                  {task.title}
                </span>
                {suggestion.suggested_priority !== task.priority && (
                  <Badge tone="blue">Changed</Badge>
                )}
              </label>
              <div className="flex items-center gap-2 text-sm">
                <Badge tone={PRIORITY_NAME_TONE[task.priority]}>
                  {PRIORITY_NAME[task.priority]}
                </Badge>
                →
                <Badge
                  tone={PRIORITY_NAME_TONE[suggestion.suggested_priority]}
                  data-testid="suggested-priority"
                >
                  {PRIORITY_NAME[suggestion.suggested_priority]}
                </Badge>
              </div>
              <p className="text-sm italic text-muted-foreground">{suggestion.explanation}</p>
            </li>
          ))}
        </ul>
        <DialogFooter>
          <Button variant="outline" onClick={props.onClose}>
            Cancel
          </Button>
          <Button
            disabled={selected.size === 0}
            onClick={() =>
              props.onApply(rows.map((r) => r.suggestion).filter((s) => selected.has(s.id)))
            }
          >
            Apply ({selected.size})
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
