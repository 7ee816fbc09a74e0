// The eighteen schema versions of the local database OrvantaDB, written as what each version adds.
// A version only ever adds tables or indexes (and never migrates data), so the full table set of a
// version is its predecessor's plus its own additions: `schemaAt` derives it.

/** Table name → index specs added (for a new table, its primary key first). */
type Additions = Record<string, string[]>;

const ALL_COMPOUND_INDEXES_V17: Additions = {
  tasks: [
    "[user_id+status]",
    "[user_id+priority]",
    "[user_id+due_date]",
    "[board_id+column_id]",
    "[user_id+synced]",
  ],
  notes: ["[user_id+synced]", "[user_id+updated_at]"],
  syncQueue: ["retry_count", "[entity_type+operation]", "[timestamp+retry_count]"],
  folders: ["[user_id+synced]", "[user_id+parent_folder_id]"],
  user_activities: ["[user_id+activity_type]", "[user_id+created_at]"],
  user_themes: ["[user_id+is_active]"],
  reminders: ["[user_id+is_sent]", "[task_id+is_dismissed]", "[user_id+reminder_time]"],
  time_blocks: ["[user_id+start_time]", "[user_id+task_id]"],
  boards: ["[user_id+is_default]"],
  board_columns: ["[board_id+position]"],
  pomodoro_sessions: ["[user_id+task_id]", "[user_id+completed_at]", "[user_id+session_type]"],
  shares: [
    "[resource_type+resource_id]",
    "[owner_id+resource_type]",
    "[shared_with_user_id+resource_type]",
  ],
  comments: ["[resource_type+resource_id]", "[user_id+resource_id]", "[resource_id+created_at]"],
  project_templates: ["[category+is_public]", "[user_id+category]"],
  template_usage: ["[user_id+used_at]"],
  presence: ["[resource_type+resource_id]", "[user_id+resource_id]"],
  resource_versions: ["[resource_type+resource_id+version_number]", "[resource_id+created_at]"],
  resource_notifications: ["[user_id+read]", "[user_id+created_at]", "[user_id+notification_type]"],
  embedding_queue: ["[resource_type+resource_id]", "[user_id+status]", "[status+created_at]"],
  semantic_search_logs: ["[user_id+created_at]"],
  voice_notes: ["[user_id+status]", "[user_id+created_at]"],
  github_metadata_cache: ["[platform+resource_type]"],
  user_sessions: ["[user_id+is_active]", "[user_id+expires_at]"],
  login_history: ["[user_id+status]", "[user_id+created_at]", "[email+created_at]"],
  user_mfa_settings: ["[user_id+totp_enabled]"],
  security_events: ["[user_id+event_type]", "[user_id+created_at]"],
  trusted_devices: ["[user_id+device_fingerprint]", "[user_id+is_active]"],
  ai_cost_tracking: ["[user_id+provider]", "[user_id+created_at]", "[provider+model]"],
};

