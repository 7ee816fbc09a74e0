// Offers a file the program made (an export) to the user. In a browser it is a download; the desktop
// program asks where to put it through its own save dialog.
import { hasBridge, invoke } from "./bridge";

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
  if (hasBridge()) return saveThroughShell(file);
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

/** Text goes as it is; binary data (a picture, a PDF) as base64. */
async function saveThroughShell(file: FileToSave): Promise<SaveOutcome> {
  const text = typeof file.data === "string";
  const data = text ? (file.data as string) : await base64Of(file.data as Blob);
  const outcome = await invoke<string>("dialog.save_file", {
    name: file.name,
    data,
    encoding: text ? "text" : "base64",
  });
  return outcome === "cancelled" ? "cancelled" : "saved";
}

async function base64Of(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = "";
  // Chunks keep each String.fromCharCode call's argument list short.
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}
