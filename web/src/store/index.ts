// The store layer's public face: the local database, the backend client, record mapping, the
// write paths and sync queue, the task, note, folder and sync stores, the /api/ client, and the
// account operations, credits and login journal the screens use.
export { db, OrvantaDB, DB_NAME } from "./db";
export { SCHEMA_VERSION } from "./schema";
export * from "./records";
export { getConfig, type OrvantaConfig } from "./config";
export {
  getPlatform,
  isOnline,
  getAuthTimeouts,
  type Platform,
  type AuthTimeouts,
} from "./platform";
export { getSupabase, getCurrentUser, AUTH_STORAGE_KEY } from "./supabase";
export {
  removeLocalFields,
  serializeDates,
  prepareForSupabase,
  transformSupabaseTask,
  transformSupabaseNote,
} from "./mapping";
export { serializeBlocks, deserializeBlocks } from "./blocks";
export * from "./entityStore";
export * from "./writePath";
export { enqueue, replayQueue, replayFlagged, MAX_REPLAY_ATTEMPTS } from "./syncQueue";
export { kinds, kindOf } from "./kinds";
export type { EntityKind, Mirrored as MirroredRecord } from "./entities/kind";
export { onAccountChange } from "./account";
export { useTaskStore, type TaskWrite } from "./entities/taskStore";
export { useNoteStore } from "./entities/noteStore";
export { useFolderStore, FOLDER_ENTITY_TYPE } from "./entities/folderStore";
export { useTimeBlockStore, spansOverlap, type NewTimeBlock } from "./entities/timeBlockStore";
export { DEFAULT_TIME_BLOCK_COLOR } from "./entities/timeBlock";
export type { TimeBlock } from "./tables";
export { useBoardStore } from "./entities/boardStore";
export * from "./entities/boardRules";
export type { Board, BoardColumn } from "./tables";
export { useSyncStore, syncHint } from "./syncStore";
export {
  recordWorkSession,
  listPomodoroSessions,
  pomodoroSessionsForTask,
  pomodoroTodayStats,
  type PomodoroSession,
  type TodayStats,
} from "./entities/pomodoroSessions";
export { apiRequest, ApiError, type ApiRequest } from "./api";
export * from "./auth";
export { readCredits, watchCredits, INITIAL_CREDITS, type Credits } from "./credits";
export { logLoginAttempt, type LoginAttempt, type LoginRecord } from "./loginJournal";
