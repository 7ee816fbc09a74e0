// Realtime channels through the real client: row changes reach only the subscribers whose
// row-level security shows them the row, a note's channel admits only those who may read the
// note, presence and broadcast flow between two members, and forged tokens are refused.
import { randomUUID } from "node:crypto";
import type { RealtimeChannel } from "@supabase/supabase-js";
import { beforeAll, describe, expect, it } from "vitest";
import WebSocket from "ws";
import { anonClient, anonKey, database, serviceClient, url } from "../../../tests/support/project";
import { sql } from "../../../tests/support/psql";
import { channelUsers, subscribed, until, type User } from "../../../tests/support/realtime";

type Event = {
  eventType: string;
  table: string;
  new: Record<string, unknown>;
  old: Record<string, unknown>;
};

const users = channelUsers("rt");

/** The front end's two table channels on one user's client, recording what arrives. */
async function tableListener(user: User) {
  const events: Event[] = [];
  const record = (e: unknown) => events.push(e as Event);
  const credits = user.client
    .channel("ai-credits-changes")
    .on("postgres_changes", { event: "UPDATE", schema: "public", table: "profiles" }, record);
  const notifications = user.client
    .channel("resource_notifications")
    .on(
      "postgres_changes",
      { event: "*", schema: "public", table: "resource_notifications" },
      record,
    );
  expect(await subscribed(credits)).toBe("SUBSCRIBED");
  expect(await subscribed(notifications)).toBe("SUBSCRIBED");
  return events;
}

describe("postgres_changes", () => {
  it("delivers a user's own profile and notification changes to that user only, even those already undone", async () => {
    const [aliceEvents, bobEvents] = await Promise.all([
      tableListener(users.alice),
      tableListener(users.bob),
    ]);
    const admin = serviceClient();

    const profile = await users.alice.client
      .from("profiles")
      .update({ full_name: "Alice Realtime" })
      .eq("id", users.alice.id);
    expect(profile.error).toBeNull();
    const notification = {
      id: randomUUID(),
      user_id: users.alice.id,
      resource_type: "note",
      resource_id: randomUUID(),
      notification_type: "comment",
      content: "for Alice only",
    };
    expect((await admin.from("resource_notifications").insert(notification)).error).toBeNull();
    expect(
      (await users.alice.client.from("resource_notifications").delete().eq("id", notification.id))
        .error,
    ).toBeNull();

    await until(() => (aliceEvents.length >= 3 ? true : undefined), "Alice's three events");
    expect(aliceEvents.map((e) => [e.table, e.eventType])).toEqual([
      ["profiles", "UPDATE"],
      ["resource_notifications", "INSERT"],
      ["resource_notifications", "DELETE"],
    ]);
    expect(aliceEvents[0].new).toMatchObject({ id: users.alice.id, full_name: "Alice Realtime" });
    expect(aliceEvents[1].new).toMatchObject({ id: notification.id, content: "for Alice only" });
    expect(aliceEvents[2].old).toMatchObject({ id: notification.id });

    // Changes are checked after their commit: by then this row is gone, yet its user hears of
    // every change to it.
    const brief = randomUUID();
    sql(
      database,
      `BEGIN;
       INSERT INTO public.resource_notifications
         (id, user_id, resource_type, resource_id, notification_type, content)
         VALUES ('${brief}', '${users.alice.id}', 'note', '${randomUUID()}', 'comment', 'brief');
       UPDATE public.resource_notifications SET content = 'briefer' WHERE id = '${brief}';
       DELETE FROM public.resource_notifications WHERE id = '${brief}';
       COMMIT;`,
    );
    await until(() => (aliceEvents.length >= 6 ? true : undefined), "the brief row's events");
    expect(aliceEvents.slice(3).map((e) => [e.eventType, e.new.id ?? e.old.id])).toEqual([
      ["INSERT", brief],
      ["UPDATE", brief],
      ["DELETE", brief],
    ]);
    expect(aliceEvents[4].new).toMatchObject({ content: "briefer" });

    // Bob's own change is fed after Alice's on the same sockets: once it is in, anything
    // of Alice's that leaked would be in too.
    await users.bob.client
      .from("profiles")
      .update({ full_name: "Bob Realtime" })
      .eq("id", users.bob.id);
    await until(() => (bobEvents.length > 0 ? true : undefined), "Bob's own event");
    expect(bobEvents.map((e) => e.new.id)).toEqual([users.bob.id]);
  });

  it("applies a subscription's filter", async () => {
    const admin = serviceClient();
    users.opened.push(admin);
    const seen: Event[] = [];
    const channel = admin.channel("filtered-notifications").on(
      "postgres_changes",
      {
        event: "INSERT",
        schema: "public",
        table: "resource_notifications",
        filter: `user_id=eq.${users.bob.id}`,
      },
      (e) => seen.push(e as unknown as Event),
    );
    expect(await subscribed(channel)).toBe("SUBSCRIBED");
    const row = (user: User) => ({
      user_id: user.id,
      resource_type: "task",
      resource_id: randomUUID(),
      notification_type: "share",
    });
    expect((await admin.from("resource_notifications").insert(row(users.alice))).error).toBeNull();
    expect((await admin.from("resource_notifications").insert(row(users.bob))).error).toBeNull();
    await until(() => (seen.length > 0 ? true : undefined), "the filtered insert");
    expect(seen.map((e) => e.new.user_id)).toEqual([users.bob.id]);
  });

  it("refuses a join with a forged token and a subscription to an unknown table", async () => {
    const forger = anonClient();
    users.opened.push(forger);
    const [header, , signature] = users.alice.session.access_token.split(".");
    const claims = {
      ...JSON.parse(
        Buffer.from(users.alice.session.access_token.split(".")[1], "base64url").toString(),
      ),
      role: "service_role",
    };
    const forged = `${header}.${Buffer.from(JSON.stringify(claims)).toString("base64url")}.${signature}`;
    await forger.realtime.setAuth(forged);
    const refused = forger
      .channel("ai-credits-changes")
      .on("postgres_changes", { event: "UPDATE", schema: "public", table: "profiles" }, () => {});
    expect(await subscribed(refused)).toBe("CHANNEL_ERROR");

    const unknown = users.alice.client
      .channel("nowhere")
      .on("postgres_changes", { event: "*", schema: "public", table: "no_such_table" }, () => {});
    expect(await subscribed(unknown)).toBe("CHANNEL_ERROR");
    await Promise.all([forger.removeChannel(refused), users.alice.client.removeChannel(unknown)]);
  });
});

