// The query features of the backend client against the service: embedded resources through
// foreign keys (to-one, to-many, many-to-many, self reference), hints, !inner, spreads,
// embedded filters and paging, aggregates, counts and preferences on writes. The fixture
// tables are created by this test on a service of its own.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { SupabaseClient } from "@supabase/supabase-js";
import { serviceClient } from "../../../tests/support/clients";
import { startService, type Service } from "../../../tests/support/service";
import { sql } from "../../../tests/support/psql";

const FIXTURE = `
CREATE TABLE chat_users (id int PRIMARY KEY, name text NOT NULL, profile jsonb);
CREATE TABLE chat_channels (id int PRIMARY KEY, title text NOT NULL,
                            owner_id int REFERENCES chat_users);
CREATE TABLE chat_messages (id int PRIMARY KEY, channel_id int NOT NULL REFERENCES chat_channels,
                            author_id int NOT NULL REFERENCES chat_users,
                            parent_id int REFERENCES chat_messages, body text NOT NULL,
                            likes int NOT NULL DEFAULT 0);
CREATE TABLE chat_members (user_id int REFERENCES chat_users,
                           channel_id int REFERENCES chat_channels,
                           PRIMARY KEY (user_id, channel_id));
GRANT ALL ON chat_users, chat_channels, chat_messages, chat_members TO service_role;
INSERT INTO chat_users VALUES (1, 'Ada', '{"city": "Paris", "langs": ["fr", "en"]}'),
                              (2, 'Bo', '{"city": "Oslo", "langs": ["no"]}'), (3, 'Cy', NULL);
INSERT INTO chat_channels VALUES (10, 'general', 1), (11, 'random', 2), (12, 'empty', NULL);
INSERT INTO chat_messages VALUES (100, 10, 1, NULL, 'hello', 3), (101, 10, 2, 100, 'hi Ada', 1),
                                 (102, 10, 1, 101, 'how are you', 5), (103, 11, 2, NULL, 'lunch?', 0);
INSERT INTO chat_members VALUES (1, 10), (2, 10), (2, 11);
CREATE FUNCTION chat_search(term text) RETURNS SETOF chat_messages LANGUAGE sql STABLE
  AS $$ SELECT * FROM chat_messages WHERE body ILIKE '%' || term || '%' $$;
CREATE FUNCTION chat_pick(n int) RETURNS text LANGUAGE sql AS $$ SELECT 'by number' $$;
CREATE FUNCTION chat_pick(s text) RETURNS text LANGUAGE sql AS $$ SELECT 'by text' $$;
CREATE FUNCTION chat_twice(n int) RETURNS text LANGUAGE sql AS $$ SELECT 'int' $$;
CREATE FUNCTION chat_twice(n text) RETURNS text LANGUAGE sql AS $$ SELECT 'text' $$;
CREATE FUNCTION chat_label(chat_users) RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT $1.name || '#' || $1.id $$;
CREATE FUNCTION chat_shout(text) RETURNS text LANGUAGE sql AS $$ SELECT upper($1) $$;
`;

let service: Service;
let db: SupabaseClient;

beforeAll(async () => {
  service = await startService();
  sql(service, FIXTURE);
  await service.restart(); // the catalogue is read at start
  db = serviceClient(service);
});
afterAll(() => service?.stop());

