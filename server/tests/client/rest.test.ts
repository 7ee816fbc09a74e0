// Tables through the real client: writes and reads of each kind, the query language, isolation
// between users, encryption at rest, sealed provider keys, and bad input answered with clear
// 4xx errors that write nothing.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { anonKey, serviceClient, signedInUser, url } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;
let alice: User;
let bob: User;

beforeAll(async () => {
  [alice, bob] = await Promise.all([signedInUser("alice"), signedInUser("bob")]);
});

function task(owner: User, fields: Record<string, unknown> = {}) {
  return {
    id: randomUUID(),
    user_id: owner.id,
    title: "Write the report",
    status: "todo",
    priority: "medium",
    ...fields,
  };
}

describe("writes and reads", () => {
  it("inserts, reads back decrypted, upserts, updates and deletes a task", async () => {
    const db = alice.client;
    const row = task(alice, { description: "quarterly figures", tags: ["work", "q3"] });
    const inserted = await db.from("tasks").insert(row).select("id, version").single();
    expect(inserted.error).toBeNull();
    expect(inserted.data).toEqual({ id: row.id, version: 1 });

    const read = await db.from("tasks_decrypted").select("*").eq("id", row.id).single();
    expect(read.data).toMatchObject({
      title: "Write the report",
      description: "quarterly figures",
      tags: ["work", "q3"],
    });

    const upserted = await db
      .from("tasks")
      .upsert({ ...row, title: "Write the final report", version: 2 })
      .select("id");
    expect(upserted.error).toBeNull();
    const updated = await db
      .from("tasks")
      .update({ status: "done" })
      .eq("id", row.id)
      .select("status");
    expect(updated.data).toEqual([{ status: "done" }]);
    const after = await db
      .from("tasks_decrypted")
      .select("title, status, version")
      .eq("id", row.id)
      .single();
    // Each of the two updates raised the row's version by one.
    expect(after.data).toEqual({ title: "Write the final report", status: "done", version: 3 });

    const ignored = await db
      .from("tasks")
      .upsert({ ...row, title: "ignored" }, { ignoreDuplicates: true });
    expect(ignored.error).toBeNull();
    expect(
      (await db.from("tasks_decrypted").select("title").eq("id", row.id).single()).data?.title,
    ).toBe("Write the final report");

    const deleted = await db.from("tasks").delete().eq("id", row.id).select("id");
    expect(deleted.data).toEqual([{ id: row.id }]);
    expect((await db.from("tasks").select("id").eq("id", row.id)).data).toEqual([]);
  });

  it("writes folders and notes, with many rows in one insert", async () => {
    const db = alice.client;
    const folders = [0, 1, 2].map((i) => ({
      id: randomUUID(),
      user_id: alice.id,
      name: `Folder ${i}`,
    }));
    const ins = await db.from("folders").insert(folders).select("name");
    expect(ins.error).toBeNull();
    expect(ins.data).toHaveLength(3);
    const note = { id: randomUUID(), user_id: alice.id, title: "Idées", content: "Texte secret" };
    expect((await db.from("notes").insert(note)).error).toBeNull();
    const back = await db
      .from("notes_decrypted")
      .select("title, content")
      .eq("id", note.id)
      .maybeSingle();
    expect(back.data).toEqual({ title: "Idées", content: "Texte secret" });
    expect(
      (await db.from("notes_decrypted").select("id").eq("id", randomUUID()).maybeSingle()).data,
    ).toBeNull();
  });

  it("answers single() on no row with PGRST116", async () => {
    const { data, error, status } = await alice.client
      .from("tasks")
      .select("*")
      .eq("id", randomUUID())
      .single();
    expect(data).toBeNull();
    expect(error?.code).toBe("PGRST116");
    expect(status).toBe(406);
  });

  it("filters, orders, pages and counts", async () => {
    const db = alice.client;
    const tag = randomUUID();
    const rows = ["low", "medium", "high", "high"].map((priority, i) =>
      task(alice, { priority, title: `T${i}`, tags: [tag], board_position: i }),
    );
    expect((await db.from("tasks").insert(rows)).error).toBeNull();
    const mine = () =>
      db.from("tasks").select("board_position", { count: "exact" }).contains("tags", [tag]);

    const high = await mine().eq("priority", "high").order("board_position", { ascending: false });
    expect(high.data).toEqual([{ board_position: 3 }, { board_position: 2 }]);
    expect(high.count).toBe(2);
    const some = await mine().in("priority", ["low", "medium"]).order("board_position");
    expect(some.data?.map((r) => r.board_position)).toEqual([0, 1]);
    const either = await mine().or("priority.eq.low,board_position.gte.3").order("board_position");
    expect(either.data?.map((r) => r.board_position)).toEqual([0, 3]);
    const page = await mine().order("board_position").range(1, 2);
    expect(page.data?.map((r) => r.board_position)).toEqual([1, 2]);
    expect(page.count).toBe(4);
    const head = await db
      .from("tasks")
      .select("*", { count: "exact", head: true })
      .contains("tags", [tag])
      .neq("priority", "low");
    expect(head.count).toBe(3);
    const renamed = await mine().select("pos:board_position::text").eq("priority", "low");
    expect(renamed.data).toEqual([{ pos: "0" }]);
  });

  it("calls procedures with JSON arguments", async () => {
    const db = alice.client;
    const row = task(alice);
    await db.from("tasks").insert(row);
    const snap = await db.rpc("create_version_snapshot", {
      p_resource_type: "task",
      p_resource_id: row.id,
      p_user_id: alice.id,
      p_content: { title: "v1" },
    });
    expect(snap.error).toBeNull();
    expect(snap.data).toMatchObject({
      resource_id: row.id,
      version_number: 1,
      content: { title: "v1" },
    });
  });
});

