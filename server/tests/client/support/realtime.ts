// Waiting on realtime channels and on conditions without fixed sleeps.
import type { RealtimeChannel } from "@supabase/supabase-js";

/** Subscribes; every status the channel reports is kept in `statuses`, and `settled` resolves
 * with the first final one: SUBSCRIBED, CHANNEL_ERROR or TIMED_OUT. */
export function watch(channel: RealtimeChannel) {
  const statuses: string[] = [];
  const settled = new Promise<string>((resolve) => {
    channel.subscribe((status) => {
      statuses.push(status);
      if (status === "SUBSCRIBED" || status === "CHANNEL_ERROR" || status === "TIMED_OUT")
        resolve(status);
    });
  });
  return { statuses, settled };
}

/** Subscribes and resolves with the final status: SUBSCRIBED or CHANNEL_ERROR. */
export function subscribed(channel: RealtimeChannel): Promise<string> {
  return watch(channel).settled;
}

export async function until<T>(read: () => T | undefined, what: string, ms = 10_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = read();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
