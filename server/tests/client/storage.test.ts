// The voice-note file store through the real storage client, on a service whose HTTP body limit
// is raised so the bucket's own size limit is what refuses big uploads: round trips keep bytes
// and media type, names are never overwritten (not even by two racing uploads), each user stays
// in their own folder, odd names are refused before they reach the disk, and the private bucket
// answers no public URL. The in-memory body budget is set below one upload: object bodies are
// written to disk as they arrive, so they never count against it.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { randomBytes, randomUUID } from "node:crypto";
import { existsSync, readdirSync } from "node:fs";
import { request } from "node:http";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ws from "ws";
import { startService, type Service } from "../../../tests/support/service";

const BUCKET = "voice-notes";
const MiB = 1024 * 1024;
const LIMIT = 25 * MiB;

let service: Service;
type User = { id: string; token: string; client: SupabaseClient };
let alice: User;
let bob: User;

function connect(key: string): SupabaseClient {
  return createClient(service.url, key, {
    realtime: { transport: ws as never },
    auth: { persistSession: false, autoRefreshToken: false },
  });
}

async function newUser(tag: string): Promise<User> {
  const admin = connect(service.serviceRoleKey);
  const email = `${tag}-${randomUUID()}@example.com`;
  const created = await admin.auth.admin.createUser({
    email,
    password: "correct horse 1",
    email_confirm: true,
  });
  if (created.error) throw created.error;
  const client = connect(service.anonKey);
  const { data, error } = await client.auth.signInWithPassword({
    email,
    password: "correct horse 1",
  });
  if (error) throw error;
  return { id: data.user!.id, token: data.session!.access_token, client };
}

beforeAll(async () => {
  service = await startService({ env: { ORVANTA_BODY_BUDGET: String(MiB) } });
  [alice, bob] = await Promise.all([newUser("alice"), newUser("bob")]);
});

afterAll(async () => {
  await service?.stop();
});

function recording(bytes: Buffer, type = "audio/webm;codecs=opus") {
  return new Blob([bytes], { type });
}

const voiceNotes = (u: User) => u.client.storage.from(BUCKET);
const notePath = (u: User) => `${u.id}/${randomUUID()}.webm`;

/** A request the client would never send, written byte for byte. */
function rawRequest(
  method: string,
  path: string,
  body = "",
): Promise<{ status: number; body: any }> {
  const { hostname, port } = new URL(service.url);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        host: hostname,
        port,
        method,
        path,
        headers: {
          apikey: service.anonKey,
          authorization: `Bearer ${alice.token}`,
          "content-type": "audio/webm",
          "content-length": Buffer.byteLength(body),
        },
      },
      (res) => {
        let text = "";
        res.on("data", (c) => (text += c));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: JSON.parse(text) }));
      },
    );
    req.on("error", reject);
    req.end(body);
  });
}

