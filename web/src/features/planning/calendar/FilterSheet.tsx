// The "Calendar Filters" sheet: event kinds and task priorities, each change merged into the
// calendar's view state at once.
import { Dialog, DialogContent, DialogHeader, DialogTitle } from "../../../ui/Dialog";
import { useCalendarViewStore, type CalendarFilters } from "./viewState";

const SECTIONS: [string, [keyof CalendarFilters, string][]][] = [
  [
    "Types d'événements",
    [
      ["showTasks", "Tâches"],
      ["showTimeBlocks", "Blocs de temps"],
    ],
  ],
  [
    "Priorités",
    [
      ["showHighPriority", "Haute"],
      ["showMediumPriority", "Moyenne"],
      ["showLowPriority", "Basse"],
    ],
  ],
];

export function FilterSheet({ open, onClose }: { open: boolean; onClose(): void }) {
  const filters = useCalendarViewStore((s) => s.filters);
  const setFilters = useCalendarViewStore((s) => s.setFilters);
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent placement="left">
        <DialogHeader>
          <DialogTitle>Calendar Filters</DialogTitle>
        </DialogHeader>
        {SECTIONS.map(([heading, boxes]) => (
          <fieldset key={heading} className="grid gap-2">
            <legend className="mb-1 text-sm font-semibold">{heading}</legend>
            {boxes.map(([key, label]) => (
              <label key={key} className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={filters[key]}
                  onChange={(e) => setFilters({ [key]: e.target.checked })}
                />
                {label}
              </label>
            ))}
          </fieldset>
        ))}
      </DialogContent>
    </Dialog>
  );
}
