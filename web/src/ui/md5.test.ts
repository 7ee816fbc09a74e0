// MD5 against the RFC 1321 test suite and Node's own digest across block-boundary lengths and
// non-ASCII text; the Gravatar address normalises the e-mail first.
import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { gravatarUrl, md5Hex } from "./md5";

describe("md5Hex", () => {
  it.each([
    ["", "d41d8cd98f00b204e9800998ecf8427e"],
    ["a", "0cc175b9c0f1b6a831c399e269772661"],
    ["abc", "900150983cd24fb0d6963f7d28e17f72"],
    ["message digest", "f96b697d7cb7938d525a2f31aaf161d0"],
    ["abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"],
    [
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
      "57edf4a22be3c955ac49da2e2107b67a",
    ],
  ])("hashes the RFC 1321 vector %j", (input, digest) => {
    expect(md5Hex(input)).toBe(digest);
  });

  it("agrees with Node's digest at every length around the 64-byte blocks", () => {
    for (let length = 0; length <= 200; length++) {
      const text = Array.from({ length }, (_, i) => [..."aé€😀"][i % 4]).join("");
      expect(md5Hex(text), `length ${length}`).toBe(
        createHash("md5").update(text, "utf8").digest("hex"),
      );
    }
  });
});

describe("gravatarUrl", () => {
  it("hashes the trimmed, lower-cased address and asks for an identicon of the size", () => {
    expect(gravatarUrl("  MyEmailAddress@example.com ", 32)).toBe(
      "https://www.gravatar.com/avatar/0bc83cb571cd1c50ba6f3e8a78ef1346?s=32&d=identicon",
    );
  });
});