describe("voice-note objects", () => {
  it("round-trips a multi-megabyte object byte for byte, both as a form and as a raw body", async () => {
    for (const [path, body] of [
      [notePath(alice), recording(randomBytes(6 * MiB + 7))],
      [notePath(alice), randomBytes(5 * MiB + 3)],
    ] as const) {
      const up = await voiceNotes(alice).upload(path, body, { contentType: "audio/webm" });
      expect(up.error).toBeNull();
      const down = await voiceNotes(alice).download(path);
      const sent = Buffer.isBuffer(body) ? body : Buffer.from(await body.arrayBuffer());
      expect(Buffer.from(await down.data!.arrayBuffer()).equals(sent)).toBe(true);
    }
    // The spooled bodies became the objects or were removed: none is left behind.
    expect(readdirSync(join(service.dataDir, "storage", ".tmp"))).toEqual([]);
  });

  it("round-trips bytes and media type, signs a URL for that object only, lists and removes", async () => {
    const path = notePath(alice);
    const bytes = randomBytes(64 * 1024);
    const up = await voiceNotes(alice).upload(path, recording(bytes), { upsert: false });
    expect(up.error).toBeNull();
    expect(up.data).toMatchObject({ path, fullPath: `${BUCKET}/${path}` });

    const down = await voiceNotes(alice).download(path);
    expect(down.error).toBeNull();
    expect(down.data!.type).toBe("audio/webm;codecs=opus");
    expect(Buffer.from(await down.data!.arrayBuffer()).equals(bytes)).toBe(true);

    const listed = await voiceNotes(alice).list(alice.id);
    expect(listed.data?.map((f) => [f.name, f.metadata?.size])).toContainEqual([
      path.split("/")[1],
      bytes.length,
    ]);

    const signed = await voiceNotes(alice).createSignedUrl(path, 60);
    expect(signed.error).toBeNull();
    const viaLink = await fetch(signed.data!.signedUrl);
    expect(viaLink.status).toBe(200);
    expect(Buffer.from(await viaLink.arrayBuffer()).equals(bytes)).toBe(true);
    const other = notePath(alice);
    await voiceNotes(alice).upload(other, recording(randomBytes(10)));
    const reused = await fetch(signed.data!.signedUrl.replace(path, other));
    expect(reused.status).toBe(400);

    const removed = await voiceNotes(alice).remove([path]);
    expect(removed.data?.map((f) => f.name)).toEqual([path]);
    const gone = await voiceNotes(alice).download(path);
    expect((gone.error as any)?.status).toBe(404);
    expect((await fetch(signed.data!.signedUrl)).status).toBe(404);
  });

  it("refuses a second upload to a taken name and keeps the first bytes", async () => {
    const path = notePath(alice);
    const first = randomBytes(1000);
    expect((await voiceNotes(alice).upload(path, recording(first))).error).toBeNull();
    const again = await voiceNotes(alice).upload(path, recording(randomBytes(1000)));
    expect(again.error).toMatchObject({
      name: "StorageApiError",
      statusCode: "409",
      message: "The resource already exists",
    });
    const down = await voiceNotes(alice).download(path);
    expect(Buffer.from(await down.data!.arrayBuffer()).equals(first)).toBe(true);
  });

  it("lets exactly one of two racing uploads of one name win, with its bytes kept whole", async () => {
    const path = notePath(alice);
    const bodies = [randomBytes(2 * 1024 * 1024), randomBytes(2 * 1024 * 1024)];
    const results = await Promise.all(
      bodies.map((b) => voiceNotes(alice).upload(path, recording(b))),
    );
    const winners = results.flatMap((r, i) => (r.error ? [] : [i]));
    expect(winners).toHaveLength(1);
    expect(results[1 - winners[0]].error?.statusCode).toBe("409");
    const down = await voiceNotes(alice).download(path);
    expect(Buffer.from(await down.data!.arrayBuffer()).equals(bodies[winners[0]])).toBe(true);
  });
});

describe("access", () => {
  it("keeps each user out of another's folder", async () => {
    const path = notePath(alice);
    expect((await voiceNotes(alice).upload(path, recording(randomBytes(100)))).error).toBeNull();

    const intrude = await voiceNotes(bob).upload(
      `${alice.id}/${randomUUID()}.webm`,
      recording(randomBytes(10)),
    );
    expect(intrude.error).toMatchObject({ statusCode: "403" });
    expect((await voiceNotes(bob).download(path)).error).toMatchObject({ status: 404 });
    expect((await voiceNotes(bob).createSignedUrl(path, 60)).error).toMatchObject({ status: 404 });
    expect((await voiceNotes(bob).list(alice.id)).data).toEqual([]);
    expect((await voiceNotes(bob).remove([path])).data).toEqual([]);
    expect((await voiceNotes(alice).download(path)).error).toBeNull();

    const anon = connect(service.anonKey);
    const anonUp = await anon.storage
      .from(BUCKET)
      .upload(`${alice.id}/x.webm`, recording(randomBytes(10)));
    expect(anonUp.error).toMatchObject({ statusCode: "403" });
  });

  it("answers no public URL for the private bucket, as if the object did not exist", async () => {
    const path = notePath(alice);
    await voiceNotes(alice).upload(path, recording(randomBytes(100)));
    const { publicUrl } = voiceNotes(alice).getPublicUrl(path).data;
    for (const headers of [
      {},
      { apikey: service.anonKey, authorization: `Bearer ${alice.token}` },
    ]) {
      const res = await fetch(publicUrl, { headers });
      expect(res.status).toBe(404);
      expect(await res.json()).toEqual({
        statusCode: "404",
        error: "not_found",
        message: "Object not found",
      });
    }
  });
});

