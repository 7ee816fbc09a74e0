// The template chooser of a new note: the six templates as cards (a click chooses one), and a
// preview of a template's content rendered as markdown beside the list.
import { useMemo, useState } from "react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { Check, Eye } from "lucide-react";
import { Button } from "../../ui/Button";
import { cn } from "../../ui/cn";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../ui/Dialog";
import { noteTemplates, type NoteTemplate } from "./noteTemplates";

export interface TemplateChooserProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onChoose(template: NoteTemplate): void;
}

export function TemplateChooser({ open, onOpenChange, onChoose }: TemplateChooserProps) {
  const [previewId, setPreviewId] = useState<string | null>(null);
  // Dated on opening, and not worked out again at every render of the list behind the dialog.
  const templates = useMemo(() => (open ? noteTemplates() : []), [open]);
  const preview = templates.find((t) => t.id === previewId);
  const close = (next: boolean) => {
    if (!next) setPreviewId(null);
    onOpenChange(next);
  };
  const choose = (template: NoteTemplate) => {
    close(false);
    onChoose(template);
  };

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent size="xl" className={cn(preview && "max-w-5xl")}>
        <DialogHeader>
          <DialogTitle>Choisir un modèle de note</DialogTitle>
          <DialogDescription>
            Sélectionnez un modèle pour démarrer rapidement ou créez une note vierge
          </DialogDescription>
        </DialogHeader>
        <div className={cn("grid gap-4", preview && "md:grid-cols-2")}>
          <ul className="grid gap-2 sm:grid-cols-2">
            {templates.map((template) => (
              <li key={template.id}>
                <div
                  role="button"
                  tabIndex={0}
                  className="flex h-full cursor-pointer items-start gap-3 rounded-lg border p-3 hover:bg-accent"
                  onClick={() => choose(template)}
                  onKeyDown={(e) => e.key === "Enter" && choose(template)}
                >
                  <template.icon className="mt-0.5 size-5 shrink-0 text-primary" aria-hidden />
                  <span className="grid min-w-0 flex-1">
                    <span className="font-medium">{template.name}</span>
                    <span className="text-xs text-muted-foreground">{template.description}</span>
                  </span>
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={`Aperçu : ${template.name}`}
                    onClick={(e) => {
                      e.stopPropagation();
                      setPreviewId(template.id);
                    }}
                  >
                    {previewId === template.id ? <Check /> : <Eye />}
                  </Button>
                </div>
              </li>
            ))}
          </ul>
          {preview && (
            <section className="grid max-h-[60vh] content-start gap-2 overflow-y-auto rounded-lg border p-4">
              <div className="flex items-start justify-between gap-2">
                <div>
                  <h3 className="font-semibold">{preview.name}</h3>
                  <p className="text-xs text-muted-foreground">{preview.description}</p>
                </div>
                <Button size="sm" onClick={() => choose(preview)}>
                  Utiliser ce modèle
                </Button>
              </div>
              {preview.defaultContent ? (
                <div className="grid gap-1 text-sm [&_h1]:text-xl [&_h1]:font-bold [&_h2]:text-lg [&_h2]:font-semibold [&_h3]:font-semibold [&_ol]:list-decimal [&_ol]:pl-5 [&_pre]:rounded [&_pre]:bg-muted [&_pre]:p-2 [&_td]:border [&_td]:px-2 [&_th]:border [&_th]:px-2 [&_ul]:list-disc [&_ul]:pl-5">
                  <Markdown remarkPlugins={[remarkGfm]}>{preview.defaultContent}</Markdown>
                </div>
              ) : (
                <p className="text-sm text-muted-foreground">
                  Note vierge - Commencez à écrire librement
                </p>
              )}
            </section>
          )}
        </div>
        <DialogFooter className="items-center sm:justify-between">
          <p className="text-xs text-muted-foreground">
            {preview ? (
              "Cliquez sur un template pour le sélectionner"
            ) : (
              <>
                Cliquez sur l'icône <Eye className="inline size-3" aria-label="aperçu" /> pour voir
                un aperçu
              </>
            )}
          </p>
          <Button variant="outline" onClick={() => close(false)}>
            Annuler
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