describe("embedded resources", () => {
  it("embeds to-one, to-many, many-to-many and self references", async () => {
    const { data, error } = await db
      .from("chat_messages")
      .select("id, body, author:chat_users(name), parent:chat_messages!parent_id(body)")
      .in("id", [100, 101])
      .order("id");
    expect(error).toBeNull();
    expect(data).toEqual([
      { id: 100, body: "hello", author: { name: "Ada" }, parent: null },
      { id: 101, body: "hi Ada", author: { name: "Bo" }, parent: { body: "hello" } },
    ]);

    const channels = await db
      .from("chat_channels")
      .select("title, chat_messages(id), members:chat_users!chat_members(name)")
      .order("id");
    expect(channels.error).toBeNull();
    expect(channels.data).toEqual([
      {
        title: "general",
        chat_messages: [{ id: 100 }, { id: 101 }, { id: 102 }],
        members: [{ name: "Ada" }, { name: "Bo" }],
      },
      { title: "random", chat_messages: [{ id: 103 }], members: [{ name: "Bo" }] },
      { title: "empty", chat_messages: [], members: [] },
    ]);

    const replies = await db
      .from("chat_messages")
      .select("id, replies:chat_messages!id(id)")
      .eq("id", 100)
      .single();
    expect(replies.data).toEqual({ id: 100, replies: [{ id: 101 }] });
  });

  it("filters, orders and pages embedded rows, and !inner drops parents", async () => {
    const top = await db
      .from("chat_channels")
      .select("title, chat_messages(body, likes)")
      .gte("chat_messages.likes", 1)
      .order("likes", { referencedTable: "chat_messages", ascending: false })
      .limit(1, { referencedTable: "chat_messages" })
      .order("id");
    expect(top.error).toBeNull();
    expect(top.data?.map((c) => c.chat_messages)).toEqual([
      [{ body: "how are you", likes: 5 }],
      [],
      [],
    ]);

    const inner = await db
      .from("chat_channels")
      .select("title, chat_messages!inner(body)", { count: "exact" })
      .eq("chat_messages.body", "lunch?");
    expect(inner.error).toBeNull();
    expect(inner.data).toEqual([{ title: "random", chat_messages: [{ body: "lunch?" }] }]);
    expect(inner.count).toBe(1);
  });

  it("spreads to-one columns, aggregates and reads JSON paths", async () => {
    const spread = await db
      .from("chat_messages")
      .select("id, ...chat_users(author:name)")
      .eq("id", 103)
      .single();
    expect(spread.data).toEqual({ id: 103, author: "Bo" });

    const counted = await db
      .from("chat_channels")
      .select("title, chat_messages(count(), likes.sum())")
      .order("id");
    expect(counted.data?.map((c) => c.chat_messages)).toEqual([
      [{ count: 3, sum: 9 }],
      [{ count: 1, sum: 0 }],
      [{ count: 0, sum: null }],
    ]);

    const perAuthor = await db
      .from("chat_messages")
      .select("author_id, total:likes.sum()::text")
      .order("author_id");
    expect(perAuthor.data).toEqual([
      { author_id: 1, total: "8" },
      { author_id: 2, total: "1" },
    ]);

    const paths = await db
      .from("chat_users")
      .select("name, city:profile->>city, first:profile->langs->0")
      .order("profile->>city", { ascending: false })
      .limit(2);
    expect(paths.data).toEqual([
      { name: "Cy", city: null, first: null },
      { name: "Ada", city: "Paris", first: "fr" },
    ]);
  });

  it("reads computed fields like columns, in embeds too", async () => {
    const { data, error } = await db
      .from("chat_messages")
      .select("id, chat_users(chat_label)")
      .eq("id", 101)
      .single();
    expect(error).toBeNull();
    expect(data).toEqual({ id: 101, chat_users: { chat_label: "Bo#2" } });
    const filtered = await db.from("chat_users").select("id").eq("chat_label", "Ada#1");
    expect(filtered.data).toEqual([{ id: 1 }]);
  });

  it("answers relationship errors with their codes and candidates", async () => {
    const missing = await db.from("chat_members").select("chat_messages(id)");
    expect(missing.status).toBe(400);
    expect(missing.error?.code).toBe("PGRST200");

    const ambiguous = await db.from("chat_channels").select("chat_users(name)");
    expect(ambiguous.status).toBe(300);
    expect(ambiguous.error?.code).toBe("PGRST201");
    expect(ambiguous.error?.hint).toContain("'chat_users!chat_members'");
    expect(ambiguous.error?.hint).toContain("'chat_users!chat_channels_owner_id_fkey'");

    const notEmbedded = await db
      .from("chat_channels")
      .select("title")
      .eq("chat_messages.body", "x");
    expect(notEmbedded.error?.code).toBe("PGRST108");
  });
});

