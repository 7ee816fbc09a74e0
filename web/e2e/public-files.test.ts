// The installable-app files as the service serves them: both manifests with their fields, and
// every icon they or the pages name present as a PNG of the announced size.
import { describe, expect, inject, it } from "vitest";

const webUrl = inject("webUrl");

interface ManifestIcon {
  src: string;
  sizes: string;
  type: string;
  purpose?: string;
}

async function fetchOk(path: string) {
  const response = await fetch(webUrl + path);
  expect(response.status, path).toBe(200);
  return response;
}

/** Width and height from a PNG's header chunk. */
function pngSize(bytes: Buffer): string {
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

describe("web-app manifests", () => {
  it.each(["/manifest.json", "/manifest.webmanifest"])("%s describes the app", async (path) => {
    const manifest = await (await fetchOk(path)).json();
    expect(manifest).toMatchObject({
      name: "Orvanta - Assistant Productivité IA",
      short_name: "Orvanta",
      description:
        "Assistant intelligent de productivité avec génération IA de tâches et suggestions",
      start_url: "/",
      display: "standalone",
      background_color: "#ffffff",
      theme_color: "#000000",
      orientation: "portrait-primary",
      categories: ["productivity", "utilities"],
    });
    const icons = manifest.icons as ManifestIcon[];
    const purposes = path.endsWith(".json") ? ["any"] : ["any", "maskable"];
    for (const purpose of purposes) {
      expect(icons.filter((icon) => icon.purpose === purpose).map((icon) => icon.src)).toEqual([
        "/icon-192x192.png",
        "/icon-512x512.png",
      ]);
    }
    for (const icon of icons) {
      const response = await fetchOk(icon.src);
      expect(response.headers.get("content-type")).toBe("image/png");
      expect(pngSize(Buffer.from(await response.arrayBuffer()))).toBe(icon.sizes);
    }
  });

  it("offers the new-task and new-note shortcuts in the second manifest only", async () => {
    const first = await (await fetchOk("/manifest.json")).json();
    const second = await (await fetchOk("/manifest.webmanifest")).json();
    expect(first.shortcuts).toBeUndefined();
    expect(second.shortcuts.map((s: { url: string }) => s.url)).toEqual([
      "/tasks?action=new",
      "/notes?action=new",
    ]);
  });
});

describe("icons named by the pages", () => {
  it("serves each icon linked from the entry page", async () => {
    const html = await (await fetchOk("/")).text();
    const links = [...html.matchAll(/<link rel="(?:icon|apple-touch-icon)" href="([^"]+)"/g)].map(
      (match) => match[1],
    );
    expect(links).toEqual(
      expect.arrayContaining(["/favicon.ico", "/apple-touch-icon.png", "/icon-192x192.png"]),
    );
    for (const link of links) {
      const response = await fetchOk(link);
      expect(response.headers.get("content-type"), link).toMatch(/^image\//);
    }
    const touch = Buffer.from(await (await fetchOk("/apple-touch-icon.png")).arrayBuffer());
    expect(pngSize(touch)).toBe("180x180");
  });
});
