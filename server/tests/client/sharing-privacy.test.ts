// What one account may learn about or do to another through the tables of sharing: comments
// stay on resources their author can read, profiles show only to collaborators, a user is found
// for sharing by exact address alone, and the sign-in journal takes no anonymous rows.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import {
  anonClient,
  serviceClient,
  signedInUser,
  uniqueEmail,
} from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;
let owner: User, reader: User, stranger: User;
const sharedNote = randomUUID();
const privateNote = randomUUID();

beforeAll(async () => {
  [owner, reader, stranger] = await Promise.all([
    signedInUser("owner"),
    signedInUser("reader"),
    signedInUser("stranger"),
  ]);
  for (const [id, title] of [
    [sharedNote, "Shared plan"],
    [privateNote, "Private diary"],
  ]) {
    const { error } = await owner.client.from("notes").insert({ id, user_id: owner.id, title });
    expect(error).toBeNull();
  }
  const share = {
    resource_type: "note",
    resource_id: sharedNote,
    owner_id: owner.id,
    shared_with_user_id: reader.id,
    permission: "read",
  };
  expect((await owner.client.from("shares").insert(share)).error).toBeNull();
});

describe("comments", () => {
  it("cannot be moved onto a note their author cannot read", async () => {
    const { data, error } = await reader.client
      .from("comments")
      .insert({ resource_type: "note", resource_id: sharedNote, user_id: reader.id, content: "hi" })
      .select("id")
      .single();
    expect(error).toBeNull();
    const moved = await reader.client
      .from("comments")
      .update({ resource_id: privateNote })
      .eq("id", data!.id);
    expect(moved.error?.code).toBe("42501");
    const edited = await reader.client
      .from("comments")
      .update({ content: "hello", is_edited: true })
      .eq("id", data!.id)
      .select("resource_id, content")
      .single();
    expect(edited.error).toBeNull();
    expect(edited.data).toEqual({ resource_id: sharedNote, content: "hello" });
    // The owner of the private note finds nothing on it.
    const onPrivate = await owner.client
      .from("comments")
      .select("id")
      .eq("resource_id", privateNote);
    expect(onPrivate.data).toEqual([]);
  });
});

describe("profiles of other users", () => {
  it("show to collaborators only", async () => {
    const seen = async (u: User) =>
      ((await u.client.from("public_profiles").select("id")).data ?? []).map((p) => p.id).sort();
    expect(await seen(stranger)).toEqual([stranger.id]);
    expect(await seen(reader)).toEqual([owner.id, reader.id].sort());
    expect(await seen(owner)).toEqual([owner.id, reader.id].sort());
  });

  it("are found for sharing by the exact address, with id and display name only", async () => {
    const found = await stranger.client.rpc("find_user_by_email", {
      p_email: ` ${owner.email.toUpperCase()} `,
    });
    expect(found.error).toBeNull();
    expect(found.data).toEqual([{ id: owner.id, display_name: owner.email.split("@")[0] }]);
    for (const p_email of [owner.email.slice(0, 8), "%", `${owner.email}x`]) {
      const partial = await stranger.client.rpc("find_user_by_email", { p_email });
      expect({ p_email, data: partial.data }).toEqual({ p_email, data: [] });
    }
    const anonymous = await anonClient().rpc("find_user_by_email", { p_email: owner.email });
    expect(anonymous.data).toBeNull();
    expect(anonymous.error).not.toBeNull();
  });
});

describe("sign-in journal", () => {
  const record = (email: string, user_id: string | null) => ({
    id: randomUUID(),
    user_id,
    email,
    status: "failed",
    failure_reason: "Invalid login credentials",
    is_suspicious: false,
  });

  it("takes no rows from signed-out callers; signed-in users journal their own", async () => {
    const anonymous = await anonClient().from("login_history").insert(record(owner.email, null));
    expect(anonymous.error).not.toBeNull();
    const forOther = await stranger.client
      .from("login_history")
      .insert(record(owner.email, owner.id));
    expect(forOther.error?.code).toBe("42501");
    const own = await owner.client
      .from("login_history")
      .insert({ ...record(owner.email, owner.id), status: "success", failure_reason: null });
    expect(own.error).toBeNull();
  });

  it("gets failed sign-ins of existing accounts from the service", async () => {
    const unknown = uniqueEmail("nobody");
    for (const email of [reader.email, unknown]) {
      const wrong = await anonClient().auth.signInWithPassword({ email, password: "not it" });
      expect(wrong.error?.code).toBe("invalid_credentials");
    }
    const journal = await serviceClient()
      .from("login_history")
      .select("user_id, email, status, failure_reason, ip_address")
      .in("email", [reader.email, unknown]);
    expect(journal.data).toEqual([
      {
        user_id: null,
        email: reader.email,
        status: "failed",
        failure_reason: "Invalid login credentials",
        ip_address: "127.0.0.1",
      },
    ]);
    const profiles = await serviceClient()
      .from("profiles")
      .select("id, failed_login_count")
      .in("id", [reader.id, stranger.id]);
    expect(new Map(profiles.data!.map((p) => [p.id, p.failed_login_count]))).toEqual(
      new Map([
        [reader.id, 1],
        [stranger.id, 0],
      ]),
    );
  });
});