describe("procedures", () => {
  it("picks the overload the argument names fit, or says why none or several do", async () => {
    expect((await db.rpc("chat_pick", { n: 1 })).data).toBe("by number");
    expect((await db.rpc("chat_pick", { s: "1" })).data).toBe("by text");
    expect((await db.rpc("chat_shout", { "": "quiet" })).data).toBe("QUIET");

    const none = await db.rpc("chat_pick", { zz: 1 });
    expect([none.status, none.error?.code]).toEqual([404, "PGRST202"]);
    const several = await db.rpc("chat_twice", { n: 1 });
    expect([several.status, several.error?.code]).toEqual([300, "PGRST203"]);
  });

  it("selects, embeds, filters, orders, pages and counts the rows a function returns", async () => {
    const posted = await db
      .rpc("chat_search", { term: "h" }, { count: "exact" })
      .select("id, author:chat_users(name)")
      .gt("likes", 0)
      .order("id", { ascending: false })
      .limit(2);
    expect(posted.error).toBeNull();
    expect(posted.data).toEqual([
      { id: 102, author: { name: "Ada" } },
      { id: 101, author: { name: "Bo" } },
    ]);
    expect(posted.count).toBe(3);

    const read = await db
      .rpc("chat_search", { term: "h" }, { get: true })
      .select("id")
      .eq("channel_id", 11);
    expect(read.error).toBeNull();
    expect(read.data).toEqual([{ id: 103 }]);

    const head = await db.rpc("chat_search", { term: "h" }, { head: true, count: "exact" });
    expect([head.error, head.count]).toEqual([null, 4]);

    const unknown = await db.rpc("chat_search", { term: "h" }).select("secret");
    expect(unknown.error?.code).toBe("42703");
  });
});

describe("media types", () => {
  it("answers CSV, the query plan, and 406 for a type it cannot give", async () => {
    const csv = await db
      .from("chat_channels")
      .select("id, title, note:owner_id")
      .lte("id", 11)
      .order("id")
      .csv();
    expect(csv.data).toBe("id,title,note\n10,general,1\n11,random,2");

    const plan = await db
      .from("chat_messages")
      .select("id")
      .eq("id", 100)
      .explain({ format: "json" });
    expect(plan.error).toBeNull();
    expect(JSON.stringify(plan.data)).toContain('"Relation Name":"chat_messages"');

    const refused = await fetch(`${service.url}/rest/v1/chat_channels`, {
      headers: {
        apikey: service.serviceRoleKey,
        authorization: `Bearer ${service.serviceRoleKey}`,
        accept: "application/xml",
      },
    });
    expect(refused.status).toBe(406);
    expect((await refused.json()).code).toBe("PGRST107");
  });
});

describe("writes", () => {
  it("counts the rows an insert, update, upsert and delete changed", async () => {
    const inserted = await db.from("chat_users").insert(
      [
        { id: 50, name: "Di" },
        { id: 51, name: "Ed" },
      ],
      { count: "exact" },
    );
    expect(inserted.error).toBeNull();
    expect([inserted.status, inserted.count]).toEqual([201, 2]);

    const updated = await db
      .from("chat_users")
      .update({ name: "Ed!" }, { count: "exact" })
      .gte("id", 50);
    expect([updated.status, updated.count]).toEqual([204, 2]);

    const upserted = await db
      .from("chat_users")
      .upsert({ id: 51, name: "Ed" }, { count: "exact" })
      .select("id, name");
    expect(upserted.status).toBe(200); // it changed an existing row
    expect([upserted.count, upserted.data]).toEqual([1, [{ id: 51, name: "Ed" }]]);
    // `*` names the table's columns only, whatever the service tracks about the upsert.
    const created = await db.from("chat_users").upsert({ id: 52, name: "Fa" }).select("*");
    expect([created.status, created.data]).toEqual([201, [{ id: 52, name: "Fa", profile: null }]]);

    const deleted = await db.from("chat_users").delete({ count: "exact" }).gte("id", 50);
    expect([deleted.status, deleted.count]).toEqual([204, 3]);
  });

  it("refuses a write over max-affected and leaves the rows as they were", async () => {
    const refused = await db
      .from("chat_messages")
      .update({ likes: 99 })
      .eq("channel_id", 10)
      .maxAffected(2);
    expect(refused.status).toBe(400);
    expect(refused.error?.code).toBe("PGRST124");
    const { data } = await db.from("chat_messages").select("likes").eq("likes", 99);
    expect(data).toEqual([]);

    const allowed = await db
      .from("chat_messages")
      .update({ likes: 7 })
      .eq("channel_id", 11)
      .maxAffected(1)
      .select("likes");
    expect(allowed.data).toEqual([{ likes: 7 }]);
  });

  it("answers a partial counted read with 206", async () => {
    const page = await db.from("chat_messages").select("id", { count: "planned" }).range(0, 1);
    expect([page.status, page.count, page.data?.length]).toEqual([206, 4, 2]);
    const whole = await db.from("chat_messages").select("id", { count: "exact" });
    expect([whole.status, whole.count]).toEqual([200, 4]);
  });
});
