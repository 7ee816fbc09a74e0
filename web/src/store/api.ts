// The one client of the service's /api/ endpoints: the current session's access token as bearer,
// JSON in and out (or a form upload), and every failed answer turned into an ApiError carrying the
// endpoint's texts and, at a rate limit, how long to wait.
import { getConfig } from "./config";
import { getSupabase } from "./supabase";

/** A failed /api/ answer: `error` is the French text for the user, `message` the English one. */
export class ApiError extends Error {
  readonly status: number;
  readonly error: string;
  /** Seconds the service asks to wait before the next request (429 only). */
  readonly retryAfter: number | null;

  constructor(status: number, error: string, message: string, retryAfter: number | null = null) {
    super(message || error || `HTTP ${status}`);
    this.name = "ApiError";
    this.status = status;
    this.error = error;
    this.retryAfter = retryAfter;
  }
}

export interface ApiRequest {
  method?: "GET" | "POST" | "PUT" | "PATCH" | "DELETE";
  /** Sent as JSON; a FormData is sent as a form upload. */
  body?: unknown;
  signal?: AbortSignal;
}

async function accessToken(): Promise<string | undefined> {
  const { data } = await getSupabase().auth.getSession();
  return data.session?.access_token;
}

function retryAfterSeconds(header: string | null): number | null {
  if (!header) return null;
  const seconds = Number(header);
  if (Number.isFinite(seconds)) return Math.max(0, seconds);
  const date = Date.parse(header);
  return Number.isNaN(date) ? null : Math.max(0, Math.ceil((date - Date.now()) / 1000));
}

async function readJson(response: Response): Promise<unknown> {
  const text = await response.text();
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/**
 * Calls `path` (for example "/api/ai/stats") as the signed-in user and resolves with the answer's
 * JSON; without a session the request goes out unsigned and the service answers 401. A failed
 * connection rejects with the browser's own error.
 */
export async function apiRequest<T>(path: string, request: ApiRequest = {}): Promise<T> {
  const headers: Record<string, string> = { Accept: "application/json" };
  const token = await accessToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  let body: BodyInit | undefined;
  if (request.body instanceof FormData) body = request.body;
  else if (request.body !== undefined) {
    headers["Content-Type"] = "application/json";
    body = JSON.stringify(request.body);
  }
  const response = await fetch(`${getConfig().apiBaseUrl}${path}`, {
    method: request.method ?? (body === undefined ? "GET" : "POST"),
    headers,
    body,
    signal: request.signal,
  });
  const answer = await readJson(response);
  if (!response.ok) {
    const fields = (answer ?? {}) as { error?: unknown; message?: unknown };
    throw new ApiError(
      response.status,
      text(fields.error),
      text(fields.message) || response.statusText,
      retryAfterSeconds(response.headers.get("Retry-After")),
    );
  }
  return answer as T;
}
