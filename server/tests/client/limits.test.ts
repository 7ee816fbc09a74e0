// What one client can make the service hold: large bodies are read only from a caller whose key
// holds, connections and buffered bodies are capped, a body still arriving keeps its connection
// while a silent one is closed, a slow statement neither stalls other connections nor runs past
// the request roles' timeout, and under a flood of half-sent bodies and wrong-password sign-ins a
// signed-in select still answers.
// Raw sockets where the attack needs a request the client library would never send.
import { connect, type Socket } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  anonClient,
  signedInUser,
  url,
  anonKey,
  mailDir,
  type Target,
} from "../../../tests/support/project";
import { psql, sql } from "../../../tests/support/psql";
import { startService, type Service } from "../../../tests/support/service";

const MiB = 1024 * 1024;

/** A raw connection that collects what the service answers. */
function open(target: string, localAddress?: string) {
  const { hostname, port } = new URL(target);
  const socket: Socket = connect({ host: hostname, port: Number(port), localAddress });
  let received = "";
  const listeners: (() => void)[] = [];
  socket.on("data", (d) => {
    received += d.toString("latin1");
    listeners.splice(0).forEach((f) => f());
  });
  socket.on("error", () => {});
  const closed = new Promise<void>((resolve) => socket.once("close", () => resolve()));
  return {
    socket,
    closed,
    /** The first answer's status line and headers, once they are all in. */
    async answer(): Promise<{ status: number; head: string; text: string }> {
      while (!received.includes("\r\n\r\n")) {
        await Promise.race([new Promise<void>((r) => listeners.push(r)), closed]);
        if (socket.destroyed && !received.includes("\r\n\r\n"))
          throw new Error(`closed without an answer: ${JSON.stringify(received)}`);
      }
      const head = received.slice(0, received.indexOf("\r\n\r\n"));
      return { status: Number(head.split(" ")[1]), head: head.toLowerCase(), text: received };
    },
  };
}

/** Sends a request header announcing `length` body bytes, then the first `sent` of them. */
function halfSent(
  target: string,
  path: string,
  headers: Record<string, string>,
  length: number,
  sent: number,
  localAddress?: string,
) {
  const c = open(target, localAddress);
  const lines = Object.entries({ host: "127.0.0.1", "content-length": String(length), ...headers })
    .map(([k, v]) => `${k}: ${v}\r\n`)
    .join("");
  c.socket.write(`POST ${path} HTTP/1.1\r\n${lines}\r\n`);
  if (sent) c.socket.write(Buffer.alloc(sent, 0x61));
  return c;
}

