// --web-root: the front end's files are served with the desktop shell's resolution order, the
// settings come from GET /config.js, and nothing outside the folder is reachable.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startService, type Service } from "../../../tests/support/service";

let service: Service;
let root: string;

beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), "orvanta-web-"));
  mkdirSync(join(root, "login"));
  mkdirSync(join(root, "assets"));
  writeFileSync(join(root, "index.html"), "<p>landing</p>");
  writeFileSync(join(root, "login", "index.html"), "<p>login</p>");
  writeFileSync(join(root, "terms.html"), "<p>terms</p>");
  writeFileSync(join(root, "assets", "app.js"), "console.log(1)");
  writeFileSync(join(tmpdir(), "orvanta-outside.txt"), "secret");
  service = await startService({ webRoot: root });
});

afterAll(async () => {
  await service?.stop();
  rmSync(root, { recursive: true, force: true });
});

describe("web root", () => {
  it("resolves pages like the desktop shell", async () => {
    const cases: [string, string][] = [
      ["/", "<p>landing</p>"],
      ["/login", "<p>login</p>"],
      ["/login/", "<p>login</p>"],
      ["/terms", "<p>terms</p>"],
      ["/unknown/route?x=1", "<p>landing</p>"],
      ["/../orvanta-outside.txt", "<p>landing</p>"],
      ["/%2e%2e/orvanta-outside.txt", "<p>landing</p>"],
    ];
    for (const [path, body] of cases) {
      const res = await fetch(`${service.url}${path}`);
      expect(res.status, path).toBe(200);
      expect(await res.text(), path).toBe(body);
    }
    const js = await fetch(`${service.url}/assets/app.js`);
    expect(js.headers.get("content-type")).toContain("javascript");
  });

  it("answers /config.js with this service's address and anon key", async () => {
    const text = await (await fetch(`${service.url}/config.js`)).text();
    const config = JSON.parse(
      text.replace(/^window\.__ORVANTA_CONFIG__ = /, "").replace(/;\s*$/, ""),
    );
    expect(config).toEqual({
      supabaseUrl: service.url,
      supabaseAnonKey: service.anonKey,
      apiBaseUrl: service.url,
    });
  });
});
