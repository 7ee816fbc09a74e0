// Brakes on the auth endpoints, each on a service of its own with small limits: attempts per
// e-mail address and per client answer 429 with Retry-After, a burst of password checks is
// turned away instead of stalling the service, and a password change needs a recent sign-in or
// the current password. Two instances on one database count an address's attempts together.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { anonClient, signedInUser, uniqueEmail, type Target } from "../../../tests/support/project";
import { conninfo } from "../../../tests/support/psql";
import { startService, type Service } from "../../../tests/support/service";

/** A service of the enclosing suite's own, started with `env`. */
function serviceWith(env: Record<string, string>) {
  const own = {} as { service: Service };
  beforeAll(async () => {
    own.service = await startService({ env });
  }, 120_000);
  afterAll(() => own.service?.stop());
  return own;
}
const target = (s: Service): Target => s;

describe("attempts per address and per client", () => {
  const own = serviceWith({
    ORVANTA_AUTH_ADDRESS_LIMIT: "3",
    ORVANTA_AUTH_CLIENT_LIMIT: "8",
  });

  const post = (path: string, body: unknown) =>
    fetch(`${own.service.url}/auth/v1/${path}`, {
      method: "POST",
      headers: { apikey: own.service.anonKey, "content-type": "application/json" },
      body: JSON.stringify(body),
    });

  // Each row: what one attempt sends, how many pass before the 429, and its code.
  const cases = [
    {
      name: "wrong passwords for one address",
      attempt: (email: string) =>
        post("token?grant_type=password", { email, password: "wrong one" }),
      allowed: 3,
      code: "over_request_rate_limit",
    },
    {
      name: "mails to one address (sign-up, then resends)",
      attempt: (email: string, i: number) =>
        i === 0
          ? post("signup", { email, password: "secret123" })
          : post("resend", { type: "signup", email }),
      allowed: 3,
      code: "over_email_send_rate_limit",
    },
  ];
  for (const { name, attempt, allowed, code } of cases) {
    it(`answers 429 after ${allowed} ${name}, for that address only`, async () => {
      const email = uniqueEmail("limited");
      for (let i = 0; i < allowed; i++) expect((await attempt(email, i)).status).not.toBe(429);
      const refused = await attempt(email, allowed);
      expect(refused.status).toBe(429);
      expect(Number(refused.headers.get("retry-after"))).toBeGreaterThan(0);
      expect((await refused.json()).code).toBe(code);
      expect((await attempt(uniqueEmail("other"), 0)).status).not.toBe(429);
    });
  }

  it("answers 429 to a client that tries too many links", async () => {
    const statuses: number[] = [];
    for (let i = 0; i < 9; i++) {
      const res = await fetch(`${own.service.url}/auth/v1/verify?token=guess${i}&type=signup`, {
        redirect: "manual",
      });
      statuses.push(res.status);
    }
    expect(statuses).toEqual([...Array(8).fill(303), 429]);
    // Endpoints count apart: the same client still signs in.
    const user = await signedInUser("after-limit", target(own.service));
    expect(user.session.access_token).toBeTruthy();
  });
});

describe("two instances sharing one database", () => {
  const limits = { ORVANTA_AUTH_ADDRESS_LIMIT: "4" };
  const first = serviceWith(limits);
  let second: Service;
  beforeAll(async () => {
    second = await startService({
      env: limits,
      args: ["--database-url", conninfo(first.service)],
    });
  }, 120_000);
  afterAll(() => second?.stop());

  const wrongPassword = (s: Service, email: string) =>
    fetch(`${s.url}/auth/v1/token?grant_type=password`, {
      method: "POST",
      headers: { apikey: s.anonKey, "content-type": "application/json" },
      body: JSON.stringify({ email, password: "wrong one" }),
    });

  it("count one address's attempts across both, refusing the next on either", async () => {
    const email = uniqueEmail("shared");
    const statuses = [];
    for (let i = 0; i < 4; i++)
      statuses.push((await wrongPassword(i % 2 ? second : first.service, email)).status);
    expect(statuses).toEqual([400, 400, 400, 400]);
    for (const s of [first.service, second]) {
      const refused = await wrongPassword(s, email);
      expect(refused.status).toBe(429);
      expect((await refused.json()).code).toBe("over_request_rate_limit");
    }
  });
});

describe("a burst of password checks", () => {
  const own = serviceWith({ ORVANTA_PASSWORD_HASH_SLOTS: "1" });

  it("is turned away with 429 while the service keeps answering", async () => {
    const user = await signedInUser("burst", target(own.service));
    const burst = await Promise.all(
      Array.from({ length: 40 }, () =>
        anonClient(target(own.service)).auth.signInWithPassword({
          email: uniqueEmail("burst"),
          password: "wrong password",
        }),
      ),
    );
    const statuses = burst.map((r) => r.error?.status);
    expect(statuses.every((s) => s === 400 || s === 429)).toBe(true);
    expect(statuses).toContain(429);
    const again = await anonClient(target(own.service)).auth.signInWithPassword({
      email: user.email,
      password: user.password,
    });
    expect(again.error).toBeNull();
  });
});

describe("password change", () => {
  const own = serviceWith({ ORVANTA_RECENT_SIGN_IN: "1" });

  const put = (token: string, body: unknown) =>
    fetch(`${own.service.url}/auth/v1/user`, {
      method: "PUT",
      headers: {
        apikey: own.service.anonKey,
        authorization: `Bearer ${token}`,
        "content-type": "application/json",
      },
      body: JSON.stringify(body),
    });

  it("needs the current password once the sign-in is no longer recent", async () => {
    const { session, password } = await signedInUser("stale", target(own.service));
    // Asking for the same password changes nothing; it shows when the sign-in stops counting.
    let code = "";
    for (const deadline = Date.now() + 10_000; Date.now() < deadline;) {
      code = (await (await put(session.access_token, { password })).json()).code;
      if (code === "reauthentication_needed") break;
      await new Promise((r) => setTimeout(r, 100));
    }
    expect(code).toBe("reauthentication_needed");
    const cases = [
      { current_password: "not it", status: 400, code: "invalid_credentials" },
      { current_password: password, status: 200, code: undefined },
    ];
    for (const c of cases) {
      const res = await put(session.access_token, {
        password: "the next one",
        current_password: c.current_password,
      });
      expect({ status: res.status, code: (await res.json()).code }).toEqual({
        status: c.status,
        code: c.code,
      });
    }
  });
});
