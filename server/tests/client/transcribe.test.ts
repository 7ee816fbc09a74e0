// /api/ai/transcribe through the real service with no provider configured: the built-in offline
// recogniser transcribes an English recording in the browsers' WebM/Opus form (made here from
// Debian's pocketsphinx-testdata with GStreamer), spends no credits and says which engine
// answered; a language without a model, or bytes that are no recording, are refused plainly. A
// recording is written to disk as it arrives, so one larger than the in-memory body budget is
// transcribed all the same and leaves no file behind.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { anonKey, credits, signedInUser, url } from "../../../tests/support/project";
import { startService, type Service } from "../../../tests/support/service";

type User = Awaited<ReturnType<typeof signedInUser>>;

// "he was not an ill disposed young man", read by a LibriVox volunteer.
const sentenceWav =
  "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav";
const sentenceWords = ["he", "was", "not", "an", "ill", "disposed", "young", "man"];

let user: User;
let workDir: string;
let webm: Uint8Array;

beforeAll(async () => {
  user = await signedInUser("transcribe");
  workDir = mkdtempSync(join(tmpdir(), "orvanta-transcribe-"));
  const out = join(workDir, "audio.webm");
  // As MediaRecorder writes it: Opus in WebM, streamable (no duration, no index).
  execFileSync("gst-launch-1.0", [
    "-q",
    "filesrc",
    `location=${sentenceWav}`,
    "!",
    "wavparse",
    "!",
    "audioconvert",
    "!",
    "audioresample",
    "!",
    "opusenc",
    "!",
    "webmmux",
    "streamable=true",
    "!",
    "filesink",
    `location=${out}`,
  ]);
  webm = new Uint8Array(readFileSync(out));
});

afterAll(() => rmSync(workDir, { recursive: true, force: true }));

async function transcribe(
  audio: Uint8Array,
  opts: { language?: string; acceptLanguage?: string; padding?: number } = {},
  to: { url: string; anonKey: string; user: User } = { url, anonKey, user },
) {
  const form = new FormData();
  form.append("audio", new Blob([audio], { type: "audio/webm;codecs=opus" }), "audio.webm");
  if (opts.language) form.append("language", opts.language);
  if (opts.padding) form.append("padding", "x".repeat(opts.padding));
  // The key lets a body past the first 64 KiB in (see the service's admission of large bodies).
  const headers: Record<string, string> = {
    apikey: to.anonKey,
    Authorization: `Bearer ${to.user.session.access_token}`,
  };
  if (opts.acceptLanguage) headers["Accept-Language"] = opts.acceptLanguage;
  const res = await fetch(`${to.url}/api/ai/transcribe`, { method: "POST", headers, body: form });
  return { status: res.status, json: (await res.json()) as any };
}

describe("transcription with the built-in engine", () => {
  it("transcribes an English WebM/Opus recording into timed segments, free of credits", async () => {
    const before = await credits(user);
    const res = await transcribe(webm, { acceptLanguage: "en-US,en;q=0.9" });
    expect(res.status, JSON.stringify(res.json)).toBe(200);
    expect(res.json).toMatchObject({
      provider: "local",
      model: "pocketsphinx-en-us",
      language: "en",
    });
    const heard = new Set(res.json.text.toLowerCase().split(/\s+/));
    // Recognition slack: most of the read sentence, not every word.
    expect(sentenceWords.filter((w) => heard.has(w)).length, res.json.text).toBeGreaterThanOrEqual(
      4,
    );
    expect(res.json.segments.length).toBeGreaterThan(0);
    for (const s of res.json.segments) {
      expect(s).toEqual({
        id: expect.any(Number),
        start: expect.any(Number),
        end: expect.any(Number),
        text: expect.any(String),
      });
      expect(s.end).toBeGreaterThan(s.start);
    }
    expect(res.json.segments.map((s: any) => s.text).join(" ")).toBe(res.json.text);
    expect(await credits(user)).toBe(before);
  });

  it("answers 503 naming what to configure for a language without a model", async () => {
    for (const opts of [{ language: "fr" }, { acceptLanguage: "fr-FR,fr;q=0.9,en;q=0.5" }]) {
      const res = await transcribe(webm, opts);
      expect(res.status, JSON.stringify(opts)).toBe(503);
      expect(res.json.error).toMatch(/« fr(-fr)? »/);
      expect(res.json.error).toMatch(/ORVANTA_SPEECH_MODELS/);
      expect(res.json.error).toMatch(/OPENAI_API_KEY/);
    }
  });

  it("refuses bytes that are no recording, and a malformed language, with a 400", async () => {
    const cases = [
      { audio: new TextEncoder().encode("not a recording"), opts: {}, error: /Format audio/ },
      { audio: new Uint8Array([0x1a, 0x45, 0xdf, 0xa3]), opts: {}, error: /décodé/ },
      { audio: webm, opts: { language: "../fr" }, error: /langue invalide/ },
    ];
    for (const c of cases) {
      const res = await transcribe(c.audio, c.opts);
      expect(res.status, JSON.stringify(res.json)).toBe(400);
      expect(res.json.error).toMatch(c.error);
    }
  });
});

describe("a recording larger than the in-memory body budget", () => {
  const MiB = 1024 * 1024;
  let service: Service;
  beforeAll(async () => {
    service = await startService({ env: { ORVANTA_BODY_BUDGET: String(MiB) } });
  });
  afterAll(() => service?.stop());

  it("is transcribed from its file on disk, which is removed afterwards", async () => {
    const own = { ...service, user: await signedInUser("spooled", service) };
    const res = await transcribe(webm, { language: "en", padding: 3 * MiB }, own);
    expect(res.status, JSON.stringify(res.json)).toBe(200);
    const heard = new Set(res.json.text.toLowerCase().split(/\s+/));
    expect(sentenceWords.filter((w) => heard.has(w)).length, res.json.text).toBeGreaterThanOrEqual(
      4,
    );
    expect(readdirSync(join(service.dataDir, "storage", ".tmp"))).toEqual([]);
  });
});
