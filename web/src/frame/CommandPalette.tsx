// The command palette: a search field over the command table's palette entries, in four groups.
// Entries match by label or keyword (commands.ts); choosing one closes the palette, then runs it.
// Entries whose feature is not built yet are listed disabled with their hint.
import { Command } from "cmdk";
import { useState } from "react";
import { useLocation } from "react-router";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "../ui/Dialog";
import { cn } from "../ui/cn";
import { commands } from "../app/commands";
import {
  paletteEntries,
  paletteGroups,
  type CommandContext,
  type Command as Entry,
} from "./commands";

export function CommandPalette({
  open,
  onOpenChange,
  context,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  context: CommandContext;
}) {
  const [query, setQuery] = useState("");
  const { pathname } = useLocation();
  const entries = paletteEntries(commands, query);

  const choose = (entry: Entry) => {
    if (entry.unavailable || !entry.perform) return;
    onOpenChange(false);
    entry.perform(context);
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (next) setQuery("");
        onOpenChange(next);
      }}
    >
      <DialogContent className="max-w-xl gap-0 overflow-hidden p-0" hideClose>
        <DialogTitle className="sr-only">Command palette</DialogTitle>
        <DialogDescription className="sr-only">Type a command or search...</DialogDescription>
        <Command shouldFilter={false} vimBindings={false} loop label="Command palette">
          <Command.Input
            value={query}
            onValueChange={setQuery}
            placeholder="Type a command or search..."
            className="h-12 w-full border-b bg-transparent px-4 text-sm outline-none placeholder:text-muted-foreground"
          />
          <Command.List className="max-h-96 overflow-y-auto p-2">
            <Command.Empty className="py-6 text-center text-sm">No results found.</Command.Empty>
            {paletteGroups.map((group) => {
              const inGroup = entries.filter((entry) => entry.palette === group);
              if (inGroup.length === 0) return null;
              return (
                <Command.Group
                  key={group}
                  heading={group}
                  className="[&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:text-muted-foreground"
                >
                  {inGroup.map((entry) => (
                    <Command.Item
                      key={entry.name}
                      value={entry.name}
                      disabled={!!entry.unavailable}
                      onSelect={() => choose(entry)}
                      data-current={entry.route === pathname || undefined}
                      className={cn(
                        "flex cursor-default items-center justify-between gap-2 rounded-md px-2 py-2 text-sm",
                        "data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground",
                        "data-[disabled=true]:opacity-50",
                        entry.route === pathname && "font-semibold text-primary",
                      )}
                    >
                      <span>{entry.label}</span>
                      {entry.unavailable && (
                        <span className="text-xs text-muted-foreground">{entry.unavailable}</span>
                      )}
                    </Command.Item>
                  ))}
                </Command.Group>
              );
            })}
          </Command.List>
        </Command>
      </DialogContent>
    </Dialog>
  );
}
