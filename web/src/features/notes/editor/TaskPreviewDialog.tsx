// `TaskPreviewDialog`: the tasks an AI command extracted, for review before they are created. All
// start selected; saving creates the selected ones through the task store, all at once.
import { useState } from "react";
import { toast } from "sonner";
import { useTaskStore } from "../../../store";
import { Badge, type BadgeTone } from "../../../ui/Badge";
import { Button } from "../../../ui/Button";
import { cn } from "../../../ui/cn";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import type { GeneratedTask } from "./aiCommands";

const PRIORITY_TONE: Record<string, BadgeTone> = { high: "red", medium: "yellow", low: "blue" };

export interface TaskPreviewDialogProps {
  tasks: GeneratedTask[];
  open: boolean;
  onOpenChange(open: boolean): void;
  onSaved(): void;
  /** A line under the description (for example who computed the tasks). */
  notice?: string;
}

export function TaskPreviewDialog({
  tasks,
  open,
  onOpenChange,
  onSaved,
  notice,
}: TaskPreviewDialogProps) {
  const everyTask = () => new Set(tasks.map((_, i) => i));
  const [selected, setSelected] = useState<Set<number>>(everyTask);
  const [saving, setSaving] = useState(false);
  // A new list starts with every task selected.
  const [shownTasks, setShownTasks] = useState(tasks);
  if (shownTasks !== tasks) {
    setShownTasks(tasks);
    setSelected(everyTask());
  }

  const allSelected = tasks.length > 0 && selected.size === tasks.length;
  const toggle = (i: number) =>
    setSelected((s) => {
      const next = new Set(s);
      if (!next.delete(i)) next.add(i);
      return next;
    });

  async function save() {
    if (selected.size === 0) {
      toast.error("No tasks selected", { description: "Please select at least one task to save." });
      return;
    }
    setSaving(true);
    try {
      const chosen = tasks.filter((_, i) => selected.has(i));
      const { addTask } = useTaskStore.getState();
      await Promise.all(
        chosen.map((task) =>
          addTask({
            title: task.title,
            description: task.description,
            status: "todo",
            priority: task.priority,
            tags: task.tags,
            ai_generated: true,
            ai_prompts: [],
          }),
        ),
      );
      const n = chosen.length;
      toast.success("Tasks saved successfully", {
        description: `Created ${n} new task${n > 1 ? "s" : ""}`,
      });
      onOpenChange(false);
      onSaved();
    } catch (error) {
      toast.error("Failed to save tasks", {
        description: (error instanceof Error && error.message) || "Please try again.",
      });
    } finally {
      setSaving(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="wide">
        <DialogHeader>
          <DialogTitle>Review Generated Tasks</DialogTitle>
          <DialogDescription>
            Select the tasks you want to add to your project. You can edit them later.
          </DialogDescription>
          {notice && <p className="text-xs text-muted-foreground">{notice}</p>}
        </DialogHeader>
        <label className="flex items-center gap-2 text-sm font-medium">
          <input
            type="checkbox"
            checked={allSelected}
            onChange={() => setSelected(allSelected ? new Set() : everyTask())}
          />
          Select all ({selected.size}/{tasks.length})
        </label>
        <ul className="grid gap-2">
          {tasks.map((task, i) => (
            <li key={i} className={cn("rounded-md border p-3", !selected.has(i) && "opacity-50")}>
              <label className="flex items-start gap-3">
                <input
                  type="checkbox"
                  className="mt-1"
                  checked={selected.has(i)}
                  onChange={() => toggle(i)}
                />
                <span className="grid min-w-0 gap-1">
                  <span className="flex flex-wrap items-center gap-2">
                    <span className="font-medium">{task.title}</span>
                    <Badge tone={PRIORITY_TONE[task.priority] ?? "neutral"}>{task.priority}</Badge>
                    <span className="text-xs text-muted-foreground">~{task.estimated_hours}h</span>
                  </span>
                  {task.description && (
                    <span className="text-sm text-muted-foreground">{task.description}</span>
                  )}
                  {task.tags.length > 0 && (
                    <span className="flex flex-wrap gap-1">
                      {task.tags.map((tag) => (
                        <Badge key={tag} tone="outline">
                          {tag}
                        </Badge>
                      ))}
                    </span>
                  )}
                </span>
              </label>
            </li>
          ))}
        </ul>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={saving || selected.size === 0} onClick={() => void save()}>
            {saving ? "Saving..." : `Save${selected.size > 0 ? ` (${selected.size})` : ""}`}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
