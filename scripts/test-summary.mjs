// Totals the JUnit reports of every suite and prints "N passed, N failed" as the last line,
// after the names of the failed tests and the first lines of why (so the tail of a CI log says
// which ones failed and how).
// Exits 1 when a test failed or a report is missing or unreadable.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
const entities = { lt: "<", gt: ">", quot: '"', apos: "'", amp: "&" };
const unescape = (text) => text.replace(/&(lt|gt|quot|apos|amp);/g, (_, name) => entities[name]);
let passed = 0;
let failed = 0;
let skipped = 0;
const failures = [];
const REASON_LINES = 8;

/** The first lines of a failure: its body (the assertion and stack), else its message. */
function reason(inner) {
  const [, attrs = "", body = ""] =
    inner.match(/<(?:failure|error)\b([^>]*?)(?:\/>|>([\s\S]*?)<\/(?:failure|error)>)/) ?? [];
  const message = unescape(attrs.match(/\bmessage="([^"]*)"/)?.[1] ?? "");
  const text = unescape(body.replace(/^<!\[CDATA\[|\]\]>$/g, ""));
  const lines = (text.trim() ? text : message).split("\n").filter((l) => l.trim());
  return lines.slice(0, REASON_LINES).map((l) => `    ${l.trimEnd()}`);
}
for (const file of readdirSync(dir).filter((f) => f.endsWith(".xml"))) {
  const xml = readFileSync(join(dir, file), "utf8");
  for (const [, attrs, body] of xml.matchAll(
    /<testcase\b([^>]*?)(?:\/>|>([\s\S]*?)<\/testcase>)/g,
  )) {
    const inner = body ?? "";
    if (/<(failure|error)\b/.test(inner)) {
      failed++;
      const attr = (name) => unescape(attrs.match(new RegExp(`\\b${name}="([^"]*)"`))?.[1] ?? "");
      failures.push([`${file}: ${attr("classname")} › ${attr("name")}`, ...reason(inner)]);
    } else if (/<skipped\b/.test(inner) || /status="(notrun|disabled)"/.test(attrs)) skipped++;
    else passed++;
  }
}
const expected = ["ctest.xml", "vitest.xml", "desktop.xml", "format.xml", "lint.xml"];
const missing = expected.filter((f) => !readdirSync(dir).includes(f));
for (const f of missing) {
  console.log(`missing report: ${f} (its suite did not finish)`);
  failed++;
}
for (const [name, ...why] of failures) console.log([`failed: ${name}`, ...why].join("\n"));
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ""));
process.exit(failed ? 1 : 0);
