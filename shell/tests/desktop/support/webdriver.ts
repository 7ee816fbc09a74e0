// A minimal W3C WebDriver client over fetch, for WebKitWebDriver driving the real program.
import { spawn, type ChildProcess } from "node:child_process";
import { createServer } from "node:net";

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() =>
        typeof address === "object" && address ? resolve(address.port) : reject(),
      );
    });
  });
}

export class Driver {
  private constructor(
    private readonly process: ChildProcess,
    readonly url: string,
  ) {}

  /** Starts /usr/bin/WebKitWebDriver; the program it launches inherits `env`. */
  static async start(env: NodeJS.ProcessEnv): Promise<Driver> {
    const port = await freePort();
    const child = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    const end = Date.now() + 15_000;
    for (;;) {
      try {
        const status = await fetch(`${driver.url}/status`);
        if (status.ok) return driver;
      } catch {
        // not listening yet
      }
      if (Date.now() > end) throw new Error("WebKitWebDriver did not start");
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async newSession(binary: string): Promise<Session> {
    const body = {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: [] } },
      },
    };
    const value = await request(`${this.url}/session`, "POST", body);
    return new Session(`${this.url}/session/${value.sessionId}`);
  }

  stop(): void {
    this.process.kill();
  }
}

async function request(url: string, method: string, body?: unknown): Promise<any> {
  const response = await fetch(url, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = (await response.json()) as { value: any };
  if (!response.ok) {
    throw new Error(`WebDriver ${method} ${url}: ${JSON.stringify(json.value)}`);
  }
  return json.value;
}

export class Session {
  constructor(private readonly base: string) {}

  url(): Promise<string> {
    return request(`${this.base}/url`, "GET");
  }

  navigate(url: string): Promise<void> {
    return request(`${this.base}/url`, "POST", { url });
  }

  title(): Promise<string> {
    return request(`${this.base}/title`, "GET");
  }

  /** Runs `script` (a function body) in the page and returns its value. */
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return request(`${this.base}/execute/sync`, "POST", { script, args });
  }

  /** Runs an async function body in the page; its resolved value is returned. */
  executeAsync<T>(body: string, args: unknown[] = []): Promise<T> {
    const script = `const done = arguments[arguments.length - 1];
      (async () => { ${body} })().then(done, (e) => done({ error: String(e && e.message || e) }));`;
    return request(`${this.base}/execute/async`, "POST", { script, args });
  }

  /** Clicks the first element matching `selector` as a user would (a real user gesture). */
  async click(selector: string): Promise<void> {
    const found = await request(`${this.base}/element`, "POST", {
      using: "css selector",
      value: selector,
    });
    const id = found["element-6066-11e4-a52e-4f735466cecf"];
    await request(`${this.base}/element/${id}/click`, "POST", {});
  }

  /** Scripts run in the `index`th frame of the current document from now on. */
  switchToFrame(index: number): Promise<void> {
    return request(`${this.base}/frame`, "POST", { id: index });
  }

  /** Scripts run in the top document again. */
  switchToTop(): Promise<void> {
    return request(`${this.base}/frame`, "POST", { id: null });
  }

  async screenshot(): Promise<Buffer> {
    return Buffer.from(await request(`${this.base}/screenshot`, "GET"), "base64");
  }

  close(): Promise<void> {
    return request(this.base, "DELETE");
  }
}
