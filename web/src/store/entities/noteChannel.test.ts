// The note's live channel holds a document saved before its join and sends the latest one once
// joined: sent earlier, the client library would fall back to a REST broadcast the service lacks.
import { expect, it, vi } from "vitest";
import type { WrappedBlocks } from "../records";

const fake = vi.hoisted(() => ({
  sent: [] as unknown[],
  status: undefined as ((status: string) => void) | undefined,
}));
vi.mock("../supabase", () => {
  const channel = {
    on: () => channel,
    subscribe(callback: (status: string) => void) {
      fake.status = callback;
      return channel;
    },
    send: async (message: { payload: { payload: unknown } }) => {
      fake.sent.push(message.payload.payload);
      return "ok";
    },
    track: async () => "ok",
  };
  const profiles = { select: () => profiles, eq: () => profiles, maybeSingle: async () => ({}) };
  return {
    getCurrentUser: async () => ({ id: "user-1", email: "a@example.test" }),
    getSupabase: () => ({ from: () => profiles, channel: () => channel }),
  };
});

const { joinNoteChannel } = await import("./noteChannel");
const doc = (text: string): WrappedBlocks => ({ version: 1, blocks: [{ text }] });

it("sends the document saved before the join once joined, and later ones at once", async () => {
  const live = joinNoteChannel("note-1", () => undefined);
  await vi.waitFor(() => expect(fake.status).toBeDefined());
  live.send(doc("first"));
  live.send(doc("second"));
  fake.status!("TIMED_OUT");
  expect(fake.sent).toEqual([]);

  fake.status!("SUBSCRIBED");
  expect(fake.sent).toEqual([doc("second")]);
  live.send(doc("third"));
  expect(fake.sent).toEqual([doc("second"), doc("third")]);
});
