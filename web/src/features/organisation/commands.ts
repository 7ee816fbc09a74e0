// The organisation feature's commands: "Create New Folder" makes a top-level folder named
// "New Folder" at once; a failure is told in a toast.
import { toast } from "sonner";
import { useFolderStore } from "../../store";
import type { Command } from "../../frame/commands";

export const organisationCommands: readonly Command[] = [
  {
    name: "action-new-folder",
    label: "Create New Folder",
    keywords: ["new", "create", "add", "folder"],
    palette: "Actions",
    perform: () => {
      useFolderStore
        .getState()
        .addFolder({ name: "New Folder" })
        .catch((error: unknown) =>
          toast.error("Erreur lors de la création du dossier", {
            description: error instanceof Error ? error.message : undefined,
          }),
        );
    },
  },
];
