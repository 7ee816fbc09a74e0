// The calendar subscription address: made, checked and revoked through the backend's procedures
// (the secret exists in the clear only in the answer that makes it; the backend keeps its hash).
import { answered } from "../remote";
import { getConfig } from "../config";
import { getSupabase } from "../supabase";

/** The address calendar apps subscribe to, for a "<feed id>.<secret>" token. */
export const feedUrl = (token: string) =>
  `${getConfig().supabaseUrl.replace(/\/$/, "")}/feeds/calendar/${token}.ics`;

/** A new address (the previous one stops answering). */
export async function createCalendarFeed(
  timeZone = Intl.DateTimeFormat().resolvedOptions().timeZone,
): Promise<string> {
  const token = answered(
    await getSupabase().rpc("create_calendar_feed", { p_time_zone: timeZone }),
  ) as string;
  return feedUrl(token);
}

export async function revokeCalendarFeed(): Promise<void> {
  answered(await getSupabase().rpc("revoke_calendar_feed"));
}

/** When the current address was made, or null without one. */
export async function calendarFeedCreatedAt(): Promise<Date | null> {
  // Signed out, there is no address to ask about (and the procedure is for signed-in users only).
  const { data } = await getSupabase().auth.getSession();
  if (!data.session) return null;
  const at = answered(await getSupabase().rpc("calendar_feed_created_at")) as string | null;
  return at ? new Date(at) : null;
}
