// Semantic search keeps the user's vectors and recent answers in caches; a change to the stored
// embeddings, by whichever writer, must show in the very next search, computed or cached.
import { randomUUID } from "node:crypto";
import { beforeAll, expect, it } from "vitest";
import { serviceClient, signedInUser, url } from "./support/clients";

type User = Awaited<ReturnType<typeof signedInUser>>;

let carol: User;
const task = randomUUID();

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

async function foundIds(query: string): Promise<string[]> {
  const answer = await post("/api/search/semantic", {
    query,
    resourceType: "task",
    matchThreshold: 0,
    matchCount: 5,
  });
  return answer.tasks.map((t: any) => t.id);
}

beforeAll(async () => {
  carol = await signedInUser("search-freshness");
  const inserted = await carol.client
    .from("tasks")
    .insert({ id: task, user_id: carol.id, title: "Relancer le fournisseur de papier" });
  expect(inserted.error).toBeNull();
  const generated = await post("/api/embeddings/generate", {
    resourceType: "task",
    resourceId: task,
  });
  expect(generated.processed).toBe(1);
});

it("sees embeddings deleted or stored by another writer in the next search", async () => {
  const service = serviceClient();
  const repeated = "fournisseur papier";
  expect(await foundIds(repeated)).toEqual([task]); // vectors loaded, answer cached
  const stored = await service.from("embeddings").select("*").eq("resource_id", task).single();
  expect(stored.error).toBeNull();

  const cases: [string, () => PromiseLike<{ error: unknown }>, string[]][] = [
    ["deleted", () => service.from("embeddings").delete().eq("resource_id", task), []],
    ["stored again", () => service.from("embeddings").insert(stored.data), [task]],
  ];
  for (const [change, write, expected] of cases) {
    expect((await write()).error, change).toBeNull();
    expect(await foundIds(repeated), `${change}, repeated query`).toEqual(expected);
    expect(await foundIds(`relancer ${randomUUID()}`), `${change}, new query`).toEqual(expected);
  }
});
