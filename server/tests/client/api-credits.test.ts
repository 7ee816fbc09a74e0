// Who pays for an AI answer, through a service whose deployment OpenAI key points at a loopback
// fake provider: the deployment's key spends one credit per answer (none for a cached one), the
// user's own key spends none and is the one sent, a provider failure gives the credit back and
// either falls back to the built-in engine or, with fallback off, reaches the client as 429.
import { createClient } from "@supabase/supabase-js";
import { createServer, type IncomingMessage, type Server } from "node:http";
import { randomUUID } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import ws from "ws";
import { startService, type Service } from "../../../tests/support/service";

interface Seen {
  path: string;
  authorization: string | undefined;
  body: any;
}
const seen: Seen[] = [];
let mode: "ok" | "rate-limited" = "ok";
let fake: Server;
let service: Service;

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    let data = "";
    req.on("data", (c) => (data += c));
    req.on("end", () => resolve(data));
  });
}

beforeAll(async () => {
  fake = createServer(async (req, res) => {
    const body = JSON.parse(await readBody(req));
    seen.push({ path: req.url ?? "", authorization: req.headers.authorization, body });
    if (mode === "rate-limited") {
      res.writeHead(429, { "Content-Type": "application/json", "Retry-After": "12" });
      res.end(
        JSON.stringify({
          error: { message: "Rate limit reached", type: "requests", code: "rate_limit_exceeded" },
        }),
      );
      return;
    }
    const content = JSON.stringify({
      subtasks: [{ title: "Étape fournie", description: "par le fournisseur" }],
    });
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(
      JSON.stringify({
        id: "chatcmpl-test",
        object: "chat.completion",
        choices: [{ index: 0, message: { role: "assistant", content }, finish_reason: "stop" }],
        usage: { prompt_tokens: 1200, completion_tokens: 300, total_tokens: 1500 },
      }),
    );
  });
  await new Promise<void>((r) => fake.listen(0, "127.0.0.1", () => r()));
  const port = (fake.address() as { port: number }).port;
  service = await startService({
    env: {
      OPENAI_API_KEY: "sk-deployment-test",
      ORVANTA_OPENAI_BASE_URL: `http://127.0.0.1:${port}/v1`,
    },
  });
});

afterAll(async () => {
  await service?.stop();
  await new Promise((r) => fake?.close(r));
});

async function newUser() {
  const admin = createClient(service.url, service.serviceRoleKey, {
    realtime: { transport: ws as never },
    auth: { persistSession: false },
  });
  const email = `credits-${randomUUID()}@example.com`;
  const created = await admin.auth.admin.createUser({
    email,
    password: "correct horse 1",
    email_confirm: true,
  });
  if (created.error) throw created.error;
  const client = createClient(service.url, service.anonKey, {
    realtime: { transport: ws as never },
    auth: { persistSession: false },
  });
  const { data, error } = await client.auth.signInWithPassword({
    email,
    password: "correct horse 1",
  });
  if (error) throw error;
  const token = data.session!.access_token;
  const id = data.user!.id;
  return {
    client,
    async credits() {
      const r = await client.from("profiles").select("ai_credits").eq("id", id).single();
      return r.data!.ai_credits as number;
    },
    async subtasks(title: string) {
      const res = await fetch(`${service.url}/api/ai/generate-subtasks`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: JSON.stringify({ taskTitle: title, taskDescription: "" }),
      });
      return {
        status: res.status,
        retryAfter: res.headers.get("retry-after"),
        json: (await res.json()) as any,
      };
    },
    profile: (fields: Record<string, unknown>) =>
      client.from("profiles").update(fields).eq("id", id),
  };
}

describe("credits and keys", () => {
  it("spends one credit when the deployment's key answers, none for the cached repeat", async () => {
    mode = "ok";
    const user = await newUser();
    expect(await user.credits()).toBe(10);
    const before = seen.length;
    const first = await user.subtasks("Publier la version 2");
    expect(first.status).toBe(200);
    expect(first.json).toMatchObject({
      provider: "openai",
      model: "gpt-4-turbo",
      fromCache: false,
      tokensUsed: 1500,
    });
    expect(first.json.subtasks).toEqual([
      { title: "Étape fournie", description: "par le fournisseur" },
    ]);
    // 1,500 tokens at $0.01 per 1K, in euros.
    expect(first.json.estimatedCost).toBeCloseTo(0.015 * 0.92, 6);
    expect(await user.credits()).toBe(9);
    expect(seen.length).toBe(before + 1);
    expect(seen.at(-1)!.path).toBe("/v1/chat/completions");
    expect(seen.at(-1)!.authorization).toBe("Bearer sk-deployment-test");

    const again = await user.subtasks("Publier la version 2");
    expect(again.json.fromCache).toBe(true);
    expect(await user.credits()).toBe(9);
    expect(seen.length).toBe(before + 1);
  });

  it("spends nothing when the user's own key answers, and sends that key", async () => {
    mode = "ok";
    const user = await newUser();
    expect((await user.profile({ custom_api_key: "sk-user-own" })).error).toBeNull();
    const r = await user.subtasks("Migrer la base");
    expect(r.status).toBe(200);
    expect(r.json.provider).toBe("openai");
    expect(seen.at(-1)!.authorization).toBe("Bearer sk-user-own");
    expect(await user.credits()).toBe(10);
  });

  it("gives the credit back when the provider fails, then falls back or reports 429", async () => {
    mode = "rate-limited";
    const user = await newUser();
    const fallback = await user.subtasks("Préparer le salon professionnel");
    expect(fallback.status).toBe(200);
    expect(fallback.json.provider).toBe("local");
    expect(await user.credits()).toBe(10);

    expect((await user.profile({ ai_fallback_enabled: false })).error).toBeNull();
    const refused = await user.subtasks("Préparer le salon de printemps");
    expect(refused.status).toBe(429);
    expect(refused.retryAfter).toBe("12");
    expect(typeof refused.json.error).toBe("string");
    expect(await user.credits()).toBe(10);
    mode = "ok";
  });
});
