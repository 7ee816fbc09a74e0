// The "Export" action: every dated task and every time block written as one iCalendar file and
// offered through the common file saver.
import { toast } from "sonner";
import { useTaskStore, useTimeBlockStore } from "../../../store";
import { saveFile } from "../../../store/saveFile";
import { ICS_MEDIA_TYPE, exportEvents, exportFileName, writeCalendar } from "./ical";

export async function exportCalendar(): Promise<void> {
  try {
    const text = writeCalendar(
      exportEvents(useTaskStore.getState().tasks, useTimeBlockStore.getState().timeblocks),
    );
    const outcome = await saveFile({ name: exportFileName(), type: ICS_MEDIA_TYPE, data: text });
    if (outcome === "saved") toast.success("Calendar exported");
  } catch (error) {
    console.warn("[Calendar] export:", error);
    toast.error("Export failed");
  }
}
