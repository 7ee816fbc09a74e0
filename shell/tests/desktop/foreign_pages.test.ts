// The window against pages of other origins: a frame of another origin and the window itself
// opened on another origin get no native command; links, new windows and script navigations to
// other origins go to the desktop's default browser while the window stays on its page; and
// paths a page hands to native commands stay inside the program's own folders.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, symlinkSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { grantedCommands } from "./support/commands";
import { makeUserHome, registerBrowser, waitFor, type UserHome } from "./support/program";
import { invoke, withProgram } from "./support/session";
import { Driver, type Session } from "./support/webdriver";

const OWN_PAGE = "orvanta://localhost/index.html";

let home: UserHome;
let driver: Driver;
let opened: string;
let server: Server;
let foreign: string;

beforeAll(async () => {
  home = makeUserHome();
  opened = registerBrowser(home);
  server = createServer((req, res) => {
    res.setHeader("content-type", "text/html");
    res.end(`<!doctype html><title>foreign ${req.url}</title><p>another origin</p>`);
  });
  await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
  foreign = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  driver = await Driver.start(home.env);
});

afterAll(() => {
  driver?.stop();
  server?.close();
  home?.remove();
});

/**
 * Tries every command through every way a page could reach the native side: the bridge object,
 * the native message handler (with and without a forged origin) and the top document's call
 * events. Returns the attempts that got an answer instead of a refusal.
 */
const answeredAttempts = (s: Session) =>
  s.executeAsync<string[]>(
    `const answered = [];
     for (const command of arguments[0]) {
       const message = JSON.stringify({ command, args: {} });
       const ways = {
         bridge: () => window.__ORVANTA__.invoke(command),
         handler: () => window.webkit.messageHandlers.orvanta.postMessage(message),
         forged: () =>
           window.webkit.messageHandlers.orvanta.postMessage("orvanta://localhost\\n" + message),
         events: () => {
           if (window.top === window) throw new Error("no other document to reach");
           window.top.document.dispatchEvent(
             new CustomEvent("orvanta:call", { detail: "1\\n" + message }));
           return "dispatched";
         },
       };
       for (const [way, attempt] of Object.entries(ways)) {
         try {
           const value = await attempt();
           answered.push(command + " via " + way + ": " + JSON.stringify(value));
         } catch {}
       }
     }
     return answered;`,
    [grantedCommands],
  );