/** What each version adds; entry i is version i + 1. */
export const SCHEMA_ADDITIONS: readonly Additions[] = [
  /* 1 */ {
    tasks: [
      "id",
      "user_id",
      "status",
      "priority",
      "parent_task_id",
      "created_at",
      "updated_at",
      "synced",
    ],
    notes: ["id", "user_id", "created_at", "updated_at", "synced"],
    syncQueue: ["++id", "entity_type", "entity_id", "timestamp"],
    ai_cache: ["++id", "prompt_hash", "created_at", "expires_at"],
  },
  /* 2 */ {
    folders: ["id", "user_id", "parent_folder_id", "created_at", "updated_at", "synced"],
    task_folders: ["++id", "task_id", "folder_id", "created_at"],
    note_folders: ["++id", "note_id", "folder_id", "created_at"],
  },
  /* 3 */ {
    user_activities: ["id", "user_id", "activity_type", "created_at", "is_suspicious"],
    user_themes: ["id", "user_id", "is_active", "created_at", "updated_at"],
  },
  /* 4 */ { task_folders: ["[task_id+folder_id]"], note_folders: ["[note_id+folder_id]"] },
  /* 5 */ {
    reminders: ["id", "user_id", "task_id", "reminder_time", "is_sent", "is_dismissed", "synced"],
  },
  /* 6 */ {
    time_blocks: [
      "id",
      "user_id",
      "task_id",
      "start_time",
      "end_time",
      "created_at",
      "updated_at",
      "synced",
    ],
    tasks: ["due_date", "start_time"],
  },
  /* 7 */ {
    boards: ["id", "user_id", "is_default", "created_at", "updated_at", "synced"],
    board_columns: [
      "id",
      "board_id",
      "user_id",
      "position",
      "is_done_column",
      "created_at",
      "updated_at",
      "synced",
    ],
    tasks: ["board_id", "column_id", "board_position"],
  },
  /* 8 */ {
    pomodoro_sessions: [
      "id",
      "user_id",
      "task_id",
      "session_type",
      "completed_at",
      "created_at",
      "synced",
    ],
  },
  /* 9 */ {
    shares: [
      "id",
      "resource_type",
      "resource_id",
      "owner_id",
      "shared_with_user_id",
      "created_at",
      "synced",
    ],
    comments: [
      "id",
      "resource_type",
      "resource_id",
      "user_id",
      "parent_comment_id",
      "created_at",
      "synced",
    ],
  },
  /* 10 */ {
    project_templates: [
      "id",
      "user_id",
      "category",
      "is_public",
      "is_predefined",
      "usage_count",
      "created_at",
      "updated_at",
      "synced",
    ],
    template_favorites: [
      "id",
      "user_id",
      "template_id",
      "created_at",
      "synced",
      "[user_id+template_id]",
    ],
    template_usage: ["id", "user_id", "template_id", "used_at", "synced"],
  },
  /* 11 */ {
    presence: ["id", "user_id", "resource_type", "resource_id", "session_id", "last_seen_at"],
    resource_versions: [
      "id",
      "resource_type",
      "resource_id",
      "version_number",
      "user_id",
      "created_at",
    ],
    resource_notifications: [
      "id",
      "user_id",
      "resource_type",
      "resource_id",
      "notification_type",
      "read",
      "created_at",
    ],
  },
  /* 12 */ {
    embedding_queue: ["id", "resource_type", "resource_id", "user_id", "status", "created_at"],
    semantic_search_logs: ["id", "user_id", "created_at"],
  },
  /* 13 */ {
    voice_notes: ["id", "user_id", "note_id", "status", "created_at", "updated_at", "synced"],
  },
  /* 14 */ {
    github_metadata_cache: [
      "id",
      "url",
      "platform",
      "resource_type",
      "fetched_at",
      "created_at",
      "updated_at",
    ],
  },
  /* 15 */ {
    user_sessions: [
      "id",
      "user_id",
      "session_token",
      "is_active",
      "expires_at",
      "created_at",
      "last_activity_at",
    ],
    login_history: [
      "id",
      "user_id",
      "email",
      "status",
      "is_suspicious",
      "ip_address",
      "created_at",
    ],
    user_mfa_settings: ["id", "user_id", "totp_enabled", "created_at", "updated_at"],
    security_events: ["id", "user_id", "event_type", "created_at"],
    trusted_devices: [
      "id",
      "user_id",
      "device_fingerprint",
      "is_active",
      "created_at",
      "last_used_at",
    ],
  },
  /* 16 */ { ai_cost_tracking: ["id", "user_id", "model", "provider", "created_at"] },
  /* 17 */ ALL_COMPOUND_INDEXES_V17,
  /* 18 */ {
    tags: [
      "id",
      "user_id",
      "name",
      "usage_count",
      "is_favorite",
      "created_at",
      "updated_at",
      "synced",
      "[user_id+name]",
      "[user_id+is_favorite]",
      "[user_id+usage_count]",
      "[user_id+synced]",
    ],
    task_tags: ["++id", "task_id", "tag_id", "created_at", "[task_id+tag_id]"],
    note_tags: ["++id", "note_id", "tag_id", "created_at", "[note_id+tag_id]"],
  },
];

export const SCHEMA_VERSION = SCHEMA_ADDITIONS.length;

/** The full table set of a version, as Dexie store strings (every table restated). */
export function schemaAt(version: number): Record<string, string> {
  const specs: Record<string, string[]> = {};
  for (const additions of SCHEMA_ADDITIONS.slice(0, version)) {
    for (const [table, added] of Object.entries(additions)) {
      specs[table] = [...(specs[table] ?? []), ...added];
    }
  }
  return Object.fromEntries(Object.entries(specs).map(([t, s]) => [t, s.join(", ")]));
}
