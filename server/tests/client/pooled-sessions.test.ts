// A service with one loop and one blocking thread keeps two database connections, so requests
// made one after another share a session. What one caller's request leaves in that session must
// never reach the next caller, and never the service's own work (sign-in reads the auth tables
// as the service itself).
import { randomUUID } from "node:crypto";
import type { SupabaseClient } from "@supabase/supabase-js";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { anonClient, signedInUser } from "../../../tests/support/project";
import { startService, type Service } from "../../../tests/support/service";

type User = Awaited<ReturnType<typeof signedInUser>>;
let service: Service;
let alice: User;
let bob: User;
const titles = new Map<string, string>();

beforeAll(async () => {
  service = await startService({ env: { ORVANTA_THREADS: "1" } });
  alice = await signedInUser("alice", service);
  bob = await signedInUser("bob", service);
  for (const [user, title] of [
    [alice, "Alice's secret plan"],
    [bob, "Bob's shopping list"],
  ] as const) {
    const id = randomUUID();
    const { error } = await user.client
      .from("tasks")
      .insert({ id, user_id: user.id, title, status: "todo", priority: "medium" });
    expect(error).toBeNull();
    titles.set(user.id, title);
  }
});

afterAll(() => service?.stop());

async function visibleTitles(client: SupabaseClient): Promise<string[]> {
  const { data, error } = await client.from("tasks_decrypted").select("title");
  expect(error).toBeNull();
  return (data ?? []).map((row) => row.title as string);
}

describe("one database session shared by callers in turn", () => {
  it("shows each caller its own rows, decrypted, whoever used the session before", async () => {
    const anon = anonClient(service);
    for (const user of [alice, bob, alice, alice, bob]) {
      expect(await visibleTitles(user.client)).toEqual([titles.get(user.id)]);
    }
    const asAnon = await anon.from("tasks_decrypted").select("title");
    expect(asAnon.error?.code).toBe("42501");
    const forged = await anon
      .from("tasks")
      .insert({ user_id: alice.id, title: "x", status: "todo", priority: "medium" });
    expect(forged.error).not.toBeNull();
    expect(await visibleTitles(bob.client)).toEqual([titles.get(bob.id)]);
  });

  it("is unchanged by a failed request or by the service's own work in between", async () => {
    const failed = await alice.client
      .from("tasks")
      .insert({ user_id: alice.id, title: "x", status: "todo", priority: "not-a-priority" });
    expect(failed.error).not.toBeNull();
    expect(await visibleTitles(bob.client)).toEqual([titles.get(bob.id)]);
    expect(await visibleTitles(alice.client)).toEqual([titles.get(alice.id)]);

    // Signing in and reading the user run as the service, right after Alice's request.
    const again = await anonClient(service).auth.signInWithPassword({
      email: bob.email,
      password: bob.password,
    });
    expect(again.error).toBeNull();
    const me = await alice.client.auth.getUser();
    expect(me.data.user?.id).toBe(alice.id);
    expect(await visibleTitles(bob.client)).toEqual([titles.get(bob.id)]);
  });
});
