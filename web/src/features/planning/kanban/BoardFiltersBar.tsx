// The filter bar above the columns: search, and a "Filtres" panel (priorities, AI-made tasks,
// overdue, tags) with the number of active criteria on its button.
import * as Popover from "@radix-ui/react-popover";
import { Filter, Search, X } from "lucide-react";
import type { TaskPriority } from "../../../store";
import { Button } from "../../../ui/Button";
import { Input } from "../../../ui/Input";
import { PRIORITIES, PRIORITY_LABEL } from "../../tasks/labels";
import { INITIAL_FILTERS, activeFilterCount, nextAiFilter, type BoardFilters } from "./boardView";

export interface BoardFiltersBarProps {
  filters: BoardFilters;
  tags: readonly string[];
  onChange(filters: BoardFilters): void;
}

const toggled = <T,>(list: readonly T[], value: T) =>
  list.includes(value) ? list.filter((item) => item !== value) : [...list, value];

function Check({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange(): void;
}) {
  return (
    <label className="flex items-center gap-2 text-sm">
      <input type="checkbox" checked={checked} onChange={onChange} className="size-4" />
      {label}
    </label>
  );
}

export function BoardFiltersBar({ filters, tags, onChange }: BoardFiltersBarProps) {
  const active = activeFilterCount(filters);
  const reset = () => onChange(INITIAL_FILTERS);
  return (
    <div className="flex flex-wrap items-center gap-2">
      <div className="relative w-full max-w-xs">
        <Search className="absolute left-2 top-2.5 size-4 text-muted-foreground" aria-hidden />
        <Input
          aria-label="Rechercher des tâches"
          placeholder="Rechercher des tâches..."
          className="pl-8 pr-8"
          value={filters.search}
          onChange={(e) => onChange({ ...filters, search: e.target.value })}
        />
        {filters.search && (
          <button
            type="button"
            aria-label="Effacer la recherche"
            className="absolute right-2 top-2.5 text-muted-foreground"
            onClick={() => onChange({ ...filters, search: "" })}
          >
            <X className="size-4" />
          </button>
        )}
      </div>
      <Popover.Root>
        <Popover.Trigger asChild>
          <Button variant="outline" size="sm">
            <Filter /> Filtres
            {active > 0 && (
              <span className="rounded-full bg-primary px-1.5 text-xs text-primary-foreground">
                {active}
              </span>
            )}
          </Button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content
            align="start"
            sideOffset={4}
            className="z-50 grid max-h-[70vh] w-72 gap-3 overflow-y-auto rounded-md border bg-popover p-4 shadow-md"
          >
            <div className="flex items-center justify-between">
              <h4 className="font-semibold">Filtres</h4>
              {active > 0 && (
                <Button variant="ghost" size="sm" onClick={reset}>
                  Réinitialiser
                </Button>
              )}
            </div>
            <fieldset className="grid gap-1.5">
              <legend className="mb-1 text-sm font-medium">Priorité</legend>
              {PRIORITIES.map((priority: TaskPriority) => (
                <Check
                  key={priority}
                  label={PRIORITY_LABEL[priority]}
                  checked={filters.priorities.includes(priority)}
                  onChange={() =>
                    onChange({ ...filters, priorities: toggled(filters.priorities, priority) })
                  }
                />
              ))}
            </fieldset>
            <fieldset className="grid gap-1.5">
              <legend className="mb-1 text-sm font-medium">Tâches IA</legend>
              <Check
                label="Générées par IA uniquement"
                checked={filters.aiGenerated === true}
                onChange={() =>
                  onChange({ ...filters, aiGenerated: nextAiFilter(filters.aiGenerated) })
                }
              />
            </fieldset>
            <fieldset className="grid gap-1.5">
              <legend className="mb-1 text-sm font-medium">Date d'échéance</legend>
              <Check
                label="En retard uniquement"
                checked={filters.overdue}
                onChange={() => onChange({ ...filters, overdue: !filters.overdue })}
              />
            </fieldset>
            {tags.length > 0 && (
              <fieldset className="grid gap-1.5">
                <legend className="mb-1 text-sm font-medium">Tags</legend>
                {tags.map((tag) => (
                  <Check
                    key={tag}
                    label={`#${tag}`}
                    checked={filters.tags.includes(tag)}
                    onChange={() => onChange({ ...filters, tags: toggled(filters.tags, tag) })}
                  />
                ))}
              </fieldset>
            )}
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
      {active > 0 && (
        <Button variant="ghost" size="sm" onClick={reset}>
          Effacer
        </Button>
      )}
    </div>
  );
}