describe("collaboration channel of a note", () => {
  let noteId: string;

  beforeAll(async () => {
    noteId = randomUUID();
    const note = { id: noteId, user_id: users.alice.id, title: "Shared plan", content: "draft" };
    expect((await users.alice.client.from("notes").insert(note)).error).toBeNull();
    const share = {
      resource_type: "note",
      resource_id: noteId,
      owner_id: users.alice.id,
      shared_with_user_id: users.carol.id,
      permission: "read",
    };
    expect((await users.alice.client.from("shares").insert(share)).error).toBeNull();
  });

  it("refuses a user who may not read the note", async () => {
    const channel = users.bob.client.channel(`collaboration:${noteId}`);
    expect(await subscribed(channel)).toBe("CHANNEL_ERROR");
    await users.bob.client.removeChannel(channel);
  });

  it("carries presence and broadcasts between the owner and a collaborator", async () => {
    const join = (user: User) => {
      const received: unknown[] = [];
      const channel = user.client
        .channel(`collaboration:${noteId}`, { config: { presence: { key: randomUUID() } } })
        .on("broadcast", { event: "message" }, ({ payload }) => received.push(payload));
      channel.on("presence", { event: "sync" }, () => {});
      return { channel, received };
    };
    const a = join(users.alice);
    const c = join(users.carol);
    expect(await subscribed(a.channel)).toBe("SUBSCRIBED");
    expect(await subscribed(c.channel)).toBe("SUBSCRIBED");

    expect(
      await a.channel.track({
        user: { id: users.alice.id, name: "Alice" },
        cursor: { x: 0, y: 0 },
      }),
    ).toBe("ok");
    expect(
      await c.channel.track({
        user: { id: users.carol.id, name: "Carol" },
        cursor: { x: 0, y: 0 },
      }),
    ).toBe("ok");
    const names = (channel: RealtimeChannel) =>
      Object.values(channel.presenceState<{ user: { name: string } }>())
        .flat()
        .map((p) => p.user.name)
        .sort();
    for (const side of [a, c])
      await until(() => (names(side.channel).length === 2 ? true : undefined), "both presences");
    expect(names(a.channel)).toEqual(["Alice", "Carol"]);
    expect(names(c.channel)).toEqual(["Alice", "Carol"]);

    const update = { type: "doc_update", payload: { blocks: [{ type: "paragraph", text: "hi" }] } };
    expect(await a.channel.send({ type: "broadcast", event: "message", payload: update })).toBe(
      "ok",
    );
    await until(() => (c.received.length > 0 ? true : undefined), "the broadcast");
    expect(c.received).toEqual([update]);

    // Leaving the channel takes the collaborator's presence away from the owner; the owner
    // never got its own broadcast back (self is off by default).
    await users.carol.client.removeChannel(c.channel);
    await until(() => (names(a.channel).length === 1 ? true : undefined), "Carol's leave");
    expect(names(a.channel)).toEqual(["Alice"]);
    expect(a.received).toEqual([]);
    await users.alice.client.removeChannel(a.channel);
  });
});

describe("a client that stops reading", () => {
  it("is disconnected while the other members keep receiving", async () => {
    const topic = `slow-${randomUUID()}`;
    const slow = new WebSocket(
      `${url.replace(/^http/, "ws")}/realtime/v1/websocket?apikey=${anonKey}&vsn=2.0.0`,
    );
    await new Promise((resolve, reject) => slow.once("open", resolve).once("error", reject));
    const joined = new Promise((resolve) => slow.once("message", resolve));
    slow.send(JSON.stringify(["1", "1", `realtime:${topic}`, "phx_join", { config: {} }]));
    await joined;
    const closed = new Promise((resolve) => slow.once("close", resolve));
    // The socket stays open but nothing is read from it any more.
    (slow as unknown as { _socket: { pause(): void } })._socket.pause();

    const received: number[] = [];
    const reader = users.alice.client
      .channel(topic)
      .on("broadcast", { event: "chunk" }, ({ payload }) => received.push(payload.n));
    const writer = users.bob.client.channel(topic);
    expect(await subscribed(reader)).toBe("SUBSCRIBED");
    expect(await subscribed(writer)).toBe("SUBSCRIBED");
    const filler = "x".repeat(64 * 1024);
    const sent = 400; // 25 MB: past the socket buffers and the server's queue limit
    // Paced so that the reading member never falls behind itself.
    for (let n = 0; n < sent; ++n) {
      await writer.send({ type: "broadcast", event: "chunk", payload: { n, filler } });
      if (n % 20 === 19) await until(() => (received.length > n ? true : undefined), `chunk ${n}`);
    }
    expect(received).toEqual([...Array(sent).keys()]);

    (slow as unknown as { _socket: { resume(): void } })._socket.resume();
    await closed;
    await Promise.all([
      users.alice.client.removeChannel(reader),
      users.bob.client.removeChannel(writer),
    ]);
  });
});
