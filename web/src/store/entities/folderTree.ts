// Plain reads over a folder list: the tree's roots and children and the move rule that keeps the
// tree free of cycles (a folder may never sit below itself).
import type { Folder } from "../records";

type Parented = Pick<Folder, "id" | "parent_folder_id">;

/** True when `targetId` is `folderId` itself or lies anywhere below it. */
export function isWithin(
  folders: readonly Parented[],
  targetId: string,
  folderId: string,
): boolean {
  const parentOf = new Map(folders.map((f) => [f.id, f.parent_folder_id ?? null]));
  const seen = new Set<string>();
  // Walk up from the target; a repeated folder means a damaged tree, which ends the walk.
  for (let id: string | null | undefined = targetId; id && !seen.has(id); id = parentOf.get(id)) {
    if (id === folderId) return true;
    seen.add(id);
  }
  return false;
}

/** The folder and every live or deleted folder below it, the folder first. */
export function folderAndDescendants(folders: readonly Parented[], folderId: string): string[] {
  const ids = [folderId];
  for (let i = 0; i < ids.length; i++) {
    for (const f of folders)
      if (f.parent_folder_id === ids[i] && !ids.includes(f.id)) ids.push(f.id);
  }
  return ids;
}

export const liveRoots = <F extends Folder>(folders: readonly F[]) =>
  folders.filter((f) => !f.parent_folder_id && !f.deleted_at);

export const liveChildren = <F extends Folder>(folders: readonly F[], parentId: string) =>
  folders.filter((f) => f.parent_folder_id === parentId && !f.deleted_at);
