// Accounts through the real client: sign-up with a mailed link, PKCE code exchange, where links
// may return to, signing up again for an unconfirmed address, password sign-in errors,
// refresh-token rotation and reuse detection, password change, sign-out, admin.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import {
  anonClient,
  confirmationLink,
  serviceClient,
  signedInUser,
  uniqueEmail,
  url,
  anonKey,
  mailDir,
} from "../../../tests/support/project";

describe("sign-up and confirmation", () => {
  it("mails a link whose code the client exchanges for a session", async () => {
    const client = anonClient();
    const email = uniqueEmail("signup");
    const redirect = `${url}/auth/callback`;
    const signUp = await client.auth.signUp({
      email,
      password: "secret123",
      options: { emailRedirectTo: redirect },
    });
    expect(signUp.error).toBeNull();
    expect(signUp.data.user?.email).toBe(email);
    expect(signUp.data.session).toBeNull();

    const early = await anonClient().auth.signInWithPassword({ email, password: "secret123" });
    expect(early.error?.code).toBe("email_not_confirmed");
    expect(early.error?.status).toBe(400);

    const res = await fetch(await confirmationLink(email), { redirect: "manual" });
    expect(res.status).toBe(303);
    const location = new URL(res.headers.get("location")!);
    expect(`${location.origin}${location.pathname}`).toBe(redirect);
    const code = location.searchParams.get("code")!;
    expect(code).toBeTruthy();

    const exchanged = await client.auth.exchangeCodeForSession(code);
    expect(exchanged.error).toBeNull();
    expect(exchanged.data.user?.email).toBe(email);
    expect(exchanged.data.user?.email_confirmed_at).toBeTruthy();
    const { data } = await client.auth.getUser();
    expect(data.user?.id).toBe(exchanged.data.user?.id);

    // The code is single-use, and a spent link does not confirm again.
    expect((await anonClient().auth.exchangeCodeForSession(code)).error).not.toBeNull();
    const again = await fetch(await confirmationLink(email), { redirect: "manual" });
    expect(new URL(again.headers.get("location")!).searchParams.get("error_code")).toBe(
      "otp_expired",
    );
  });

  it("refuses bad addresses, short passwords and a second account for one address", async () => {
    const client = anonClient();
    expect(
      (await client.auth.signUp({ email: "not-an-address", password: "secret123" })).error?.status,
    ).toBe(400);
    const weak = await client.auth.signUp({ email: uniqueEmail("weak"), password: "123" });
    expect(weak.error?.code).toBe("weak_password");
    const { email } = await signedInUser("dup");
    expect((await client.auth.signUp({ email, password: "secret123" })).error?.code).toBe(
      "user_already_exists",
    );
  });

  it("resends the confirmation mail to the address chosen at sign-up", async () => {
    const email = uniqueEmail("resend");
    const redirect = `${url}/auth/callback`;
    await anonClient().auth.signUp({
      email,
      password: "secret123",
      options: { emailRedirectTo: redirect },
    });
    const first = await confirmationLink(email);
    // Whoever asks for the mail again cannot point the link at a page of their choosing.
    const resent = await anonClient().auth.resend({
      type: "signup",
      email,
      options: { emailRedirectTo: `${url}/storage/v1/object/sign/voice-notes/trap.html` },
    });
    expect(resent.error).toBeNull();
    expect(await confirmationLink(email)).not.toBe(first);
    expect((await landing(await confirmationLink(email))).target).toBe(redirect);
  });

  it("refuses links that would return anywhere but an allowed page", async () => {
    const refused = [
      "https://attacker.example/auth/callback",
      `${url}/storage/v1/object/public/voice-notes/trap.html`,
      `${url}/auth/callback/../../storage/v1/object/sign/voice-notes/trap.html`,
      `${url}/auth/callback/%2e%2e/%2e%2e/rest/v1/notes`,
      `${url}/auth/v1/verify`,
      `${url.replace("://", "://user@")}/auth/callback`,
      `${url}.attacker.example/auth/callback`,
    ];
    for (const emailRedirectTo of refused) {
      const email = uniqueEmail("redirect");
      const { error } = await anonClient().auth.signUp({
        email,
        password: "secret123",
        options: { emailRedirectTo },
      });
      expect({ emailRedirectTo, status: error?.status }).toEqual({ emailRedirectTo, status: 400 });
    }
    const email = uniqueEmail("redirect-ok");
    const ok = await anonClient().auth.signUp({
      email,
      password: "secret123",
      options: { emailRedirectTo: `${url}/auth/callback?next=%2Ftasks` },
    });
    expect(ok.error).toBeNull();
    expect((await landing(await confirmationLink(email))).target).toBe(`${url}/auth/callback`);
  });

  it("gives an unconfirmed address to whoever signs up for it last", async () => {
    const email = uniqueEmail("squat");
    const squatter = anonClient();
    await squatter.auth.signUp({ email, password: "squatter pw" });
    const squatterLink = await confirmationLink(email);
    const owner = anonClient();
    expect((await owner.auth.signUp({ email, password: "owner pw 1" })).error).toBeNull();
    const ownerLink = await confirmationLink(email);
    expect(ownerLink).not.toBe(squatterLink);
    // The first registrant's link and code are void.
    expect((await landing(squatterLink)).query.get("error_code")).toBe("otp_expired");
    const { query } = await landing(ownerLink);
    expect((await owner.auth.exchangeCodeForSession(query.get("code")!)).error).toBeNull();
    const [stale, fresh] = await Promise.all([
      anonClient().auth.signInWithPassword({ email, password: "squatter pw" }),
      anonClient().auth.signInWithPassword({ email, password: "owner pw 1" }),
    ]);
    expect(stale.error?.code).toBe("invalid_credentials");
    expect(fresh.error).toBeNull();
  });
});

