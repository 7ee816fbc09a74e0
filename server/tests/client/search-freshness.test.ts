// Semantic search keeps the user's vectors and recent answers in caches; a change to the stored
// embeddings, by whichever writer, must show in the very next search, computed or cached.
import { randomUUID } from "node:crypto";
import { beforeAll, expect, it } from "vitest";
import { serviceClient, signedInUser, url } from "../../../tests/support/project";

type User = Awaited<ReturnType<typeof signedInUser>>;

let carol: User;
const supplier = randomUUID();
const printer = randomUUID();

async function post(path: string, body?: unknown) {
  const res = await fetch(`${url}${path}`, {
    method: "POST",
    headers: {
      "Content-Type": "application/json",
      Authorization: `Bearer ${carol.session.access_token}`,
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(res.status).toBe(200);
  return (await res.json()) as any;
}

// The best task only, so a dropped best match must be replaced by the next one.
async function best(query: string): Promise<string[]> {
  const answer = await post("/api/search/semantic", {
    query,
    resourceType: "task",
    matchThreshold: 0,
    matchCount: 1,
  });
  return answer.tasks.map((t: any) => t.id);
}

beforeAll(async () => {
  carol = await signedInUser("search-freshness");
  const inserted = await carol.client.from("tasks").insert([
    { id: supplier, user_id: carol.id, title: "Relancer le fournisseur de papier" },
    { id: printer, user_id: carol.id, title: "Commander du papier pour l'imprimante" },
  ]);
  expect(inserted.error).toBeNull();
  expect((await post("/api/embeddings/queue-all")).queued).toBe(2);
  expect((await post("/api/embeddings/process")).processed).toBe(2);
});

it("follows changes to stored vectors and tasks in the next search, computed or cached", async () => {
  const service = serviceClient();
  // Punctuation leaves the query's vector as it is but makes a new cache key.
  const repeated = "fournisseur papier";
  expect(await best(repeated)).toEqual([supplier]); // vectors loaded, matches cached
  const stored = await service.from("embeddings").select("*").eq("resource_id", supplier).single();
  expect(stored.error).toBeNull();

  const cases: [string, () => PromiseLike<{ error: unknown }>, string][] = [
    [
      "vector deleted",
      () => service.from("embeddings").delete().eq("resource_id", supplier),
      printer,
    ],
    ["vector stored again", () => service.from("embeddings").insert(stored.data), supplier],
    [
      "task deleted",
      () =>
        carol.client
          .from("tasks")
          .update({ deleted_at: new Date().toISOString() })
          .eq("id", supplier),
      printer,
    ],
  ];
  for (const [i, [change, write, expected]] of cases.entries()) {
    expect((await write()).error, change).toBeNull();
    expect(await best(repeated), `${change}, repeated query`).toEqual([expected]);
    expect(await best(repeated + "!".repeat(i + 1)), `${change}, new query`).toEqual([expected]);
  }
});
