// The suggested prompts of a task: one card per prompt with its category, a copy button and the
// text; "Save to Task" keeps them on the task.
import { Check, Copy } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { Badge, type BadgeTone } from "../../../ui/Badge";
import { Button } from "../../../ui/Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from "../../../ui/Dialog";
import type { PromptCategory, PromptSuggestion } from "./aiAnswers";

const CATEGORY: Record<PromptCategory, { label: string; tone: BadgeTone }> = {
  implementation: { label: "Implementation", tone: "blue" },
  testing: { label: "Testing", tone: "green" },
  documentation: { label: "Documentation", tone: "purple" },
  optimization: { label: "Optimization", tone: "yellow" },
};

const COPIED_MS = 2000;

function PromptCard({ suggestion }: { suggestion: PromptSuggestion }) {
  const [copied, setCopied] = useState(false);
  const category = CATEGORY[suggestion.category] ?? CATEGORY.implementation;
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(suggestion.prompt);
      toast.success("Prompt copied to clipboard");
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      toast.error("Failed to copy prompt");
    }
  };
  const hint = copied ? "Copied!" : "Copy to clipboard";
  return (
    <article className="grid gap-2 rounded-md border p-3" data-testid="prompt-suggestion">
      <div className="flex items-start gap-2">
        <h3 className="min-w-0 flex-1 break-words font-medium">{suggestion.title}</h3>
        <Badge tone={category.tone}>{category.label}</Badge>
        <Button variant="ghost" size="icon" title={hint} aria-label={hint} onClick={copy}>
          {copied ? <Check aria-hidden /> : <Copy aria-hidden />}
        </Button>
      </div>
      <p className="whitespace-pre-wrap break-words text-sm text-muted-foreground">
        {suggestion.prompt}
      </p>
    </article>
  );
}

export function PromptSuggestionsDialog(props: {
  prompts: PromptSuggestion[];
  onClose(): void;
  onSave(): void;
}) {
  return (
    <Dialog open onOpenChange={(open) => !open && props.onClose()}>
      <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>AI Prompt Suggestions</DialogTitle>
          <DialogDescription>
            Here are {props.prompts.length} implementation prompts generated for your task. Click to
            copy and use with your preferred AI assistant.
          </DialogDescription>
        </DialogHeader>
        <div className="grid gap-3">
          {props.prompts.map((suggestion, i) => (
            <PromptCard key={i} suggestion={suggestion} />
          ))}
        </div>
        <DialogFooter className="items-center sm:justify-between">
          <p className="text-xs text-muted-foreground">
            Tip: Use these prompts with ChatGPT, Claude, or any AI assistant
          </p>
          <Button onClick={props.onSave}>Save to Task</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
