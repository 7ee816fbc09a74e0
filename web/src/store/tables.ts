// Shapes of the local records kept for boards, calendar, pomodoro, tags, templates, reminders,
// voice notes, sharing, versions and the backend-owned tables mirrored only by their indexed
// fields. Same conventions as records.ts: Date values locally, booleans as booleans, optional
// fields absent when made locally and possibly null when taken from a backend row.
import type { SyncState } from "./records";

/** Fields every locally versioned record carries. */
interface Versioned extends SyncState {
  id: string;
  version: number;
  created_at: Date;
  updated_at: Date;
}

export interface Tag extends Versioned {
  user_id: string;
  name: string;
  description?: string | null;
  color: string;
  icon?: string | null;
  is_favorite: boolean;
  usage_count: number;
  deleted_at?: Date | null;
}

export interface TaskTagLink {
  id?: number;
  task_id: string;
  tag_id: string;
  created_at: Date;
}

export interface NoteTagLink {
  id?: number;
  note_id: string;
  tag_id: string;
  created_at: Date;
}

export type ReminderChannel = "browser" | "email" | "both";

export interface Reminder extends SyncState {
  id: string;
  user_id: string;
  task_id: string;
  reminder_time: Date;
  notification_type: ReminderChannel;
  is_sent: boolean;
  is_dismissed: boolean;
  created_at: Date;
  updated_at: Date;
}

export interface TimeBlock extends Versioned {
  user_id: string;
  title: string;
  description?: string | null;
  start_time: Date;
  end_time: Date;
  color: string;
  is_locked: boolean;
  is_recurring: boolean;
  recurrence_rule?: string | null;
  recurrence_end_date?: Date | null;
  recurrence_exceptions?: string[] | null;
  task_id?: string | null;
  deleted_at?: Date | null;
}

export interface Board extends Versioned {
  user_id: string;
  title: string;
  description?: string | null;
  color: string;
  is_default: boolean;
  template_type?: string | null;
  deleted_at?: Date | null;
}

export interface BoardColumn extends Versioned {
  board_id: string;
  user_id: string;
  title: string;
  position: number;
  color: string;
  wip_limit?: number | null;
  is_done_column: boolean;
  deleted_at?: Date | null;
}

export interface PomodoroSession extends SyncState {
  id: string;
  user_id: string;
  task_id?: string | null;
  session_type: "work";
  duration_minutes: number;
  completed_at: Date;
  was_interrupted: boolean;
  created_at: Date;
}

/** The record kinds that can be shared, commented, versioned and notified about. */
export type ResourceType = "task" | "note";
export type SharePermission = "read" | "write" | "admin";

export interface Share extends SyncState {
  id: string;
  resource_type: ResourceType;
  resource_id: string;
  owner_id: string;
  shared_with_user_id: string;
  permission: SharePermission;
  created_at: Date;
  updated_at: Date;
}

export interface Comment extends SyncState {
  id: string;
  resource_type: ResourceType;
  resource_id: string;
  user_id: string;
  content: string;
  parent_comment_id?: string | null;
  /** User ids. */
  mentions: string[];
  is_edited: boolean;
  edited_at?: Date | null;
  created_at: Date;
  updated_at: Date;
  deleted_at?: Date | null;
}

export interface ProjectTemplate extends Versioned {
  user_id: string;
  name: string;
  description: string;
  category: string;
  structure: Record<string, unknown>;
  icon: string;
  color: string;
  tags: string[];
  metadata: Record<string, unknown>;
  is_public: boolean;
  is_predefined: boolean;
  is_community: boolean;
  usage_count: number;
  favorite_count: number;
}

export interface TemplateFavorite extends SyncState {
  id: string;
  user_id: string;
  template_id: string;
  created_at: Date;
}

export interface TemplateUsage extends SyncState {
  id: string;
  user_id: string;
  template_id: string;
  folder_id?: string | null;
  used_at: Date;
  ai_generated: boolean;
  generation_prompt?: string | null;
  generation_metadata?: Record<string, unknown> | null;
}

export interface Presence {
  id: string;
  user_id: string;
  resource_type: ResourceType;
  resource_id: string;
  session_id: string;
  status: "viewing" | "editing";
  last_seen_at: Date;
  created_at: Date;
}

export interface ResourceVersion {
  id: string;
  resource_type: ResourceType;
  resource_id: string;
  version_number: number;
  user_id: string;
  /** A snapshot of the record's main fields. */
  content: Record<string, unknown>;
  change_description: string;
  created_at: Date;
}

export type ResourceNotificationType = "share" | "mention" | "comment" | "update" | "delete";

export interface ResourceNotification {
  id: string;
  user_id: string;
  resource_type: ResourceType;
  resource_id: string;
  notification_type: ResourceNotificationType;
  actor_id: string;
  content: string;
  read: boolean;
  read_at?: Date | null;
  created_at: Date;
}

export type VoiceNoteStatus = "recording" | "uploading" | "completed";

export interface VoiceNote extends Versioned {
  user_id: string;
  note_id?: string | null;
  title?: string;
  audio_url: string;
  audio_file_size?: number;
  /** Seconds, fractional. */
  duration?: number;
  status: VoiceNoteStatus;
  tags: string[];
  transcription?: string | null;
  /** Timed segments, as the transcription endpoint returns them. */
  transcription_timestamps?: unknown[] | null;
  language?: string | null;
  ai_summary?: string | null;
  /** Tasks found by the analysis endpoint, as returned. */
  extracted_tasks?: unknown[] | null;
  deleted_at?: Date | null;
}

export interface LinkedIssueMetadata {
  id: string;
  url: string;
  platform: string;
  resource_type: string;
  title: string;
  status: string;
  state: string;
  labels: Record<string, unknown>[];
  assignees: Record<string, unknown>[];
  author: Record<string, unknown>;
  created_at_source: Date;
  updated_at_source: Date;
  metadata: Record<string, unknown>;
  fetched_at: Date;
  created_at: Date;
  updated_at: Date;
}

// Tables the backend owns: nothing writes them locally, so only their indexed fields are known.

export interface AiCacheEntry {
  id?: number;
  prompt_hash: string;
  created_at: Date;
  expires_at: Date;
}

export interface UserActivity {
  id: string;
  user_id: string;
  activity_type: string;
  is_suspicious: boolean;
  created_at: Date;
}

export interface UserTheme {
  id: string;
  user_id: string;
  is_active: boolean;
  created_at: Date;
  updated_at: Date;
}

export interface EmbeddingQueueEntry {
  id: string;
  resource_type: string;
  resource_id: string;
  user_id: string;
  status: string;
  created_at: Date;
}

export interface SemanticSearchLog {
  id: string;
  user_id: string;
  created_at: Date;
}

export interface UserSession {
  id: string;
  user_id: string;
  session_token: string;
  is_active: boolean;
  expires_at: Date;
  created_at: Date;
  last_activity_at: Date;
}

export interface UserMfaSettings {
  id: string;
  user_id: string;
  totp_enabled: boolean;
  created_at: Date;
  updated_at: Date;
}

export interface SecurityEvent {
  id: string;
  user_id: string;
  event_type: string;
  created_at: Date;
}

export interface TrustedDevice {
  id: string;
  user_id: string;
  device_fingerprint: string;
  is_active: boolean;
  created_at: Date;
  last_used_at: Date;
}

export interface AiCostEntry {
  id: string;
  user_id: string;
  model: string;
  provider: string;
  created_at: Date;
}
