// The scale of a board picture: twice the screen's, less where the canvas would pass its limits.
import { describe, expect, it } from "vitest";
import { pictureScale } from "./boardPicture";

describe("picture scale", () => {
  it.each([
    ["a board of a screen, plain screen", 1200, 800, 1, 2],
    ["a board of a screen, dense screen", 1200, 800, 2, 4],
    ["a tall board: its height fits 16,384 pixels", 1200, 32_768, 1, 0.5],
    ["a tall and wide board: its area fits 8,192²", 8_000, 8_000, 1, 1.024],
  ])("%s", (_, width, height, screen, scale) => {
    expect(pictureScale(width, height, screen)).toBeCloseTo(scale, 3);
  });

  it("keeps every picture within the canvas limits", () => {
    for (const [width, height] of [
      [1_400, 26_000],
      [20_000, 900],
      [9_000, 9_000],
    ]) {
      const scale = pictureScale(width, height, 2);
      expect(Math.max(width, height) * scale).toBeLessThanOrEqual(16_384);
      expect(width * scale * height * scale).toBeLessThanOrEqual(8_192 ** 2 + 1);
    }
  });
});
