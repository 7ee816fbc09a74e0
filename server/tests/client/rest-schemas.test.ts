// Exposed schemas besides public: the client picks one with `db.schema` or `.schema()`, names
// resolve within it, row-level security still applies, and a schema that is not exposed is
// refused. The fixture schema is created by this test on a service of its own.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createClient } from "@supabase/supabase-js";
import ws from "ws";
import { PASSWORD, signedInUser, type SignedInUser } from "../../../tests/support/clients";
import { startService, type Service } from "../../../tests/support/service";
import { sql } from "../../../tests/support/psql";

const SCHEMA = "chat_extra";

const FIXTURE = `
CREATE SCHEMA ${SCHEMA};
GRANT USAGE ON SCHEMA ${SCHEMA} TO anon, authenticated, service_role;
CREATE TABLE ${SCHEMA}.diary (id serial PRIMARY KEY, owner uuid NOT NULL DEFAULT auth.uid(),
                              body text NOT NULL);
ALTER TABLE ${SCHEMA}.diary ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_notes ON ${SCHEMA}.diary FOR ALL TO authenticated
  USING (owner = auth.uid()) WITH CHECK (owner = auth.uid());
GRANT ALL ON ${SCHEMA}.diary TO authenticated, service_role;
GRANT USAGE ON SEQUENCE ${SCHEMA}.diary_id_seq TO authenticated;
`;

let service: Service;
let ada: SignedInUser;
let bo: SignedInUser;

beforeAll(async () => {
  service = await startService({ args: ["--db-schemas", `public, ${SCHEMA}`] });
  sql(service, FIXTURE);
  await service.restart(); // this test's catalogue is read at start
  ada = await signedInUser("schemas-ada", service);
  bo = await signedInUser("schemas-bo", service);
});
afterAll(() => service?.stop());

describe("exposed schemas", () => {
  it("reads and writes a second schema under row-level security, for each account apart", async () => {
    const written = await ada.client
      .schema(SCHEMA)
      .from("diary")
      .insert({ body: "ada's note" })
      .select("body, owner")
      .single();
    expect(written.error).toBeNull();
    expect(written.data).toEqual({ body: "ada's note", owner: ada.id });

    // A client whose default schema is the second one, signed in as the second account.
    const boClient = createClient(service.url, service.anonKey, {
      db: { schema: SCHEMA },
      realtime: { transport: ws as never },
      auth: { autoRefreshToken: false, persistSession: false },
    });
    const signIn = await boClient.auth.signInWithPassword({ email: bo.email, password: PASSWORD });
    expect(signIn.error).toBeNull();
    const seen = await boClient.from("diary").select("body");
    expect(seen.error).toBeNull();
    expect(seen.data).toEqual([]);
    const changed = await boClient.from("diary").update({ body: "taken" }).neq("id", 0).select();
    expect(changed.error).toBeNull();
    expect(changed.data).toEqual([]);
    const forged = await boClient.from("diary").insert({ body: "as ada", owner: ada.id });
    expect(forged.error?.code).toBe("42501");
    const own = await boClient.from("diary").insert({ body: "bo's note" }).select("body");
    expect(own.data).toEqual([{ body: "bo's note" }]);

    const adaSees = await ada.client.schema(SCHEMA).from("diary").select("body");
    expect(adaSees.data).toEqual([{ body: "ada's note" }]);
  });

  it("resolves names within the chosen schema and refuses one that is not exposed", async () => {
    const publicTable = await ada.client.schema(SCHEMA).from("profiles").select("id");
    expect(publicTable.error?.code).toBe("PGRST205");
    const notesInPublic = await ada.client.from("diary").select("id");
    expect(notesInPublic.error?.code).toBe("PGRST205");

    for (const schema of ["auth", "pg_catalog", "nope"]) {
      const refused = await ada.client.schema(schema).from("users").select("*");
      expect(refused.status).toBe(406);
      expect(refused.error?.code).toBe("PGRST106");
      expect(refused.error?.message).toBe(
        `The schema must be one of the following: public, ${SCHEMA}`,
      );
      const write = await ada.client.schema(schema).from("users").delete().eq("id", 1);
      expect(write.error?.code).toBe("PGRST106");
    }
  });

  it("names the schema it answered from in Content-Profile", async () => {
    const headers = {
      apikey: service.anonKey,
      Authorization: `Bearer ${ada.session.access_token}`,
    };
    const chosen = await fetch(`${service.url}/rest/v1/diary?select=body`, {
      headers: { ...headers, "Accept-Profile": SCHEMA },
    });
    expect(chosen.status).toBe(200);
    expect(chosen.headers.get("content-profile")).toBe(SCHEMA);
    const plain = await fetch(`${service.url}/rest/v1/profiles?select=id`, { headers });
    expect(plain.status).toBe(200);
    expect(plain.headers.get("content-profile")).toBe("public");
  });
});

describe("catalogue reload", () => {
  // The reloading session, once idle after reading the catalogue (its last query).
  const listenerSession = () =>
    sql(
      service,
      `SELECT pid FROM pg_stat_activity WHERE application_name = 'orvanta catalogue'
       AND state = 'idle' AND query LIKE '%resorigtbl%'`,
    );

  it("serves a table created after start once told to reload, in each exposed schema", async () => {
    const before = await ada.client.from("chat_late").select("id");
    expect(before.error?.code).toBe("PGRST205");
    sql(
      service,
      `CREATE TABLE chat_late (id int PRIMARY KEY, label text);
       INSERT INTO chat_late VALUES (1, 'late');
       GRANT SELECT ON chat_late TO authenticated;
       CREATE TABLE ${SCHEMA}.late_too (id int PRIMARY KEY);
       GRANT SELECT ON ${SCHEMA}.late_too TO authenticated;
       NOTIFY pgrst, 'reload schema';`,
    );
    await expect
      .poll(async () => (await ada.client.from("chat_late").select("id, label")).data, {
        timeout: 10_000,
      })
      .toEqual([{ id: 1, label: "late" }]);
    const other = await ada.client.schema(SCHEMA).from("late_too").select("id");
    expect(other.error).toBeNull();
  });

  it("listens again after its connection drops", async () => {
    const first = listenerSession();
    expect(first).toMatch(/^\d+$/);
    sql(service, `SELECT pg_terminate_backend(${first})`);
    await expect.poll(listenerSession, { timeout: 10_000 }).toMatch(/^\d+$/);
    expect(listenerSession()).not.toBe(first);

    sql(
      service,
      `CREATE TABLE chat_later (id int PRIMARY KEY);
       GRANT SELECT ON chat_later TO authenticated;
       NOTIFY pgrst, 'reload schema';`,
    );
    await expect
      .poll(async () => (await ada.client.from("chat_later").select("id")).error, {
        timeout: 10_000,
      })
      .toBeNull();
  });
});
