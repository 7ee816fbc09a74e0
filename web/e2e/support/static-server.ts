// A small stand-in for `orvanta-server --web-root`: serves a build folder with the same page
// resolution (path, path + ".html", path + "/index.html", then the entry page) and answers
// /config.js itself with its own address, as the service does.
import { readdirSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import path from "node:path";

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
};

/** Every file under root as "/relative/path" (the only keys a request can reach). */
function indexFiles(root: string, dir = root, keys = new Set<string>()): Set<string> {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) indexFiles(root, full, keys);
    else keys.add("/" + path.relative(root, full).split(path.sep).join("/"));
  }
  return keys;
}

/** The lookup order of the shell and the service for one request address. */
export function candidateKeys(address: string): string[] {
  let pathPart = address.split(/[?#]/, 1)[0];
  if (pathPart.length > 1 && pathPart.endsWith("/")) pathPart = pathPart.slice(0, -1);
  let decoded: string;
  try {
    decoded = decodeURIComponent(pathPart);
  } catch {
    return ["/index.html"];
  }
  if (decoded === "" || decoded === "/") return ["/index.html"];
  if (decoded.includes("\0") || decoded.split("/").includes("..")) return ["/index.html"];
  return [decoded, `${decoded}.html`, `${decoded}/index.html`, "/index.html"];
}

export interface StaticServer {
  url: string;
  stop(): Promise<void>;
}

export async function startStaticServer(root: string): Promise<StaticServer> {
  const files = indexFiles(root);
  let url = "";
  const server = createServer(async (request, response) => {
    const address = request.url ?? "/";
    if (address.split("?")[0] === "/config.js") {
      const config = { supabaseUrl: url, supabaseAnonKey: "", apiBaseUrl: url };
      response.writeHead(200, { "Content-Type": CONTENT_TYPES[".js"] });
      response.end(`window.__ORVANTA_CONFIG__ = ${JSON.stringify(config)};\n`);
      return;
    }
    const key = candidateKeys(address).find((candidate) => files.has(candidate));
    if (!key) {
      response.writeHead(404).end("not found");
      return;
    }
    const type = CONTENT_TYPES[path.extname(key)] ?? "application/octet-stream";
    response.writeHead(200, { "Content-Type": type });
    response.end(await readFile(path.join(root, key)));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    url,
    stop: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