describe("refused uploads", () => {
  it("refuses traversal and odd names before anything reaches the disk", async () => {
    const escapes = [
      `/storage/v1/object/${BUCKET}/../escape.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}/../../escape.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}/%2e%2e/%2e%2e/escape.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}//escape.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}/a%00b.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}/..%5c..%5cescape.webm`,
      `/storage/v1/object/${BUCKET}/${alice.id}/${"a".repeat(300)}.webm`,
      `/storage/v1/object/..%2fescape/${alice.id}/x.webm`,
    ];
    for (const path of escapes) {
      const res = await rawRequest("POST", path, "RIFF");
      expect([400, 404], path).toContain(res.status);
      expect(res.body.statusCode, path).toBe(String(res.status));
    }
    const storageRoot = join(service.dataDir, "storage");
    expect(existsSync(join(storageRoot, "escape.webm"))).toBe(false);
    expect(existsSync(join(service.dataDir, "escape.webm"))).toBe(false);
    expect(
      readdirSync(join(storageRoot, BUCKET)).every((d) => d === alice.id || d === bob.id),
    ).toBe(true);
  });

  it("refuses objects over the bucket's size limit and media types other than audio", async () => {
    const big = await voiceNotes(alice).upload(notePath(alice), recording(Buffer.alloc(LIMIT + 1)));
    expect(big.error).toMatchObject({ status: 413, statusCode: "413" });
    const scratch = join(service.dataDir, "storage", ".tmp");
    expect(existsSync(scratch) ? readdirSync(scratch) : []).toEqual([]);
    const text = await voiceNotes(alice).upload(
      notePath(alice),
      new Blob(["<script>alert(1)</script>"], { type: "text/html" }),
    );
    expect(text.error).toMatchObject({ status: 415, statusCode: "415" });
    // The raw-body form names its type in the header instead.
    const raw = await voiceNotes(alice).upload(notePath(alice), Buffer.from("abc"), {
      contentType: "application/octet-stream",
    });
    expect(raw.error).toMatchObject({ statusCode: "415" });
    const rawAudio = await voiceNotes(alice).upload(notePath(alice), Buffer.from("abc"), {
      contentType: "audio/mp4",
    });
    expect(rawAudio.error).toBeNull();
  });
});

describe("what a stored file is served as", () => {
  it.each(["audio/ogg, text/html", "audio/ogg text/html", "audio/ogg;x", 'audio/ogg;x="open'])(
    "refuses the media type %s",
    async (contentType) => {
      const path = notePath(alice);
      const up = await voiceNotes(alice).upload(path, Buffer.from("<script>1</script>"), {
        contentType,
      });
      expect(up.error).toMatchObject({ statusCode: "415" });
      expect((await voiceNotes(alice).download(path)).error).toMatchObject({ status: 404 });
    },
  );

  it("serves every read as a sandboxed download of the canonical type", async () => {
    const path = notePath(alice);
    const up = await voiceNotes(alice).upload(path, Buffer.from("OggS"), {
      contentType: "Audio/Ogg; Codecs=opus",
    });
    expect(up.error).toBeNull();
    const signed = await voiceNotes(alice).createSignedUrl(path, 60);
    const direct = `${service.url}/storage/v1/object/${BUCKET}/${path}`;
    const reads = [
      fetch(direct, {
        headers: { apikey: service.anonKey, authorization: `Bearer ${alice.token}` },
      }),
      fetch(signed.data!.signedUrl),
    ];
    const name = path.split("/")[1];
    for (const res of await Promise.all(reads)) {
      expect(res.status).toBe(200);
      expect(Object.fromEntries(res.headers)).toMatchObject({
        "content-type": "audio/ogg;codecs=opus",
        "content-disposition": `attachment; filename="${name}"; filename*=UTF-8''${name}`,
        "content-security-policy": "default-src 'none'; sandbox",
        "x-content-type-options": "nosniff",
      });
      expect(await res.text()).toBe("OggS");
    }
    const intruder = await fetch(direct, {
      headers: { apikey: service.anonKey, authorization: `Bearer ${bob.token}` },
    });
    expect(intruder.status).toBe(404);
  });
});