describe("isolation between users", () => {
  it("keeps another user's rows out of reach for reads, updates, deletes and forged owners", async () => {
    const row = task(alice, { title: "Alice only" });
    await alice.client.from("tasks").insert(row);

    expect((await bob.client.from("tasks_decrypted").select("*").eq("id", row.id)).data).toEqual(
      [],
    );
    expect(
      (await bob.client.from("tasks").update({ title: "hijacked" }).eq("id", row.id).select()).data,
    ).toEqual([]);
    expect((await bob.client.from("tasks").delete().eq("id", row.id).select()).data).toEqual([]);
    const forged = await bob.client.from("tasks").insert(task(alice, { title: "planted" }));
    expect(forged.error?.code).toBe("42501");
    expect(forged.status).toBe(403);

    const still = await alice.client
      .from("tasks_decrypted")
      .select("title")
      .eq("id", row.id)
      .single();
    expect(still.data?.title).toBe("Alice only");
    const planted = await serviceClient()
      .from("tasks_decrypted")
      .select("id")
      .eq("title", "planted");
    expect(planted.data).toEqual([]);
  });
});

describe("data at rest", () => {
  it("stores task text sealed and gives it back readable only through the views", async () => {
    const row = task(alice, { title: "Plain secret title" });
    await alice.client.from("tasks").insert(row);
    const stored = await serviceClient().from("tasks").select("title").eq("id", row.id).single();
    expect(stored.data?.title).not.toContain("Plain secret title");
    const readable = await alice.client
      .from("tasks_decrypted")
      .select("title")
      .eq("id", row.id)
      .single();
    expect(readable.data?.title).toBe("Plain secret title");
  });

  it("never returns a provider key", async () => {
    const set = await alice.client
      .from("profiles")
      .update({ custom_api_key: "sk-test-1234567890" })
      .eq("id", alice.id)
      .select();
    expect(set.error).toBeNull();
    expect(JSON.stringify(set.data)).not.toContain("sk-test-1234567890");
    const asService = await serviceClient()
      .from("profiles")
      .select("*")
      .eq("id", alice.id)
      .single();
    expect(JSON.stringify(asService.data)).not.toContain("sk-test-1234567890");
    expect(asService.data?.custom_api_key).toBe("********");
  });
});

