// The real window driven through WebKitWebDriver: the entry page from the private scheme, the
// page bridge (version, refusal of commands outside the permission table), storage that outlives
// the process, a painted screenshot, and a copy of the executable that needs no file beside it.
// Pages of other origins: foreign_pages.test.ts.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeUserHome, programPath, waitFor, type UserHome } from "./support/program";
import { invoke, withProgram } from "./support/session";
import { Driver } from "./support/webdriver";

let home: UserHome;
let driver: Driver;

beforeAll(async () => {
  home = makeUserHome();
  driver = await Driver.start(home.env);
});

afterAll(() => {
  driver?.stop();
  home?.remove();
});

describe("desktop window", () => {
  it("opens on the entry page, answers the version and refuses commands outside the table", async () => {
    await withProgram(driver, home, async (s) => {
      expect(await s.url()).toBe("orvanta://localhost/index.html");
      expect(await s.execute<boolean>("return document.body.children.length > 0")).toBe(true);

      expect(await invoke(s, "app.version")).toBe("0.2.0");

      const refused = await invoke(s, "log.write", { message: "hello" });
      expect(refused).toEqual({ error: expect.stringContaining("log.write") });
      // A malformed call sent straight to the relay, past the bridge object's own encoding.
      const malformed = await s.executeAsync<string>(
        `return await new Promise((resolve) => {
           document.addEventListener("orvanta:answer", (e) => resolve(e.detail));
           document.dispatchEvent(new CustomEvent("orvanta:call", { detail: "77\\n{not json" }));
         });`,
      );
      expect(malformed).toMatch(/^77\n0malformed bridge message/);
      const badArgs = await invoke(s, "path.join", { paths: "not-a-list" });
      expect(badArgs).toEqual({ error: expect.stringContaining("'paths' must be an array") });
      expect(await invoke(s, "updater.check")).toEqual({
        error: expect.stringContaining("not available"),
      });

      // The window is still usable after the refusals.
      expect(await invoke(s, "app.name")).toBe("orvanta");
      expect(await invoke(s, "window.title")).toBe("Orvanta");
      expect(await invoke(s, "window.inner_size")).toEqual({ width: 800, height: 600 });
    });
  });

  it("delivers page events through the bridge", async () => {
    await withProgram(driver, home, async (s) => {
      const received = await s.executeAsync<unknown>(`
        const got = new Promise((resolve) => window.__ORVANTA__.event.listen("ping", (e) => resolve(e.payload)));
        await new Promise((r) => setTimeout(r, 50));
        await window.__ORVANTA__.event.emit("ping", { n: 7 });
        return await got;`);
      expect(received).toEqual({ n: 7 });
    });
  });

  it("runs the granted command sets on GTK", async () => {
    await withProgram(driver, home, async (s) => {
      expect(await invoke(s, "path.join", { paths: ["a", "b/../c", "d.txt"] })).toBe("a/c/d.txt");
      expect(await invoke(s, "path.extname", { path: "/x/y.tar.gz" })).toBe("gz");
      expect(await invoke(s, "path.resolve_directory", { directory: "appData" })).toBe(
        join(home.home, "data", "com.orvanta.desktop"),
      );

      const rgba = [255, 0, 0, 255, 0, 255, 0, 128];
      const image = await invoke(s, "image.new", { rgba, width: 2, height: 1 });
      expect(await invoke(s, "image.size", { rid: image })).toEqual({ width: 2, height: 1 });
      expect(await invoke(s, "image.rgba", { rid: image })).toEqual(rgba);
      expect(await invoke(s, "image.new", { rgba, width: 3, height: 1 })).toEqual({
        error: expect.stringContaining("width * height * 4"),
      });
      // A status-area icon (StatusNotifierItem); no host needs to show it for the calls to work.
      const [tray, trayId] = (await invoke(s, "tray.new", {
        options: { id: "main-tray", icon: image, title: "Orvanta" },
      })) as [number, string];
      expect(trayId).toBe("main-tray");
      expect(await invoke(s, "tray.get_by_id", { id: "main-tray" })).toBe(tray);
      expect(await invoke(s, "tray.set_tooltip", { rid: tray, tooltip: "x" })).toEqual({
        error: expect.stringContaining("not available on Linux"),
      });
      expect(await invoke(s, "tray.remove_by_id", { id: "main-tray" })).toBe(true);
      expect(await invoke(s, "tray.get_by_id", { id: "main-tray" })).toBeNull();

      await invoke(s, "resources.close", { rid: image });
      expect(await invoke(s, "image.size", { rid: image })).toEqual({
        error: expect.stringContaining(`no resource with id ${image}`),
      });

      // A menu bar set on the window pushes the web view down.
      expect(await invoke(s, "webview.webview_position")).toEqual({ x: 0, y: 0 });
      const [menu] = (await invoke(s, "menu.new", {
        kind: "Menu",
        options: {
          items: [
            {
              kind: "Submenu",
              text: "File",
              items: [{ kind: "MenuItem", text: "Open", id: "open" }],
            },
          ],
        },
      })) as [number, string];
      expect(await invoke(s, "menu.get", { rid: menu, id: "open" })).toEqual([
        expect.any(Number),
        "open",
        "MenuItem",
      ]);
      expect(await invoke(s, "menu.set_as_window_menu", { rid: menu })).toBeNull();
      await waitFor(
        async () => ((await invoke(s, "webview.webview_position")) as { y: number }).y > 0,
      );
      expect(await invoke(s, "menu.set_as_help_menu_for_nsapp", { rid: menu })).toEqual({
        error: expect.stringContaining("macOS only"),
      });
    });
  });

  it("keeps IndexedDB and local storage from one run to the next", async () => {
    const stamp = `value-${Date.now()}`;
    await withProgram(driver, home, async (s) => {
      const written = await s.executeAsync<string>(
        `localStorage.setItem("orvanta-test", arguments[0]);
         const db = await new Promise((resolve, reject) => {
           const open = indexedDB.open("OrvantaDesktopTest", 1);
           open.onupgradeneeded = () => open.result.createObjectStore("items");
           open.onsuccess = () => resolve(open.result);
           open.onerror = () => reject(open.error);
         });
         await new Promise((resolve, reject) => {
           const tx = db.transaction("items", "readwrite");
           tx.objectStore("items").put({ stamp: arguments[0] }, "k");
           tx.oncomplete = resolve;
           tx.onerror = () => reject(tx.error);
         });
         db.close();
         return "ok";`,
        [stamp],
      );
      expect(written).toBe("ok");
    });
    await withProgram(driver, home, async (s) => {
      const read = await s.executeAsync<unknown>(`
        const db = await new Promise((resolve, reject) => {
          const open = indexedDB.open("OrvantaDesktopTest", 1);
          open.onsuccess = () => resolve(open.result);
          open.onerror = () => reject(open.error);
        });
        const item = await new Promise((resolve, reject) => {
          const get = db.transaction("items").objectStore("items").get("k");
          get.onsuccess = () => resolve(get.result);
          get.onerror = () => reject(get.error);
        });
        return { local: localStorage.getItem("orvanta-test"), indexed: item };`);
      expect(read).toEqual({ local: stamp, indexed: { stamp } });
    });
  });

  it("paints the page: the screenshot is not blank", async () => {
    await withProgram(driver, home, async (s) => {
      const dir = mkdtempSync(join(tmpdir(), "orvanta-shot-"));
      try {
        const file = join(dir, "window.png");
        // The document is complete before its lazily loaded screen has painted: shoot until the
        // window shows something, within the usual wait.
        let deviation = 0;
        await waitFor(async () => {
          writeFileSync(file, await s.screenshot());
          deviation = Number(
            execFileSync("convert", [
              file,
              "-colorspace",
              "Gray",
              "-format",
              "%[fx:standard_deviation]",
              "info:",
            ]),
          );
          return deviation > 0.01;
        }).catch(() => undefined);
        expect(deviation).toBeGreaterThan(0.01);
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    });
  });

  it("serves the front end from a copy of the executable with no file beside it", async () => {
    const dir = mkdtempSync(join(tmpdir(), "orvanta-alone-"));
    const copy = join(dir, "orvanta");
    copyFileSync(programPath, copy);
    execFileSync("chmod", ["+x", copy]);
    try {
      await withProgram(
        driver,
        home,
        async (s) => {
          const answers = await s.executeAsync<Record<string, unknown>>(`
          const get = async (path) => {
            const r = await fetch(path);
            return { status: r.status, type: r.headers.get("content-type"), text: await r.text() };
          };
          const entry = await get("/index.html");
          const unknown = await get("/no/such/route");
          const upper = await get("/INDEX.HTML");
          const manifest = await get("/manifest.json");
          const escape = await get("/%2e%2e/%2e%2e/etc/passwd");
          return {
            entry: [entry.status, entry.type, entry.text.length > 0],
            unknownIsEntry: unknown.text === entry.text,
            upperIsEntry: upper.text === entry.text,
            escapeIsEntry: escape.text === entry.text,
            manifest: [manifest.status, manifest.type],
          };`);
          expect(answers).toEqual({
            entry: [200, "text/html; charset=utf-8", true],
            unknownIsEntry: true,
            upperIsEntry: true,
            escapeIsEntry: true,
            manifest: [200, "application/json"],
          });
        },
        copy,
      );
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
