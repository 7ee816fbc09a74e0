// The local database OrvantaDB in the web view's IndexedDB: every record the user works with
// (tasks, notes, folders and their links, boards, time blocks, ...) and the queue of writes still
// owed to the backend (`syncQueue`). One shared instance, `db`, opened on first use at version 18;
// an older database is upgraded in that first open with its records kept (versions only add).
import Dexie, { type Table } from "dexie";
import { SCHEMA_VERSION, schemaAt } from "./schema";
import type { LoginRecord } from "./loginJournal";
import type { Folder, Note, NoteFolderLink, SyncEntry, Task, TaskFolderLink } from "./records";
import type * as T from "./tables";

export const DB_NAME = "OrvantaDB";

export class OrvantaDB extends Dexie {
  tasks!: Table<Task, string>;
  notes!: Table<Note, string>;
  syncQueue!: Table<SyncEntry, number>;
  ai_cache!: Table<T.AiCacheEntry, number>;
  folders!: Table<Folder, string>;
  task_folders!: Table<TaskFolderLink, number>;
  note_folders!: Table<NoteFolderLink, number>;
  tags!: Table<T.Tag, string>;
  task_tags!: Table<T.TaskTagLink, number>;
  note_tags!: Table<T.NoteTagLink, number>;
  user_activities!: Table<T.UserActivity, string>;
  user_themes!: Table<T.UserTheme, string>;
  reminders!: Table<T.Reminder, string>;
  time_blocks!: Table<T.TimeBlock, string>;
  boards!: Table<T.Board, string>;
  board_columns!: Table<T.BoardColumn, string>;
  pomodoro_sessions!: Table<T.PomodoroSession, string>;
  shares!: Table<T.Share, string>;
  comments!: Table<T.Comment, string>;
  project_templates!: Table<T.ProjectTemplate, string>;
  template_favorites!: Table<T.TemplateFavorite, string>;
  template_usage!: Table<T.TemplateUsage, string>;
  presence!: Table<T.Presence, string>;
  resource_versions!: Table<T.ResourceVersion, string>;
  resource_notifications!: Table<T.ResourceNotification, string>;
  embedding_queue!: Table<T.EmbeddingQueueEntry, string>;
  semantic_search_logs!: Table<T.SemanticSearchLog, string>;
  voice_notes!: Table<T.VoiceNote, string>;
  github_metadata_cache!: Table<T.LinkedIssueMetadata, string>;
  user_sessions!: Table<T.UserSession, string>;
  login_history!: Table<LoginRecord, string>;
  user_mfa_settings!: Table<T.UserMfaSettings, string>;
  security_events!: Table<T.SecurityEvent, string>;
  trusted_devices!: Table<T.TrustedDevice, string>;
  ai_cost_tracking!: Table<T.AiCostEntry, string>;

  constructor(name = DB_NAME) {
    super(name);
    // Every version is declared, not just the last: Dexie needs the chain to upgrade an old database.
    for (let version = 1; version <= SCHEMA_VERSION; version++) {
      this.version(version).stores(schemaAt(version));
    }
  }
}

export const db = new OrvantaDB();
