// Realtime test support: the users of a file's channels, and waiting on channels and on
// conditions without fixed sleeps.
import type { RealtimeChannel, SupabaseClient } from "@supabase/supabase-js";
import { afterAll, beforeAll } from "vitest";
import { signedInUser } from "./project";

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

export type User = Awaited<ReturnType<typeof signedInUser>>;

/** Alice, Bob and Carol signed in for one file's tests; every client in `opened` (theirs and
 * any a test adds) leaves its channels when the file is done. */
export function channelUsers(tag: string) {
  const users = { opened: [] as SupabaseClient[] } as {
    alice: User;
    bob: User;
    carol: User;
    opened: SupabaseClient[];
  };
  beforeAll(async () => {
    [users.alice, users.bob, users.carol] = await Promise.all(
      ["alice", "bob", "carol"].map((name) => signedInUser(`${tag}-${name}`)),
    );
    users.opened.push(users.alice.client, users.bob.client, users.carol.client);
  });
  afterAll(async () => {
    await Promise.all(users.opened.map((c) => c.removeAllChannels()));
  });
  return users;
}