describe("the service log", () => {
  it("never holds a confirmation link", async () => {
    const email = uniqueEmail("quiet");
    await anonClient().auth.signUp({ email, password: "secret123" });
    const token = new URL(await confirmationLink(email)).searchParams.get("token")!;
    const logPath = join(mailDir, "..", "service.log");
    // The log is buffered: wait until the mail's line is in.
    for (const deadline = Date.now() + 10_000; Date.now() < deadline;) {
      if (readFileSync(logPath, "utf8").includes(email)) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    const log = readFileSync(logPath, "utf8");
    expect(log).toContain(email);
    expect(log).not.toContain(token);
  });
});

/** Follows a confirmation link once: where it sends the browser, and the query it adds. */
async function landing(link: string) {
  const res = await fetch(link, { redirect: "manual" });
  expect(res.status).toBe(303);
  const location = new URL(res.headers.get("location")!);
  return { target: `${location.origin}${location.pathname}`, query: location.searchParams };
}

describe("sessions", () => {
  it("refuses a wrong password with the client's error", async () => {
    const { email } = await signedInUser("wrongpw");
    const { data, error } = await anonClient().auth.signInWithPassword({
      email,
      password: "wrong password",
    });
    expect(data.session).toBeNull();
    expect(error?.message).toBe("Invalid login credentials");
    expect(error?.code).toBe("invalid_credentials");
    expect(error?.status).toBe(400);
  });

  it("rotates refresh tokens and ends the session when a spent one comes back", async () => {
    const { client, session } = await signedInUser("refresh");
    const first = await client.auth.refreshSession();
    expect(first.error).toBeNull();
    expect(first.data.session?.refresh_token).not.toBe(session.refresh_token);
    expect(first.data.session?.access_token).toBeTruthy();

    const replay = await anonClient().auth.refreshSession({ refresh_token: session.refresh_token });
    expect(replay.error?.code).toBe("refresh_token_already_used");
    // The whole family is revoked, including the token handed out after the spent one.
    const newest = await anonClient().auth.refreshSession({
      refresh_token: first.data.session!.refresh_token,
    });
    expect(newest.error).not.toBeNull();
  });

  it("changes the password, ending the other sessions, and signs out", async () => {
    const { client, email, password } = await signedInUser("pwchange");
    const other = anonClient();
    const { session } = (await other.auth.signInWithPassword({ email, password })).data;
    expect((await client.auth.updateUser({ password })).error?.code).toBe("same_password");
    const updated = await client.auth.updateUser({
      password: "a brand new one",
      data: { full_name: "Zoé" },
    });
    expect(updated.error).toBeNull();
    expect(updated.data.user?.user_metadata.full_name).toBe("Zoé");
    expect((await anonClient().auth.signInWithPassword({ email, password })).error?.code).toBe(
      "invalid_credentials",
    );
    const fresh = anonClient();
    expect(
      (await fresh.auth.signInWithPassword({ email, password: "a brand new one" })).error,
    ).toBeNull();

    // The change ended the account's other sessions; the one that made it goes on.
    expect(
      (await anonClient().auth.refreshSession({ refresh_token: session!.refresh_token })).error
        ?.code,
    ).toBe("refresh_token_not_found");
    expect((await client.auth.refreshSession()).error).toBeNull();

    const refresh = (await fresh.auth.getSession()).data.session!.refresh_token;
    expect((await fresh.auth.signOut()).error).toBeNull();
    expect((await anonClient().auth.refreshSession({ refresh_token: refresh })).error?.code).toBe(
      "refresh_token_not_found",
    );
  });

  it("rejects forged and foreign tokens on the user endpoint", async () => {
    const { session } = await signedInUser("forged");
    const [h, p] = session.access_token.split(".");
    const forged = `${h}.${p}.${"A".repeat(43)}`;
    const res = await fetch(`${url}/auth/v1/user`, {
      headers: { apikey: anonKey, Authorization: `Bearer ${forged}` },
    });
    expect(res.status).toBe(401);
    expect((await res.json()).code).toBe("bad_jwt");
    const { error } = await anonClient().auth.getUser(forged);
    expect(error?.status).toBe(401);
    const noKey = await fetch(`${url}/auth/v1/user`, {
      headers: { Authorization: `Bearer ${session.access_token}` },
    });
    expect(noKey.status).toBe(401);
  });
});

describe("admin API", () => {
  it("creates and deletes users with the service-role key only", async () => {
    const admin = serviceClient().auth.admin;
    const email = uniqueEmail("admin");
    const created = await admin.createUser({
      email,
      password: "secret123",
      email_confirm: true,
      app_metadata: { role: "admin" },
    });
    expect(created.error).toBeNull();
    expect(created.data.user?.app_metadata.role).toBe("admin");
    expect((await admin.getUserById(created.data.user!.id)).data.user?.email).toBe(email);

    const asUser = await anonClient().auth.admin.createUser({
      email: uniqueEmail("nope"),
      password: "secret123",
    });
    expect(asUser.error?.status).toBe(403);

    expect((await admin.deleteUser(created.data.user!.id)).error).toBeNull();
    expect(
      (await anonClient().auth.signInWithPassword({ email, password: "secret123" })).error?.code,
    ).toBe("invalid_credentials");
  });
});
