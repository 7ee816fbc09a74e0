// The local database OrvantaDB in the web view's IndexedDB: every record the user works with
// (tasks, notes, folders and their links, boards, time blocks, ...) and the queue of writes still
// owed to the backend (`syncQueue`). One shared instance, `db`, opened on first use at version 18;
// an older database is upgraded in that first open with its records kept (versions only add).
import Dexie, { type Table } from "dexie";
import { SCHEMA_VERSION, schemaAt } from "./schema";
import type {
  Folder,
  LooseAutoRecord,
  LooseRecord,
  Note,
  NoteFolderLink,
  SyncEntry,
  Task,
  TaskFolderLink,
} from "./records";

export const DB_NAME = "OrvantaDB";

type Loose = Table<LooseRecord, string>;
type LooseAuto = Table<LooseAutoRecord, number>;

export class OrvantaDB extends Dexie {
  tasks!: Table<Task, string>;
  notes!: Table<Note, string>;
  syncQueue!: Table<SyncEntry, number>;
  ai_cache!: LooseAuto;
  folders!: Table<Folder, string>;
  task_folders!: Table<TaskFolderLink, number>;
  note_folders!: Table<NoteFolderLink, number>;
  tags!: Loose;
  task_tags!: LooseAuto;
  note_tags!: LooseAuto;
  user_activities!: Loose;
  user_themes!: Loose;
  reminders!: Loose;
  time_blocks!: Loose;
  boards!: Loose;
  board_columns!: Loose;
  pomodoro_sessions!: Loose;
  shares!: Loose;
  comments!: Loose;
  project_templates!: Loose;
  template_favorites!: Loose;
  template_usage!: Loose;
  presence!: Loose;
  resource_versions!: Loose;
  resource_notifications!: Loose;
  embedding_queue!: Loose;
  semantic_search_logs!: Loose;
  voice_notes!: Loose;
  github_metadata_cache!: Loose;
  user_sessions!: Loose;
  login_history!: Loose;
  user_mfa_settings!: Loose;
  security_events!: Loose;
  trusted_devices!: Loose;
  ai_cost_tracking!: Loose;

  constructor(name = DB_NAME) {
    super(name);
    // Every version is declared, not just the last: Dexie needs the chain to upgrade an old database.
    for (let version = 1; version <= SCHEMA_VERSION; version++) {
      this.version(version).stores(schemaAt(version));
    }
  }
}

export const db = new OrvantaDB();
