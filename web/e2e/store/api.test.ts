// The store's /api/ client and credits in Chromium against the real service: answers as the
// signed-in user, failed answers as one ApiError (401 signed out, 429 with its wait), and the
// credits row made on first read, kept per account and re-read on the realtime update.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import type * as StoreModule from "../../src/store";
import {
  createConfirmedUser,
  PASSWORD,
  serviceClient,
  uniqueEmail,
} from "../../../tests/support/clients";
import { startService, type Service } from "../../../tests/support/service";
import { buildHarness, inHarness, newProfile, openHarness } from "./harness";

type Store = typeof StoreModule;

let service: Service;
let context: BrowserContext;
let page: Page;

const inPage = <T, A = undefined>(fn: (store: Store, arg: A) => T | Promise<T>, arg?: A) =>
  inHarness(page, fn, arg);

/** Calls `path` from the page; a rejection comes back as the ApiError's fields. */
const call = (path: string, method: "GET" | "POST" = "GET") =>
  inPage(
    async (s, request) => {
      try {
        return { ok: await s.apiRequest<unknown>(request.path, { method: request.method }) };
      } catch (e) {
        const failure = e as InstanceType<Store["ApiError"]>;
        return {
          failed: {
            isApiError: e instanceof s.ApiError,
            status: failure.status,
            error: failure.error,
            message: failure.message,
            retryAfter: failure.retryAfter,
          },
        };
      }
    },
    { path, method },
  );

async function newAccount(tag: string) {
  const email = uniqueEmail(tag);
  const { id } = await createConfirmedUser(service.url, service.serviceRoleKey, email, PASSWORD);
  return { email, id };
}

const signIn = (email: string) =>
  inPage(async (s, creds) => (await s.signIn(creds.email, creds.password)).error?.message ?? null, {
    email,
    password: PASSWORD,
  });

beforeAll(async () => {
  service = await startService({ webRoot: await buildHarness() });
  ({ context, page } = await openHarness(await newProfile(), service.url + "/"));
}, 300_000);

afterAll(async () => {
  await context?.close();
  await service?.stop();
});

describe("/api/ client", () => {
  it("fails signed out with the service's 401 as an ApiError", async () => {
    expect(await call("/api/embeddings/stats")).toEqual({
      failed: {
        isApiError: true,
        status: 401,
        error: expect.any(String),
        message: "Not authenticated",
        retryAfter: null,
      },
    });
  });

  it("answers as the signed-in user, and past the rate limit fails with the wait", async () => {
    const { email } = await newAccount("api");
    expect(await signIn(email)).toBeNull();
    expect(await call("/api/embeddings/stats")).toEqual({ ok: expect.any(Object) });

    const answers = await Promise.all(
      Array.from({ length: 45 }, () => call("/api/embeddings/generate")),
    );
    const limited = answers.find((answer) => "failed" in answer && answer.failed.status === 429);
    expect(limited).toEqual({
      failed: {
        isApiError: true,
        status: 429,
        error: expect.stringContaining("Limite de requêtes atteinte"),
        message: "Rate limit exceeded",
        retryAfter: expect.any(Number),
      },
    });
    expect((limited as { failed: { retryAfter: number } }).failed.retryAfter).toBeGreaterThan(0);
  });
});

describe("credits", () => {
  it("makes each account's row with 10 credits and re-reads it on the realtime update", async () => {
    const [first, second] = [await newAccount("credits-a"), await newAccount("credits-b")];
    const admin = serviceClient(service);
    expect(await signIn(first.email)).toBeNull();
    expect(await inPage((s) => s.readCredits())).toEqual({
      loaded: true,
      credits: 10,
      hasKey: false,
    });
    await admin.from("profiles").update({ ai_credits: 3 }).eq("id", first.id).throwOnError();

    expect(await signIn(second.email)).toBeNull();
    expect(await inPage((s) => s.readCredits())).toMatchObject({ credits: 10 });
    await inPage((s) => {
      const w = window as unknown as { updates: number; leave: () => void };
      w.updates = 0;
      w.leave = s.watchCredits(() => void w.updates++);
    });
    // The channel joins in the background: update until an event arrives.
    await expect
      .poll(async () => {
        await admin.from("profiles").update({ ai_credits: 7 }).eq("id", second.id).throwOnError();
        return inPage(() => (window as unknown as { updates: number }).updates);
      })
      .toBeGreaterThan(0);
    expect(await inPage((s) => s.readCredits())).toMatchObject({ credits: 7 });
    await inPage(() => (window as unknown as { leave: () => void }).leave());
  });
});
