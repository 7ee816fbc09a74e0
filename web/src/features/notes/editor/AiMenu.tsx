// The editor's "IA" menu: the six writing commands, disabled while one runs. The selection is read
// when the menu opens, so the command works on what was selected then.
import { Loader2, Sparkles } from "lucide-react";
import { Button } from "../../../ui/Button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../../ui/DropdownMenu";
import { NOTE_COMMANDS, type NoteCommandId } from "./aiCommands";

export interface AiMenuProps {
  running: boolean;
  /** The selected text when the menu opened (empty: none). */
  selection: string;
  onOpen(): void;
  onCommand(command: NoteCommandId): void;
}

export function AiMenu({ running, selection, onOpen, onCommand }: AiMenuProps) {
  return (
    <DropdownMenu onOpenChange={(open) => open && onOpen()}>
      <DropdownMenuTrigger asChild>
        <Button variant="outline" size="sm" disabled={running}>
          {running ? <Loader2 className="animate-spin" /> : <Sparkles />}
          {running ? "Génération..." : "IA"}
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-72">
        <DropdownMenuLabel>Commandes IA</DropdownMenuLabel>
        {NOTE_COMMANDS.map((command) => (
          <DropdownMenuItem key={command.id} onSelect={() => onCommand(command.id)}>
            <span className="grid">
              <span className="font-medium">{command.label}</span>
              <span className="text-xs text-muted-foreground">{command.description}</span>
            </span>
          </DropdownMenuItem>
        ))}
        {!selection.trim() && (
          <>
            <DropdownMenuSeparator />
            <p className="px-2 py-1.5 text-xs text-muted-foreground">
              Sélectionnez du texte pour cibler une partie spécifique
            </p>
          </>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