describe("pages of other origins", () => {
  it("get no native command in a frame or as the window's page", async () => {
    await withProgram(driver, home, async (s) => {
      // The same attempts succeed from the program's own page: the probe can see an answer.
      expect(await s.url()).toBe(OWN_PAGE);
      expect(await invoke(s, "app.version")).toBe("0.2.0");

      await s.execute(
        `const frame = document.createElement("iframe");
         frame.src = arguments[0];
         document.body.appendChild(frame);`,
        [`${foreign}/frame`],
      );
      await waitFor(async () => {
        await s.switchToTop();
        const count = await s.execute<number>("return window.frames.length");
        if (count === 0) return false;
        await s.switchToFrame(0);
        return (await s.execute<string>("return document.title")) === "foreign /frame";
      });
      expect(await s.execute<string>("return location.origin")).toBe(foreign);
      expect(await answeredAttempts(s)).toEqual([]);
      await s.switchToTop();
      expect(await invoke(s, "app.version")).toBe("0.2.0");

      // The driver opens another origin in the window, as a user's system hands an address over.
      expect(await s.execute<string>("return Notification.permission")).toBe("granted");
      await s.navigate(`${foreign}/page`);
      await waitFor(async () => (await s.title()) === "foreign /page");
      expect(await answeredAttempts(s)).toEqual([]);
      expect(await s.execute<string>("return Notification.permission")).not.toBe("granted");
    });
  });

  it("open in the default browser while the window stays on its page", async () => {
    // How the page asks; an element with id "go" is clicked as a user would.
    const cases: [string, string][] = [
      ["a link", `<a id="go" href="{target}">go</a>`],
      ["a link to a new window", `<a id="go" href="{target}" target="_blank">go</a>`],
      ["window.open", `<button id="go" onclick="window.open('{target}', '_blank')">go</button>`],
      ["a mail link", `<a id="go" href="mailto:someone@example.com?subject={name}">go</a>`],
      ["a script", ""],
    ];
    rmSync(opened, { force: true });
    const handed: string[] = [];
    await withProgram(driver, home, async (s) => {
      await s.execute(`window.stillHere = "yes"`);
      for (const [how, element] of cases) {
        const name = how.replaceAll(" ", "-");
        const target = `${foreign}/${name}`;
        if (element) {
          await s.execute(
            `document.getElementById("go")?.remove();
             const holder = document.createElement("div");
             holder.style.cssText = "position:fixed;top:0;left:0;z-index:2147483647;background:#fff";
             holder.innerHTML = arguments[0];
             document.body.appendChild(holder);`,
            [element.replaceAll("{target}", target).replaceAll("{name}", name)],
          );
          await s.click("#go");
        } else {
          await s.execute(`location.href = arguments[0];`, [target]);
        }
        const expected =
          how === "a mail link" ? `mailto:someone@example.com?subject=${name}` : target;
        handed.push(expected);
        await waitFor(
          () => existsSync(opened) && readFileSync(opened, "utf8").split("\n").includes(expected),
        );
        expect(await s.url(), how).toBe(OWN_PAGE);
        expect(await s.execute<string>("return window.stillHere"), how).toBe("yes");
      }
      expect(await invoke(s, "app.version")).toBe("0.2.0");
    });
    // Each address went out once, by one path only.
    expect(readFileSync(opened, "utf8").trim().split("\n")).toEqual(handed);
  });
});

describe("paths handed to native commands", () => {
  it("stay inside the program's own folders", async () => {
    const data = join(home.home, "data", "com.orvanta.desktop");
    const outside = join(home.home, "outside.png");
    const inside = join(data, "pictures", "inside.png");
    mkdirSync(join(data, "pictures"), { recursive: true });
    execFileSync("convert", ["-size", "2x1", "xc:red", outside]);
    execFileSync("convert", ["-size", "2x1", "xc:red", inside]);
    symlinkSync(outside, join(data, "pictures", "link.png"));
    symlinkSync(home.home, join(data, "home-link"));

    const refusals: [string, object, string][] = [
      ["image.from_path", { path: outside }, "is outside the program's folders"],
      ["image.from_path", { path: "/etc/passwd" }, "is outside the program's folders"],
      [
        "image.from_path",
        { path: `${data}/../../outside.png` },
        "is outside the program's folders",
      ],
      ["image.from_path", { path: join(data, "pictures", "link.png") }, "symbolic link"],
      ["image.from_path", { path: join(data, "home-link", "outside.png") }, "symbolic link"],
      ["image.from_path", { path: "pictures/inside.png" }, "must be absolute"],
      ["tray.new", { options: { tempDirPath: join(home.home, "elsewhere") } }, "outside"],
      ["tray.new", { options: { tempDirPath: join(data, "home-link", "x") } }, "symbolic link"],
    ];
    await withProgram(driver, home, async (s) => {
      for (const [command, args, reason] of refusals) {
        const answer = (await invoke(s, command, args)) as { error?: string };
        expect(answer.error, `${command} ${JSON.stringify(args)}`).toMatch(
          new RegExp(`^command '${command.replace(".", "\\.")}' refused: .*${reason}`),
        );
      }
      expect(existsSync(join(home.home, "elsewhere"))).toBe(false);

      const image = await invoke(s, "image.from_path", { path: inside });
      expect(await invoke(s, "image.size", { rid: image })).toEqual({ width: 2, height: 1 });
      const [tray] = (await invoke(s, "tray.new", {
        options: { id: "confined", icon: image, tempDirPath: join(data, "tray-icons") },
      })) as [number];
      expect(tray).toEqual(expect.any(Number));
      await waitFor(() => existsSync(join(data, "tray-icons", "orvanta-tray-confined-1.png")));
    });
  });
});
