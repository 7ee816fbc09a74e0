// Export of the current board as a picture, a PDF page, JSON, CSV or Markdown, offered through
// the platform's save (a download, or the desktop program's save dialog).
import { useState } from "react";
import { toast } from "sonner";
import { useBoardStore, useTaskStore } from "../../../store";
import { saveFile, type FileToSave } from "../../../store/saveFile";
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
import { Spinner } from "../../../ui/PageLoading";
import { afterPaint } from "../../../ui/afterPaint";
import { boardPdf, pngBlob, renderBoardArea } from "./boardPicture";
import {
  boardCsv,
  boardJson,
  boardMarkdown,
  exportFileName,
  exportedTasks,
  type ExportFormat,
} from "./exportFormats";

const FORMATS: { key: ExportFormat; label: string; help: string; done: string }[] = [
  {
    key: "image",
    label: "Image (PNG)",
    help: "Export as a high-quality image file",
    done: "image",
  },
  {
    key: "pdf",
    label: "PDF Document",
    help: "Export as a PDF document for printing or sharing",
    done: "PDF",
  },
  {
    key: "json",
    label: "JSON Data",
    help: "Export structured data for backup or integration",
    done: "JSON",
  },
  {
    key: "csv",
    label: "CSV Spreadsheet",
    help: "Export tasks as a spreadsheet for Excel or Google Sheets",
    done: "CSV",
  },
  {
    key: "markdown",
    label: "Markdown",
    help: "Export as Markdown document for documentation",
    done: "Markdown",
  },
];

export interface BoardExportDialogProps {
  open: boolean;
  onClose(): void;
  boardId: string;
}

/** The steps of an export: the pictures draw the whole board, then encode it; then the save. */
const STEPS: Record<ExportFormat, number> = { image: 3, pdf: 3, json: 2, csv: 2, markdown: 2 };

/**
 * The file of one format for the board as the stores hold it now; `step` is told of each step
 * begun (from 1) and lets it paint before the step holds the thread.
 */
async function buildFile(
  boardId: string,
  fmt: ExportFormat,
  step: (at: number) => Promise<void>,
): Promise<FileToSave> {
  const board = useBoardStore.getState().getBoard(boardId);
  if (!board) throw new Error("Board not found");
  const columns = useBoardStore.getState().getColumnsForBoard(boardId);
  const tasks = exportedTasks(board, useTaskStore.getState().tasks);
  const name = exportFileName(board.title, fmt);
  await step(1);
  switch (fmt) {
    case "image": {
      const picture = await renderBoardArea();
      await step(2);
      return { name, type: "image/png", data: await pngBlob(picture) };
    }
    case "pdf": {
      const picture = await renderBoardArea();
      await step(2);
      return { name, type: "application/pdf", data: boardPdf(board, picture) };
    }
    case "json":
      return { name, type: "application/json", data: boardJson(board, columns, tasks) };
    case "csv":
      return { name, type: "text/csv;charset=utf-8;", data: boardCsv(columns, tasks) };
    case "markdown":
      return {
        name,
        type: "text/markdown;charset=utf-8;",
        data: boardMarkdown(board, columns, tasks),
      };
  }
}

export default function BoardExportDialog({ open, onClose, boardId }: BoardExportDialogProps) {
  const [chosen, setChosen] = useState<ExportFormat>("image");
  const [step, setStep] = useState<{ at: number; of: number } | null>(null);
  const exporting = step !== null;

  async function run() {
    const format = chosen;
    const showStep = async (at: number) => {
      setStep({ at, of: STEPS[format] });
      // Let the step paint before a long render holds the thread.
      await afterPaint();
    };
    try {
      const file = await buildFile(boardId, format, showStep);
      await showStep(STEPS[format]);
      if ((await saveFile(file)) === "cancelled") return;
      toast.success(`Board exported as ${FORMATS.find((f) => f.key === format)!.done}`);
      onClose();
    } catch (error) {
      toast.error(
        error instanceof Error && error.message === "Board not found"
          ? "Board not found"
          : "Failed to export board",
      );
    } finally {
      setStep(null);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !exporting && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Export Board</DialogTitle>
          <DialogDescription>Choose a format to export your Kanban board</DialogDescription>
        </DialogHeader>
        <div className="grid gap-2" role="radiogroup" aria-label="Format">
          {FORMATS.map((f) => (
            <button
              key={f.key}
              type="button"
              role="radio"
              aria-checked={chosen === f.key}
              onClick={() => setChosen(f.key)}
              className={cn(
                "grid rounded-md border p-3 text-left",
                chosen === f.key && "border-primary bg-primary/5",
              )}
            >
              <span className="font-medium">{f.label}</span>
              <span className="text-xs text-muted-foreground">{f.help}</span>
            </button>
          ))}
        </div>
        <DialogFooter>
          <Button variant="outline" disabled={exporting} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={exporting} onClick={() => void run()} aria-busy={exporting}>
            {exporting && <Spinner className="size-4" />}
            {step ? `Exporting... ${step.at}/${step.of}` : "Export"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