describe("bad input", () => {
  const headers = () => ({
    apikey: anonKey,
    Authorization: `Bearer ${alice.session.access_token}`,
    "Content-Type": "application/json",
  });

  it("answers with the client's error shape and writes nothing", async () => {
    const before = (await alice.client.from("tasks").select("*", { count: "exact", head: true }))
      .count;
    const cases: [string, RequestInit, number, string][] = [
      ["/rest/v1/tasks", { method: "POST", body: "{bad json" }, 400, "PGRST102"],
      ["/rest/v1/tasks", { method: "POST", body: JSON.stringify({ nope: 1 }) }, 400, "PGRST204"],
      ["/rest/v1/no_such_table", { method: "GET" }, 404, "PGRST205"],
      ["/rest/v1/tasks?select=id,secret_column", { method: "GET" }, 400, "42703"],
      ["/rest/v1/tasks?select=id;drop%20table%20tasks", { method: "GET" }, 400, "PGRST100"],
      ["/rest/v1/tasks?order=id;drop", { method: "GET" }, 400, "PGRST100"],
      ["/rest/v1/tasks?id=eq.1'%20or%201=1--", { method: "GET" }, 400, "22P02"],
      ["/rest/v1/tasks?id=evil.1", { method: "GET" }, 400, "PGRST100"],
      [
        "/rest/v1/tasks",
        { method: "POST", body: JSON.stringify({ ...task(alice), status: "bogus" }) },
        400,
        "23514",
      ],
      [
        "/rest/v1/tasks",
        { method: "POST", body: JSON.stringify({ title: "x".repeat(9 * 1024 * 1024) }) },
        413,
        "PGRST413",
      ],
    ];
    for (const [path, init, status, code] of cases) {
      const res = await fetch(`${url}${path}`, { ...init, headers: headers() });
      expect(res.status, path).toBe(status);
      const body = await res.json();
      expect(body.code, path).toBe(code);
      expect(typeof body.message, path).toBe("string");
    }
    const after = (await alice.client.from("tasks").select("*", { count: "exact", head: true }))
      .count;
    expect(after).toBe(before);
    expect((await fetch(`${url}/health`)).status).toBe(200);
  });

  it("refuses forged, expired and missing credentials", async () => {
    const [h, p, s] = alice.session.access_token.split(".");
    const claims = JSON.parse(Buffer.from(p, "base64url").toString());
    const escalated = Buffer.from(JSON.stringify({ ...claims, role: "service_role" })).toString(
      "base64url",
    );
    const expired = Buffer.from(JSON.stringify({ ...claims, exp: 1 })).toString("base64url");
    for (const token of [`${h}.${escalated}.${s}`, `${h}.${expired}.${s}`, "not.a.jwt"]) {
      const res = await fetch(`${url}/rest/v1/tasks`, {
        headers: { apikey: anonKey, Authorization: `Bearer ${token}` },
      });
      expect(res.status).toBe(401);
      expect((await res.json()).code).toMatch(/^PGRST30[13]$/);
    }
    expect((await fetch(`${url}/rest/v1/tasks`)).status).toBe(401);
  });

  it("answers CORS preflights for the desktop origin", async () => {
    const res = await fetch(`${url}/rest/v1/tasks`, {
      method: "OPTIONS",
      headers: {
        Origin: "orvanta://localhost",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "apikey, authorization, prefer",
      },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get("access-control-allow-origin")).toBe("orvanta://localhost");
    expect(res.headers.get("access-control-allow-headers")).toContain("prefer");
    const other = await fetch(`${url}/health`, { headers: { Origin: "https://evil.example" } });
    expect(other.headers.get("access-control-allow-origin")).toBeNull();
  });
});
