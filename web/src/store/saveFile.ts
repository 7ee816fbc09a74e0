// Offers a file the program made (an export) to the user. In a browser it is a download; the desktop
// program asks where to put it through its own save dialog.

export interface FileToSave {
  /** Suggested file name, extension included. */
  name: string;
  /** Media type, e.g. "text/csv;charset=utf-8;". */
  type: string;
  data: Blob | string;
}

/** "cancelled" when the user closed the save dialog; a browser download always counts as saved. */
export type SaveOutcome = "saved" | "cancelled";

export async function saveFile(file: FileToSave): Promise<SaveOutcome> {
  const blob =
    typeof file.data === "string" ? new Blob([file.data], { type: file.type }) : file.data;
  download(file.name, blob);
  return "saved";
}

function download(name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  document.body.append(link);
  link.click();
  link.remove();
  // The click has handed the blob to the download; the address can go once the event loop turns.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
