// The /api/ endpoints through the real service with the built-in engine (no provider key):
// bearer-token checks, the per-user rate limit, the answer shapes the screens read, the answer
// cache, credits left alone, the embedding queue and semantic search.
import { randomUUID } from "node:crypto";
import { beforeAll, describe, expect, it } from "vitest";
import { credits, serviceClient, signedInUser, url } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;

async function call(
  user: User | null,
  path: string,
  init: { method?: string; body?: unknown; token?: string } = {},
) {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  const token = init.token ?? user?.session.access_token;
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(`${url}${path}`, {
    method: init.method ?? "POST",
    headers,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
  return { status: res.status, headers: res.headers, json: (await res.json()) as any };
}

const endpoints: [string, string][] = [
  ["POST", "/api/ai/generate-subtasks"],
  ["POST", "/api/ai/suggest-prompts"],
  ["POST", "/api/ai/prioritize-tasks"],
  ["POST", "/api/ai/note-command"],
  ["POST", "/api/ai/transcribe"],
  ["POST", "/api/ai/voice-analysis"],
  ["POST", "/api/ai/generate-template"],
  ["GET", "/api/ai/stats"],
  ["POST", "/api/embeddings/generate"],
  ["GET", "/api/embeddings/generate"],
  ["POST", "/api/embeddings/process"],
  ["POST", "/api/embeddings/queue-all"],
  ["GET", "/api/embeddings/stats"],
  ["POST", "/api/search/semantic"],
];

let alice: User;

beforeAll(async () => {
  alice = await signedInUser("api-alice");
});

describe("authentication and limits", () => {
  it("answers 401 with an error text without a signed-in user", async () => {
    const { anonKey } = await import("../../../tests/support/project");
    for (const [method, path] of endpoints) {
      for (const token of [undefined, anonKey, "not.a.token", `${alice.session.access_token}x`]) {
        const res = await call(null, path, {
          method,
          token,
          body: method === "GET" ? undefined : {},
        });
        expect(res.status, `${method} ${path} ${token?.slice(0, 8)}`).toBe(401);
        expect(typeof res.json.error).toBe("string");
      }
    }
  });

  it("answers 429 with Retry-After past the per-user limit, and other users are unaffected", async () => {
    const [greedy, other] = await Promise.all([
      signedInUser("api-greedy"),
      signedInUser("api-other"),
    ]);
    const answers = await Promise.all(
      Array.from({ length: 45 }, () => call(greedy, "/api/embeddings/generate", { method: "GET" })),
    );
    const limited = answers.filter((a) => a.status === 429);
    expect(limited.length).toBeGreaterThan(0);
    expect(answers.filter((a) => a.status === 200).length).toBeGreaterThanOrEqual(20);
    expect(Number(limited[0].headers.get("retry-after"))).toBeGreaterThan(0);
    expect(limited[0].json.message).toBe("Rate limit exceeded");
    expect((await call(other, "/api/embeddings/generate", { method: "GET" })).status).toBe(200);
  });
});

describe("AI endpoints with the built-in engine", () => {
  it("answers every AI action in the shape the screens read, saying which engine answered", async () => {
    const before = await credits(alice);
    const subtasks = await call(alice, "/api/ai/generate-subtasks", {
      body: { taskTitle: "Préparer la présentation client", taskDescription: "slides et démo" },
    });
    expect(subtasks.status).toBe(200);
    expect(subtasks.json).toMatchObject({
      fromCache: false,
      tokensUsed: 0,
      estimatedCost: 0,
      provider: "local",
    });
    expect(subtasks.json.subtasks.length).toBeGreaterThan(0);
    for (const s of subtasks.json.subtasks) expect(typeof s.title).toBe("string");

    const prompts = await call(alice, "/api/ai/suggest-prompts", {
      body: { taskTitle: "Add CSV export", taskDescription: "" },
    });
    expect(prompts.status).toBe(200);
    for (const p of prompts.json.prompts)
      expect(["implementation", "testing", "documentation", "optimization"]).toContain(p.category);

    const ids = [randomUUID(), randomUUID()];
    const ranked = await call(alice, "/api/ai/prioritize-tasks", {
      body: {
        tasks: [
          {
            id: ids[0],
            title: "Corriger le bug urgent en production",
            description: "",
            status: "todo",
            priority: "low",
          },
          {
            id: ids[1],
            title: "Ranger le bureau plus tard",
            description: "",
            status: "todo",
            priority: "medium",
          },
        ],
      },
    });
    expect(ranked.status).toBe(200);
    expect(ranked.json.prioritized_tasks.map((t: any) => t.id).sort()).toEqual([...ids].sort());
    expect(typeof ranked.json.overall_strategy).toBe("string");

    const text =
      "Réunion du lundi. Il faut envoyer le compte rendu à Paul avant vendredi. Le budget est validé.";
    const summary = await call(alice, "/api/ai/note-command", {
      body: { command: "summarize", text, context: text, noteTitle: "Réunion" },
    });
    expect(summary.status).toBe(200);
    expect(typeof summary.json.result).toBe("string");
    expect(summary.json.result.length).toBeGreaterThan(0);
    const extracted = await call(alice, "/api/ai/note-command", {
      body: { command: "extract-tasks", text, context: text, noteTitle: "Réunion" },
    });
    expect(extracted.status).toBe(200);
    expect(Array.isArray(extracted.json.result.tasks)).toBe(true);

    // Rewriting needs a language model: a clear refusal, never made-up text.
    const translate = await call(alice, "/api/ai/note-command", {
      body: { command: "translate", text, context: text, noteTitle: "" },
    });
    expect(translate.status).toBe(501);
    expect(translate.json.error).toMatch(/Traduire/);

    const voice = await call(alice, "/api/ai/voice-analysis", {
      body: { transcription: text, action: "both" },
    });
    expect(voice.status).toBe(200);
    expect(typeof voice.json.summary).toBe("string");
    expect(Array.isArray(voice.json.tasks)).toBe(true);

    const template = await call(alice, "/api/ai/generate-template", {
      body: {
        projectDescription: "Lancement d'une application mobile",
        category: "development",
        complexity: "medium",
        duration: 45,
      },
    });
    expect(template.status).toBe(200);
    expect(typeof template.json.name).toBe("string");
    expect(Array.isArray(template.json.structure.tasks)).toBe(true);

    const bad = await call(alice, "/api/ai/generate-subtasks", { body: { taskTitle: "" } });
    expect(bad.status).toBe(400);
    expect(typeof bad.json.error).toBe("string");

    // The built-in engine is free: no credit is spent.
    expect(await credits(alice)).toBe(before);
  });

  it("answers a repeated request from the cache and counts it", async () => {
    const text = `Point projet ${randomUUID()}. Il faut relire le contrat avant jeudi. La démo est prête.`;
    const body = { command: "summarize", text, context: text, noteTitle: "Point" };
    const first = await call(alice, "/api/ai/note-command", { body });
    const second = await call(alice, "/api/ai/note-command", { body });
    expect(first.json.fromCache).toBe(false);
    expect(second.json.fromCache).toBe(true);
    expect(second.json.result).toEqual(first.json.result);
    const changed = await call(alice, "/api/ai/note-command", {
      body: { ...body, text: `${text} Autre.` },
    });
    expect(changed.json.fromCache).toBe(false);

    const stats = await call(alice, "/api/ai/stats", { method: "GET" });
    expect(stats.status).toBe(200);
    expect(stats.json.cacheHits).toBeGreaterThanOrEqual(1);
    expect(stats.json.rateLimitStats.dailyUsed).toBeGreaterThanOrEqual(3);
    expect(stats.json.rateLimitStats.dailyLimit).toBeGreaterThan(0);
    expect(typeof stats.json.tokensUsed).toBe("number");
  });
});

describe("embeddings and semantic search", () => {
  let bob: User;
  const budgetNote = randomUUID();
  const catNote = randomUUID();
  const budgetTask = randomUUID();

  beforeAll(async () => {
    bob = await signedInUser("api-bob");
    const notes = await bob.client.from("notes").insert([
      {
        id: budgetNote,
        user_id: bob.id,
        title: "Réunion budget trimestriel",
        content: "Préparer la réunion sur le budget du trimestre avec l'équipe financière.",
      },
      {
        id: catNote,
        user_id: bob.id,
        title: "Chat",
        content: "Acheter des croquettes et de la litière pour le chat.",
      },
    ]);
    expect(notes.error).toBeNull();
    const tasks = await bob.client.from("tasks").insert({
      id: budgetTask,
      user_id: bob.id,
      title: "Envoyer les chiffres du budget",
      status: "todo",
      priority: "high",
    });
    expect(tasks.error).toBeNull();
  });

  it("queues, processes in batches without double work, and reports the figures", async () => {
    // Another user's resource cannot be queued.
    const foreign = await call(alice, "/api/embeddings/generate", {
      body: { resourceType: "note", resourceId: budgetNote },
    });
    expect(foreign.status).toBe(404);

    const queued = await call(bob, "/api/embeddings/queue-all");
    expect(queued.status).toBe(200);
    expect(queued.json.queued).toBe(3);
    expect((await call(bob, "/api/embeddings/generate", { method: "GET" })).json.pending).toBe(3);

    // Two workers at once (the frame's tick and the screen) share the batch between them.
    const [a, b] = await Promise.all([
      call(bob, "/api/embeddings/process"),
      call(bob, "/api/embeddings/process"),
    ]);
    expect(a.json.processed + b.json.processed).toBe(3);
    expect(a.json.failed + b.json.failed).toBe(0);
    expect((await call(bob, "/api/embeddings/process")).json).toEqual({ processed: 0, failed: 0 });

    const stats = await call(bob, "/api/embeddings/stats", { method: "GET" });
    expect(stats.json).toEqual({
      totalNotes: 2,
      notesWithEmbeddings: 2,
      notesWithoutEmbeddings: 0,
      totalTasks: 1,
      tasksWithEmbeddings: 1,
      tasksWithoutEmbeddings: 0,
      pendingQueue: 0,
    });
    expect((await call(bob, "/api/embeddings/queue-all")).json.queued).toBe(0);

    const rows = await serviceClient()
      .from("embeddings")
      .select("resource_id, model, dimensions")
      .eq("user_id", bob.id);
    expect(rows.data?.length).toBe(3);
  });

  it("finds the budget meeting note by meaning, above the unrelated note", async () => {
    const search = (extra: Record<string, unknown>) =>
      call(bob, "/api/search/semantic", {
        body: {
          query: "réunion budget trimestriel",
          resourceType: "both",
          matchThreshold: 0,
          matchCount: 20,
          ...extra,
        },
      });
    const all = await search({});
    expect(all.status).toBe(200);
    expect(all.json.cached).toBe(false);
    expect(all.json.notes[0].id).toBe(budgetNote);
    expect(all.json.notes[0].title).toBe("Réunion budget trimestriel");
    expect(all.json.notes[0].content).toContain("budget du trimestre");
    const cat = all.json.notes.find((n: any) => n.id === catNote);
    if (cat) expect(cat.similarity).toBeLessThan(all.json.notes[0].similarity);
    expect(all.json.totalResults).toBe(all.json.notes.length + all.json.tasks.length);

    const again = await search({});
    expect(again.json.cached).toBe(true);
    expect(again.json.notes).toEqual(all.json.notes);

    const one = await search({ matchCount: 1 });
    expect(one.json.totalResults).toBe(1);
    expect(one.json.notes.map((n: any) => n.id)).toEqual([budgetNote]);

    const top = all.json.notes[0].similarity as number;
    const strict = await search({ matchThreshold: Math.min(1, top + 0.01) });
    expect(strict.json.totalResults).toBe(0);
    const medium = await search({ matchThreshold: 0.3 });
    expect(medium.json.notes.map((n: any) => n.id)).not.toContain(catNote);

    const tasksOnly = await search({ resourceType: "task" });
    expect(tasksOnly.json.notes).toEqual([]);
    expect(tasksOnly.json.tasks[0].id).toBe(budgetTask);

    // Another user finds nothing of Bob's.
    const other = await call(alice, "/api/search/semantic", {
      body: {
        query: "réunion budget trimestriel",
        resourceType: "both",
        matchThreshold: 0,
        matchCount: 20,
      },
    });
    expect(other.json.notes.map((n: any) => n.id)).not.toContain(budgetNote);

    const logs = await serviceClient()
      .from("semantic_search_logs")
      .select("cached")
      .eq("user_id", bob.id);
    expect(logs.data?.some((l: any) => l.cached)).toBe(true);
  });

  it("re-embeds an edited note and forgets a deleted one", async () => {
    await bob.client
      .from("notes")
      .update({ content: "Planning des vacances d'été à la mer." })
      .eq("id", catNote);
    const generated = await call(bob, "/api/embeddings/generate", {
      body: { resourceType: "note", resourceId: catNote },
    });
    expect(generated.status).toBe(200);
    expect(generated.json.processed).toBe(1);
    const found = await call(bob, "/api/search/semantic", {
      body: { query: "vacances d'été", resourceType: "note", matchThreshold: 0, matchCount: 1 },
    });
    expect(found.json.notes[0].id).toBe(catNote);

    await bob.client
      .from("notes")
      .update({ deleted_at: new Date().toISOString() })
      .eq("id", catNote);
    const gone = await call(bob, "/api/search/semantic", {
      body: {
        query: "vacances d'été à la mer",
        resourceType: "note",
        matchThreshold: 0,
        matchCount: 5,
      },
    });
    expect(gone.json.notes.map((n: any) => n.id)).not.toContain(catNote);
  });
});