async function eventually<T>(probe: () => Promise<T | undefined> | T | undefined): Promise<T> {
  for (;;) {
    const v = await probe();
    if (v !== undefined) return v;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** A token with a valid shape whose signature does not verify. */
const forged = anonKey.slice(0, -4) + (anonKey.endsWith("AAAA") ? "BBBB" : "AAAA");

describe("a large body is read only from a caller whose key holds", () => {
  const upload = "/storage/v1/object/voice-notes/someone/a.webm";
  it.each([
    ["no key, to the file store", upload, {}],
    ["a forged key, to the file store", upload, { apikey: forged }],
    [
      "a forged bearer token, to the file store",
      upload,
      { apikey: anonKey, authorization: `Bearer ${forged}` },
    ],
    ["a forged key, to REST", "/rest/v1/folders", { apikey: forged }],
    [
      "a forged bearer token, to auth",
      "/auth/v1/user",
      { apikey: anonKey, authorization: `Bearer ${forged}` },
    ],
  ])("%s gets 401 before the body is sent", async (_, path, headers) => {
    const c = halfSent(url, path, { "content-type": "audio/webm", ...headers }, 4 * MiB, 1024);
    expect((await c.answer()).status).toBe(401);
    c.socket.destroy();
  });
});

describe("caps on connections and buffered bodies", () => {
  let service: Service;
  beforeAll(async () => {
    service = await startService({
      env: {
        ORVANTA_MAX_CONNECTIONS: "5",
        ORVANTA_MAX_CLIENT_CONNECTIONS: "3",
        ORVANTA_BODY_BUDGET: String(MiB),
      },
    });
  });
  afterAll(() => service?.stop());

  /** A kept-alive connection the service has counted: it answered a request on it. */
  async function counted(from: string) {
    const c = open(service.url, from);
    c.socket.write("GET /health HTTP/1.1\r\nhost: x\r\n\r\n");
    return { c, status: (await c.answer()).status };
  }

  it("turns away connections over the per-address and the overall cap with 503", async () => {
    // The test process's own keep-alive connections come from 127.0.0.1: the caps are shown
    // from other addresses.
    const held = [];
    for (let i = 0; i < 3; i++) {
      const h = await counted("127.0.0.2");
      expect(h.status).toBe(200);
      held.push(h.c);
    }
    const refused = async (from: string) => {
      const c = open(service.url, from);
      const { status, head } = await c.answer();
      c.socket.destroy();
      return status === 503 && head.includes("retry-after: 1");
    };
    expect(await refused("127.0.0.2")).toBe(true);
    // A fresh address is refused once all connections together reach the overall cap, before
    // it reaches its own.
    let accepted = 0;
    for (;;) {
      // A refused connection may be reset before its answer is read: refused all the same.
      const h = await counted("127.0.0.3").catch(() => undefined);
      if (h?.status !== 200) break;
      held.push(h.c);
      accepted++;
    }
    expect(accepted).toBeLessThan(3);
    held[0].socket.destroy();
    const again = await eventually(async () => {
      const h = await counted("127.0.0.2").catch(() => undefined);
      h?.c.socket.destroy();
      return h?.status === 200 ? h.status : undefined;
    });
    expect(again).toBe(200);
    held.forEach((c) => c.socket.destroy());
  });

  it("answers 503 to a body that would pass the in-memory budget, and takes bodies again once it is free", async () => {
    const headers = { apikey: service.anonKey, "content-type": "application/json" };
    const size = 700 * 1024;
    // Two bodies that together pass the budget, sent at once: whichever the service reads second
    // is refused as busy while the first is taken. Another try when that is not what happened
    // (a connection the last test left may still be counted, or still hold its share).
    const taken = await eventually(async () => {
      const pair = ["127.0.0.4", "127.0.0.5"].map((from) =>
        halfSent(service.url, "/rest/v1/folders", headers, size, 1024, from),
      );
      const answers = pair.map((c) => c.answer().catch(() => undefined));
      const first = await Promise.race(answers.map((a, i) => a.then((answer) => ({ answer, i }))));
      let result;
      if (first.answer?.status === 503 && first.answer.text.includes("busy")) {
        pair[1 - first.i].socket.write(Buffer.alloc(size - 1024, 0x20));
        const other = await answers[1 - first.i];
        if (other && other.status !== 503) result = other;
      }
      pair.forEach((c) => c.socket.destroy());
      return result;
    });
    expect(taken.status).toBeLessThan(500);
    const later = halfSent(service.url, "/rest/v1/folders", headers, size, size);
    expect((await later.answer()).status).not.toBe(503);
    later.socket.destroy();
  });
});

describe("one loop thread and slow work elsewhere", () => {
  let service: Service;
  let target: Target;
  beforeAll(async () => {
    // One event loop and one blocking thread: whatever a loop waits on stalls every connection.
    service = await startService({ env: { ORVANTA_THREADS: "1", ORVANTA_IDLE_TIMEOUT: "2" } });
    target = service;
  });
  afterAll(() => service?.stop());

  it("keeps a body that arrives slowly past the idle timeout and closes one that stops", async () => {
    const user = await signedInUser("slow", target);
    const body = JSON.stringify({ user_id: user.id, name: "slow".padEnd(100_000, ".") });
    const headers = {
      apikey: service.anonKey,
      authorization: `Bearer ${user.session.access_token}`,
      "content-type": "application/json",
    };
    const slow = halfSent(service.url, "/rest/v1/folders", headers, body.length, 0);
    // Ten pieces half a second apart: five seconds in all, over twice the idle timeout.
    for (let i = 0; i < 10; i++) {
      slow.socket.write(body.slice((i * body.length) / 10, ((i + 1) * body.length) / 10));
      await new Promise((r) => setTimeout(r, 500));
    }
    expect((await slow.answer()).status).toBe(201);
    slow.socket.destroy();
    const silent = halfSent(service.url, "/rest/v1/folders", headers, body.length, 1000);
    await silent.closed;
    expect(silent.socket.bytesRead).toBe(0);
  });

  it("a statement stuck on a lock does not delay a select on another connection, and ends at the role's timeout", async () => {
    sql(service, "ALTER ROLE authenticated SET statement_timeout = '3s'");
    const [stuck, other] = [
      await signedInUser("stuck", target),
      await signedInUser("other", target),
    ];
    const holder = psql(service);
    holder.stdin.write("BEGIN; LOCK TABLE public.folders IN ACCESS EXCLUSIVE MODE;\n");
    await eventually(() =>
      sql(
        service,
        "SELECT count(*) FROM pg_locks WHERE relation = 'public.folders'::regclass AND mode = 'AccessExclusiveLock' AND granted",
      ) === "1"
        ? true
        : undefined,
    );
    try {
      let settled = false;
      const slow = stuck.client
        .from("folders")
        .insert({ user_id: stuck.id, name: "waits" })
        .then((r) => ((settled = true), r));
      await eventually(() =>
        sql(service, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") !== "0"
          ? true
          : undefined,
      );
      const quick = await other.client.from("tags").select("*");
      expect(quick.error).toBeNull();
      expect(settled).toBe(false);
      const { error } = await slow;
      expect(error?.code).toBe("57014");
    } finally {
      holder.stdin.end("ROLLBACK;\n");
    }
  });

  it("keeps a signed-in select answering under half-sent bodies and a sign-in flood, refusing sign-ins past the queue with 503", async () => {
    const user = await signedInUser("steady", target);
    const bodies = Array.from({ length: 20 }, () =>
      halfSent(
        service.url,
        "/rest/v1/folders",
        { "content-type": "application/json" },
        4 * MiB,
        1024,
      ),
    );
    const signIns = Array.from({ length: 48 }, () =>
      fetch(`${service.url}/auth/v1/token?grant_type=password`, {
        method: "POST",
        headers: { apikey: service.anonKey, "content-type": "application/json" },
        body: JSON.stringify({ email: user.email, password: "wrong password" }),
      }),
    );
    // Once the sign-in queue is full, the select is answered all the same.
    await Promise.race(
      signIns.map((p) => p.then((r) => r.status === 503 || new Promise(() => {}))),
    );
    const { error } = await user.client.from("folders").select("*");
    expect(error).toBeNull();
    const answers = await Promise.all(signIns);
    const busy = answers.filter((r) => r.status === 503);
    expect(busy.length).toBeGreaterThan(0);
    expect(busy.every((r) => r.headers.get("retry-after") === "1")).toBe(true);
    // The rest are wrong passwords, or refused by the auth limits (the address's sign-ins, the
    // password-hash gate), which say when to come back.
    const rest = answers.filter((r) => r.status !== 503);
    expect(rest.every((r) => r.status === 400 || r.status === 429)).toBe(true);
    expect(rest.filter((r) => r.status === 429).every((r) => r.headers.has("retry-after"))).toBe(
      true,
    );
    for (const b of bodies) expect((await b.answer()).status).toBe(401);
    bodies.forEach((b) => b.socket.destroy());
  });
});
