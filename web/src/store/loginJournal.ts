// The sign-in journal: one record per login attempt, kept in the local table `login_history`; a
// successful attempt is also written to the backend table of the same name. Failed attempts are
// journalled by the service itself (an unauthenticated caller may not write the journal). Nothing
// reads it back on screen; it never throws, so a journal failure cannot block a sign-in.
import { UAParser } from "ua-parser-js";
import { db } from "./db";
import { getSupabase } from "./supabase";

export type LoginStatus = "success" | "failed";

export interface LoginAttempt {
  email: string;
  status: LoginStatus;
  userId?: string;
  failureReason?: string;
  userAgent?: string;
  mfaVerified?: boolean;
}

export interface DeviceFields {
  device_name: string;
  device_type: "mobile" | "tablet" | "desktop" | "unknown";
  browser: string;
  os: string;
}

export interface LoginRecord extends DeviceFields {
  id: string;
  user_id: string | null;
  email: string;
  status: LoginStatus;
  failure_reason: string | null;
  ip_address: string | null;
  country: string | null;
  city: string | null;
  is_suspicious: boolean;
  suspicious_flags: string[] | null;
  mfa_verified: boolean;
  created_at: Date;
}

const UNKNOWN_DEVICE: DeviceFields = {
  device_name: "Unknown Device",
  device_type: "unknown",
  browser: "Unknown Browser",
  os: "Unknown OS",
};

/** Device, browser and system named by a user-agent string, with the journal's fallbacks. */
export function deviceFields(userAgent?: string): DeviceFields {
  if (!userAgent) return { ...UNKNOWN_DEVICE };
  const { browser, os, device } = new UAParser(userAgent).getResult();
  const named = device.vendor && device.model ? `${device.vendor} ${device.model}` : undefined;
  const type = device.type;
  return {
    device_name: named ?? os.name ?? UNKNOWN_DEVICE.device_name,
    // A user agent that names no device type is a desktop browser.
    device_type:
      type === undefined ? "desktop" : type === "mobile" || type === "tablet" ? type : "unknown",
    browser: browser.name ?? UNKNOWN_DEVICE.browser,
    os: os.name ?? UNKNOWN_DEVICE.os,
  };
}

export function buildLoginRecord(attempt: LoginAttempt, now = new Date()): LoginRecord {
  return {
    id: crypto.randomUUID(),
    user_id: attempt.userId ?? null,
    email: attempt.email,
    status: attempt.status,
    failure_reason: attempt.failureReason ?? null,
    ip_address: null,
    country: null,
    city: null,
    ...deviceFields(attempt.userAgent),
    is_suspicious: false,
    suspicious_flags: null,
    mfa_verified: attempt.mfaVerified ?? false,
    created_at: now,
  };
}

/** Journals one attempt (backend when signed in, then local copy) and returns its record; never throws. */
export async function logLoginAttempt(attempt: LoginAttempt): Promise<LoginRecord> {
  const record = buildLoginRecord(attempt);
  try {
    const supabase = getSupabase();
    const signedIn = record.status === "success" && record.user_id;
    if (signedIn) {
      const { error } = await supabase
        .from("login_history")
        .insert({ ...record, created_at: record.created_at.toISOString() });
      if (error) console.warn("[Auth] login journal not sent:", error.message);
    }
    await db.login_history.put({ ...record });
    if (signedIn) {
      // A successful sign-in clears the failure counter that failed attempts would raise.
      await supabase
        .from("profiles")
        .update({ failed_login_count: 0, last_failed_login_at: null })
        .eq("user_id", record.user_id);
    }
  } catch (error) {
    console.warn("[Auth] login journal failed:", error);
  }
  return record;
}
