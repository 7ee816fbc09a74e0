// Bulk inserts with `Prefer: missing=default` through the real client: a column that some
// objects leave out takes its DEFAULT (the owner, the status) rather than NULL, for each
// caller on their own rows.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { signedInUser } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;

let alice: User;
let bob: User;
// Alice's ids, which Bob then asks for too and must not see.
const seen: string[] = [];

beforeAll(async () => {
  [alice, bob] = await Promise.all([signedInUser("rd-alice"), signedInUser("rd-bob")]);
});

describe("missing=default", () => {
  it("gives the columns an object leaves out their defaults, each caller on their own rows", async () => {
    for (const user of [alice, bob]) {
      const [first, second] = [randomUUID(), randomUUID()];
      const rows = [
        { id: first, title: "first", user_id: user.id, status: "done" },
        { id: second, title: "second" },
      ];
      expect(
        (await user.client.from("tasks").insert(rows, { defaultToNull: false })).error,
      ).toBeNull();
      const { data, error } = await user.client
        .from("tasks")
        .select("id, user_id, status, priority")
        .in("id", [first, second, ...(user === bob ? seen : [])]);
      expect(error).toBeNull();
      const byId = new Map(data!.map((t) => [t.id, t]));
      expect([byId.size, byId.get(first), byId.get(second)]).toEqual([
        2,
        { id: first, user_id: user.id, status: "done", priority: "medium" },
        { id: second, user_id: user.id, status: "todo", priority: "medium" },
      ]);
      seen.push(first, second);
    }
  });

  it("still lets no object write another user's rows", async () => {
    const { error } = await bob.client
      .from("tasks")
      .insert([{ title: "mine" }, { title: "theirs", user_id: alice.id }], {
        defaultToNull: false,
      });
    expect(error).toMatchObject({ code: "42501" });
  });
});
