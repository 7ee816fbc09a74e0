// What a realtime socket may not do, through the real client: filters and joins past their
// bounds are refused while the service keeps serving, only signed-in members broadcast, a
// collaborator who loses a note's share is put out of its channel at once, and a channel never
// changes hands to another user's token.
import { randomUUID } from "node:crypto";
import type { RealtimeChannel } from "@supabase/supabase-js";
import { describe, expect, it } from "vitest";
import { anonClient } from "../../../tests/support/project";
import { channelUsers, subscribed, until, watch, type User } from "../../../tests/support/realtime";

const users = channelUsers("rta");

const notifications = (filter?: string) =>
  ({ event: "*", schema: "public", table: "resource_notifications", filter }) as const;

function listen(user: User, topic: string, filter?: string): RealtimeChannel {
  return user.client.channel(topic).on("postgres_changes", notifications(filter), () => {});
}

describe("bounds of a join", () => {
  it.each([
    [
      "a second condition starting with a 100,000-character name",
      `user_id=eq.x,${"a".repeat(100_000)}=eq.1`,
    ],
    ["a value of 200,000 commas", `user_id=eq.${",".repeat(200_000)}`],
    ["17 conditions", Array(17).fill("user_id=eq.x").join(",")],
    ["an in list of 257 values", `user_id=in.(${[...Array(257).keys()].join(",")})`],
  ])("refuses a filter with %s and keeps serving", async (_, filter) => {
    const refused = listen(users.alice, `filter-${randomUUID()}`, filter);
    expect(await subscribed(refused)).toBe("CHANNEL_ERROR");
    const fine = listen(users.alice, `filter-${randomUUID()}`, `user_id=eq.${users.alice.id}`);
    expect(await subscribed(fine)).toBe("SUBSCRIBED");
    await Promise.all([
      users.alice.client.removeChannel(refused),
      users.alice.client.removeChannel(fine),
    ]);
  });

  it("takes 32 bindings in a channel, not 33", async () => {
    const withBindings = (n: number) => {
      const channel = users.alice.client.channel(`bindings-${randomUUID()}`);
      for (let i = 0; i < n; ++i) channel.on("postgres_changes", notifications(), () => {});
      return channel;
    };
    const [most, tooMany] = [withBindings(32), withBindings(33)];
    expect(await subscribed(most)).toBe("SUBSCRIBED");
    expect(await subscribed(tooMany)).toBe("CHANNEL_ERROR");
    await Promise.all([
      users.alice.client.removeChannel(most),
      users.alice.client.removeChannel(tooMany),
    ]);
  });

  it("holds 100 channels on one connection and refuses the next until one leaves", async () => {
    const client = anonClient();
    users.opened.push(client);
    const channels = [...Array(100)].map(() => client.channel(`many-${randomUUID()}`));
    expect(new Set(await Promise.all(channels.map(subscribed)))).toEqual(new Set(["SUBSCRIBED"]));
    const extra = client.channel(`many-${randomUUID()}`);
    expect(await subscribed(extra)).toBe("CHANNEL_ERROR");
    await client.removeChannel(extra);
    await client.removeChannel(channels[0]);
    expect(await subscribed(client.channel(`many-${randomUUID()}`))).toBe("SUBSCRIBED");
  });
});

describe("broadcast", () => {
  it("is refused to a socket holding only the anonymous key", async () => {
    const topic = `room-${randomUUID()}`;
    const anon = anonClient();
    users.opened.push(anon);
    const ack = { config: { broadcast: { ack: true } } };
    const received: unknown[] = [];
    const listener = users.alice.client
      .channel(topic)
      .on("broadcast", { event: "say" }, ({ payload }) => received.push(payload));
    const stranger = anon.channel(topic, ack);
    const member = users.bob.client.channel(topic, ack);
    for (const c of [listener, stranger, member]) expect(await subscribed(c)).toBe("SUBSCRIBED");

    expect(
      await stranger.send({ type: "broadcast", event: "say", payload: { from: "anon" } }),
    ).toBe("error");
    // Bob's message is fanned out after the refused one would have been: once it is in, the
    // other would be too.
    expect(await member.send({ type: "broadcast", event: "say", payload: { from: "bob" } })).toBe(
      "ok",
    );
    await until(() => (received.length > 0 ? true : undefined), "Bob's broadcast");
    expect(received).toEqual([{ from: "bob" }]);
  });
});

