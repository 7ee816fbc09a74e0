// Shapes of the records the local database keeps for tasks, notes, folders, their links and the
// queue of writes owed to the backend. Dates are Date values here; ISO text exists only at the
// backend boundary (mapping.ts). `synced`, `remote_version` and `unsynced_base` are local-only
// and never sent.

/** Local-only bookkeeping of a mirrored record. */
export interface SyncState {
  synced: boolean;
  /** The backend's `version` of the row this local state was last taken from or sent as. */
  remote_version?: number;
  /** Fields changed locally since then, with their values as of `remote_version`. */
  unsynced_base?: Record<string, unknown>;
}

export type TaskStatus = "todo" | "in-progress" | "done";
export type TaskPriority = "low" | "medium" | "high";

export interface Task extends SyncState {
  id: string;
  user_id: string;
  title: string;
  description?: string | null;
  status: TaskStatus;
  priority: TaskPriority;
  due_date?: Date | null;
  start_time?: Date | null;
  end_time?: Date | null;
  all_day?: boolean | null;
  completed_at?: Date | null;
  recurrence_rule?: string | null;
  recurrence_end_date?: Date | null;
  recurrence_exceptions?: string[];
  github_url?: string | null;
  ai_generated?: boolean;
  ai_prompts?: string[];
  tags?: string[];
  parent_task_id?: string | null;
  board_id?: string | null;
  column_id?: string | null;
  board_position?: number | null;
  moved_to_column_at?: Date | null;
  version: number;
  created_at: Date;
  updated_at: Date;
  deleted_at?: Date | null;
}

/** The editor's block document: the wrapped form every local write stores. */
export interface WrappedBlocks {
  blocks: unknown[];
  version: 1;
}

export interface Note extends SyncState {
  id: string;
  user_id: string;
  title: string;
  content: string;
  content_blocks?: WrappedBlocks | unknown[] | null;
  content_format: "blocks" | "markdown";
  template_type?: string | null;
  tags?: string[];
  version: number;
  created_at: Date;
  updated_at: Date;
  deleted_at?: Date | null;
}

export interface Folder extends SyncState {
  id: string;
  user_id: string;
  name: string;
  description?: string | null;
  parent_folder_id?: string | null;
  color?: string | null;
  icon?: string | null;
  version: number;
  created_at: Date;
  updated_at: Date;
  deleted_at?: Date | null;
}

export interface TaskFolderLink {
  id?: number;
  task_id: string;
  folder_id: string;
  created_at: Date;
}

export interface NoteFolderLink {
  id?: number;
  note_id: string;
  folder_id: string;
  created_at: Date;
}

export type SyncOperation = "create" | "update" | "delete";

/** One write still owed to the backend. */
export interface SyncEntry {
  id?: number;
  entity_type: string;
  entity_id: string;
  operation: SyncOperation;
  data: Record<string, unknown>;
  timestamp: Date;
  retry_count: number;
  /** The account whose change this is; replays send only the signed-in account's entries. */
  user_id?: string;
}
