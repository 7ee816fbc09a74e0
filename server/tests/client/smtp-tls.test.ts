// Confirmation mail over SMTP with a user name: the service sends only over TLS whose certificate
// it trusts (here a self-signed one named by --smtp-ca-file). A server that offers no STARTTLS,
// or one whose certificate is another, gets neither the credentials nor the message, and the
// sign-up says the mail could not be sent. A small SMTP server in the test plays the other side.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, type Server, type Socket } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { TLSSocket } from "node:tls";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { uniqueEmail } from "../../../tests/support/project";
import { startService, type Service } from "../../../tests/support/service";

const SMTP_USER = "mailer";
const SMTP_PASSWORD = "smtp secret";

interface Certificate {
  key: Buffer;
  cert: Buffer;
  certFile: string;
}

/** A self-signed certificate for 127.0.0.1, made with the openssl command. */
function certificate(dir: string, name: string): Certificate {
  const [keyFile, certFile] = [join(dir, `${name}.key`), join(dir, `${name}.pem`)];
  execFileSync("openssl", [
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-days",
    "1",
    "-subj",
    "/CN=127.0.0.1",
    "-addext",
    "subjectAltName=IP:127.0.0.1",
    "-keyout",
    keyFile,
    "-out",
    certFile,
  ]);
  return { key: readFileSync(keyFile), cert: readFileSync(certFile), certFile };
}

/** What one client connection did. */
interface Visit {
  secure: boolean;
  auth?: string; // the decoded AUTH PLAIN response
  authOverTls?: boolean;
  recipients: string[];
  message?: string;
}

/** An SMTP server that offers STARTTLS (or not) with the certificate it is given. */
function smtpServer() {
  const state = { offerTls: true, certificate: undefined as Certificate | undefined };
  const visits: Visit[] = [];
  const server: Server = createServer((plain) => {
    const visit: Visit = { secure: false, recipients: [] };
    visits.push(visit);
    let stream: Socket = plain;
    let pending = "";
    let mode: "command" | "auth" | "data" = "command";
    const reply = (...lines: string[]) => stream.write(lines.map((l) => `${l}\r\n`).join(""));
    const authenticate = (response: string) => {
      visit.auth = Buffer.from(response, "base64").toString("utf8");
      visit.authOverTls = visit.secure;
      reply("235 2.7.0 accepted");
    };
    const onLine = (line: string) => {
      if (mode === "data") {
        if (line === ".") {
          mode = "command";
          return reply("250 2.0.0 queued");
        }
        visit.message = (visit.message ?? "") + line + "\n";
        return;
      }
      if (mode === "auth") {
        mode = "command";
        return authenticate(line);
      }
      const [verb, ...args] = line.split(" ");
      switch (verb.toUpperCase()) {
        case "EHLO": {
          const tls = !visit.secure && state.offerTls ? ["250-STARTTLS"] : [];
          return reply("250-test", ...tls, "250 AUTH PLAIN");
        }
        case "STARTTLS":
          reply("220 2.0.0 ready");
          return upgrade();
        case "AUTH":
          if (args[1]) return authenticate(args[1]);
          mode = "auth";
          return reply("334 ");
        case "RCPT":
          visit.recipients.push(args.join(" "));
          return reply("250 2.1.5 ok");
        case "DATA":
          mode = "data";
          return reply("354 go ahead");
        case "QUIT":
          reply("221 2.0.0 bye");
          return stream.end();
        default:
          return reply("250 2.0.0 ok");
      }
    };
    const feed = (chunk: Buffer) => {
      pending += chunk.toString("utf8");
      for (let end; (end = pending.indexOf("\r\n")) >= 0;) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 2);
        onLine(line);
      }
    };
    const upgrade = () => {
      plain.removeAllListeners("data");
      const secure = new TLSSocket(plain, {
        isServer: true,
        key: state.certificate!.key,
        cert: state.certificate!.cert,
      });
      secure.on("secure", () => (visit.secure = true));
      secure.on("data", feed);
      secure.on("error", () => {});
      stream = secure;
    };
    plain.on("data", feed);
    plain.on("error", () => {});
    reply("220 test ESMTP");
  });
  return { server, state, visits };
}

describe("SMTP with a user name", () => {
  let dir: string;
  let trusted: Certificate;
  let stranger: Certificate;
  const smtp = smtpServer();
  let service: Service;

  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), "orvanta-smtp-"));
    trusted = certificate(dir, "trusted");
    stranger = certificate(dir, "stranger");
    await new Promise<void>((resolve) => smtp.server.listen(0, "127.0.0.1", resolve));
    const { port } = smtp.server.address() as { port: number };
    service = await startService({
      env: {
        ORVANTA_SMTP_URL: `smtp://127.0.0.1:${port}`,
        ORVANTA_SMTP_USER: SMTP_USER,
        ORVANTA_SMTP_PASSWORD: SMTP_PASSWORD,
        ORVANTA_SMTP_CA_FILE: trusted.certFile,
      },
    });
  });
  afterAll(async () => {
    await service?.stop();
    await new Promise((resolve) => smtp.server.close(resolve));
    rmSync(dir, { recursive: true, force: true });
  });

  async function signUp(email: string) {
    const res = await fetch(`${service.url}/auth/v1/signup`, {
      method: "POST",
      headers: { apikey: service.anonKey, "content-type": "application/json" },
      body: JSON.stringify({ email, password: "a good password" }),
    });
    return { status: res.status, body: (await res.json()) as { error_code?: string } };
  }

  it.each([
    { server: "offers no STARTTLS", offerTls: false, certificate: () => trusted },
    { server: "shows an untrusted certificate", offerTls: true, certificate: () => stranger },
  ])("sends nothing to a server that $server", async ({ offerTls, certificate }) => {
    Object.assign(smtp.state, { offerTls, certificate: certificate() });
    const seen = smtp.visits.length;
    const { status, body } = await signUp(uniqueEmail("refused"));
    expect({ status, code: body.error_code }).toEqual({ status: 500, code: "email_send_failed" });
    const visits = smtp.visits.slice(seen);
    expect(visits.length).toBeGreaterThan(0);
    for (const v of visits) expect([v.auth, v.message]).toEqual([undefined, undefined]);
  });

  it("signs in and sends the confirmation link over TLS it trusts", async () => {
    Object.assign(smtp.state, { offerTls: true, certificate: trusted });
    const seen = smtp.visits.length;
    const email = uniqueEmail("delivered");
    const { status } = await signUp(email);
    expect(status).toBe(200);
    const [visit] = smtp.visits.slice(seen);
    expect(visit).toMatchObject({
      secure: true,
      authOverTls: true,
      auth: `\0${SMTP_USER}\0${SMTP_PASSWORD}`,
      recipients: [`TO:<${email}>`],
    });
    expect(visit.message).toContain(`To: ${email}`);
    expect(visit.message).toMatch(/\/auth\/v1\/verify\?token=\w+/);
  });
});