describe("a note's channel after the join", () => {
  async function sharedNote() {
    const noteId = randomUUID();
    const note = { id: noteId, user_id: users.alice.id, title: "Plan", content: "draft" };
    expect((await users.alice.client.from("notes").insert(note)).error).toBeNull();
    const share = { id: randomUUID(), resource_type: "note", resource_id: noteId };
    const row = {
      ...share,
      owner_id: users.alice.id,
      shared_with_user_id: users.carol.id,
      permission: "read",
    };
    expect((await users.alice.client.from("shares").insert(row)).error).toBeNull();
    return { topic: `collaboration:${noteId}`, shareId: share.id };
  }

  it("puts a collaborator out as soon as the share is removed", async () => {
    const { topic, shareId } = await sharedNote();
    const heard: unknown[] = [];
    const carolNote = users.carol.client
      .channel(topic)
      .on("broadcast", { event: "edit" }, ({ payload }) => heard.push(payload));
    const carolWatch = watch(carolNote);
    const aliceNote = users.alice.client.channel(topic, { config: { broadcast: { ack: true } } });
    expect(await carolWatch.settled).toBe("SUBSCRIBED");
    expect(await subscribed(aliceNote)).toBe("SUBSCRIBED");

    expect((await users.alice.client.from("shares").delete().eq("id", shareId)).error).toBeNull();
    await until(() => (carolWatch.statuses.includes("CLOSED") ? true : undefined), "the kick");

    // An edit after the kick, then a marker on a channel Carol still holds: the marker comes
    // from the same sender after the edit, so once it is in the edit would be too.
    const marker = `marker-${randomUUID()}`;
    const markers: unknown[] = [];
    const carolMarker = users.carol.client
      .channel(marker)
      .on("broadcast", { event: "mark" }, ({ payload }) => markers.push(payload));
    const aliceMarker = users.alice.client.channel(marker, {
      config: { broadcast: { ack: true } },
    });
    expect(await subscribed(carolMarker)).toBe("SUBSCRIBED");
    expect(await subscribed(aliceMarker)).toBe("SUBSCRIBED");
    const edit = { type: "broadcast", event: "edit", payload: { text: "after" } } as const;
    expect(await aliceNote.send(edit)).toBe("ok");
    expect(await aliceMarker.send({ type: "broadcast", event: "mark", payload: 1 })).toBe("ok");
    await until(() => (markers.length > 0 ? true : undefined), "the marker");
    expect(heard).toEqual([]);

    await users.carol.client.removeChannel(carolNote);
    expect(await subscribed(users.carol.client.channel(topic))).toBe("CHANNEL_ERROR");
  });

  it("keeps a channel refreshed with its own user's token and closes it on another user's", async () => {
    const { topic } = await sharedNote();
    const ack = { config: { broadcast: { ack: true } } };
    const heard: unknown[] = [];
    const aliceNote = users.alice.client
      .channel(topic)
      .on("broadcast", { event: "edit" }, ({ payload }) => heard.push(payload));
    const carolNote = users.carol.client.channel(topic, ack);
    const note = watch(carolNote);
    const changes = watch(listen(users.carol, `changes-${randomUUID()}`));
    for (const side of [note, changes]) expect(await side.settled).toBe("SUBSCRIBED");
    expect(await subscribed(aliceNote)).toBe("SUBSCRIBED");

    // The refresh and the send share Carol's socket, so the send is handled after it.
    await users.carol.client.realtime.setAuth(users.carol.session.access_token);
    const edit = { type: "broadcast", event: "edit", payload: { by: "carol" } } as const;
    expect(await carolNote.send(edit)).toBe("ok");
    await until(() => (heard.length > 0 ? true : undefined), "Carol's edit");

    // The owner's token is valid and may read the note: the channels are still Carol's.
    await users.carol.client.realtime.setAuth(users.alice.session.access_token);
    for (const side of [note, changes])
      await until(() => (side.statuses.includes("CLOSED") ? true : undefined), "the close");
    expect([note.statuses, changes.statuses]).toEqual([
      ["SUBSCRIBED", "CLOSED"],
      ["SUBSCRIBED", "CLOSED"],
    ]);
  });
});
