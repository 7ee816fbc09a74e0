// The two fire-and-forget calls entity stores make after their writes: an audit entry in the
// backend table `audit_logs` and an embedding request to POST /api/embeddings/generate. Neither is
// waited for by a write nor ever makes one fail: every failure is logged and swallowed here.
import { getConfig } from "../config";
import { getCurrentUser, getSupabase } from "../supabase";

type Values = Record<string, unknown>;
type AuditAction = "create" | "update" | "delete" | "restore" | "share" | "export";

const REDACTED_KEYS = ["password", "api_key", "secret", "token", "credit_card"];

function redact(values: Values | undefined): Values | undefined {
  if (!values) return undefined;
  const copy = { ...values };
  for (const key of REDACTED_KEYS) if (key in copy) copy[key] = "[REDACTED]";
  return copy;
}

/** Keys whose JSON differs (new values' order), then keys the new values dropped. */
export function changedFields(oldValues?: Values, newValues?: Values): string[] {
  if (!oldValues || !newValues) return [];
  const changed = Object.keys(newValues).filter(
    (key) =>
      !(key in oldValues) || JSON.stringify(newValues[key]) !== JSON.stringify(oldValues[key]),
  );
  return [...changed, ...Object.keys(oldValues).filter((key) => !(key in newValues))];
}

interface AuditEntry {
  action: AuditAction;
  entity_type: string;
  entity_id: string;
  old_values?: Values;
  new_values?: Values;
  metadata?: Values;
}

function auditRow(entry: AuditEntry, userId: string | null): Values {
  const oldValues = redact(entry.old_values);
  const newValues = redact(entry.new_values);
  return {
    user_id: userId,
    action: entry.action,
    entity_type: entry.entity_type,
    entity_id: entry.entity_id,
    old_values: oldValues ?? null,
    new_values: newValues ?? null,
    changed_fields: changedFields(oldValues, newValues),
    metadata: entry.metadata ?? {},
  };
}

async function createAuditLog(entry: AuditEntry): Promise<Values | null> {
  try {
    const user = await getCurrentUser();
    const { data, error } = await getSupabase()
      .from("audit_logs")
      .insert(auditRow(entry, user?.id ?? null))
      .select()
      .single();
    if (error) throw error;
    return data as Values;
  } catch (error) {
    console.warn("[Audit] entry not recorded:", error);
    return null;
  }
}

/** Several entries in one request (a replayed batch); never waited for, failures logged. */
function logMany(entries: AuditEntry[]): void {
  if (entries.length === 0) return;
  void (async () => {
    const user = await getCurrentUser();
    const rows = entries.map((entry) => auditRow(entry, user?.id ?? null));
    const { error } = await getSupabase().from("audit_logs").insert(rows);
    if (error) throw error;
  })().catch((error) => console.warn("[Audit] entries not recorded:", error));
}

/** Audit entries for task and note writes; callers never wait for them. */
export const auditService = {
  createAuditLog,
  logMany,
  logCreate: (entityType: string, id: string, newValues: Values, metadata?: Values) =>
    void createAuditLog({
      action: "create",
      entity_type: entityType,
      entity_id: id,
      new_values: newValues,
      metadata,
    }),
  logUpdate: (entityType: string, id: string, oldValues: Values, newValues: Values) =>
    void createAuditLog({
      action: "update",
      entity_type: entityType,
      entity_id: id,
      old_values: oldValues,
      new_values: newValues,
    }),
  logDelete: (entityType: string, id: string, oldValues: Values) =>
    void createAuditLog({
      action: "delete",
      entity_type: entityType,
      entity_id: id,
      old_values: oldValues,
    }),
};

/** Asks the service to (re)compute one resource's embedding; returns at once. */
export function triggerEmbeddingGeneration(resourceType: "task" | "note", resourceId: string) {
  void (async () => {
    const { data } = await getSupabase().auth.getSession();
    const token = data.session?.access_token;
    if (!token) return;
    const response = await fetch(`${getConfig().apiBaseUrl}/api/embeddings/generate`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({ resourceType, resourceId }),
    });
    if (!response.ok) console.warn(`[Embeddings] generate answered ${response.status}`);
  })().catch((error) => console.warn("[Embeddings] request failed:", error));
}
