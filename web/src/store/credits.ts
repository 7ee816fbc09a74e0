// The AI credits of the signed-in user's `profiles` row (created with 10 credits when the account
// has none yet), and the realtime channel "ai-credits-changes" that reports updates of that table.
import { getSupabase } from "./supabase";

export interface Credits {
  loaded: boolean;
  credits: number | null;
  hasKey: boolean;
}

export const INITIAL_CREDITS = 10;
const NO_ROW = "PGRST116";

/** Reads (or creates) the profile's credits; null when there is nothing new to show. */
export async function readCredits(): Promise<Credits | null> {
  const supabase = getSupabase();
  const { data: auth } = await supabase.auth.getUser();
  const user = auth.user;
  if (!user) return { loaded: true, credits: null, hasKey: false };
  const read = () =>
    supabase.from("profiles").select("ai_credits, custom_api_key").eq("id", user.id).single();
  let { data, error } = await read();
  if (error?.code === NO_ROW) {
    const { error: insertError } = await supabase.from("profiles").insert({
      id: user.id,
      email: user.email,
      ai_credits: INITIAL_CREDITS,
      preferences: {},
    });
    if (insertError) return { loaded: true, credits: 0, hasKey: false };
    ({ data, error } = await read());
  }
  if (error || !data) return null;
  return { loaded: true, credits: data.ai_credits ?? 0, hasKey: !!data.custom_api_key };
}

/**
 * Calls `onUpdate` on every update of `profiles` the realtime service reports; the returned
 * function leaves the channel. When the service cannot be reached the client retries in the
 * background.
 */
export function watchCredits(onUpdate: () => void): () => void {
  const supabase = getSupabase();
  const channel = supabase
    .channel("ai-credits-changes")
    .on("postgres_changes", { event: "UPDATE", schema: "public", table: "profiles" }, onUpdate)
    .subscribe();
  return () => void supabase.removeChannel(channel).catch(() => undefined);
}
