// The tab buttons of the kanban screen's tabbed areas.
import * as Tabs from "@radix-ui/react-tabs";

export function TabList({ tabs }: { tabs: readonly (readonly [value: string, label: string])[] }) {
  return (
    <Tabs.List className="inline-flex w-fit gap-1 rounded-md bg-muted p-1">
      {tabs.map(([value, label]) => (
        <Tabs.Trigger
          key={value}
          value={value}
          className="rounded px-3 py-1 text-sm data-[state=active]:bg-background data-[state=active]:shadow"
        >
          {label}
        </Tabs.Trigger>
      ))}
    </Tabs.List>
  );
}
