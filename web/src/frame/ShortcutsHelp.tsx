// The shortcuts help dialog: every entry of the command table that has keys, by group, as key caps
// joined by "+", the modifier written Cmd on Apple systems and Ctrl elsewhere.
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "../ui/Dialog";
import { commands } from "../app/commands";
import { helpGroups, isMacPlatform } from "./commands";

function Key({ children }: { children: string }) {
  return <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-xs">{children}</kbd>;
}

export function KeyCaps({ keys, isMac }: { keys: readonly string[]; isMac: boolean }) {
  return (
    <span className="inline-flex items-center gap-1">
      {keys.map((key, index) => (
        <span key={index} className="inline-flex items-center gap-1">
          {index > 0 && <span className="text-xs text-muted-foreground">+</span>}
          <Key>{key === "mod" ? (isMac ? "Cmd" : "Ctrl") : key}</Key>
        </span>
      ))}
    </span>
  );
}

export function ShortcutsHelp({
  open,
  onOpenChange,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
}) {
  const isMac = isMacPlatform();
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent size="xl">
        <DialogHeader>
          <DialogTitle>Keyboard Shortcuts</DialogTitle>
          <DialogDescription>Master these shortcuts to boost your productivity</DialogDescription>
        </DialogHeader>
        <div className="grid gap-6 sm:grid-cols-2">
          {helpGroups.map((group) => (
            <section key={group}>
              <h3 className="mb-2 text-sm font-semibold">{group}</h3>
              <ul className="space-y-1.5">
                {commands
                  .filter((command) => command.help?.group === group && command.keys)
                  .map((command) => (
                    <li
                      key={command.name}
                      className="flex items-center justify-between gap-4 text-sm"
                    >
                      <span className="text-muted-foreground">{command.help!.description}</span>
                      <KeyCaps keys={command.keys!} isMac={isMac} />
                    </li>
                  ))}
              </ul>
            </section>
          ))}
        </div>
        <p className="border-t pt-3 text-center text-xs text-muted-foreground">
          Press <Key>Escape</Key> to close this dialog
        </p>
      </DialogContent>
    </Dialog>
  );
}
