// Draws the application icon (the same shapes as public/icon.svg) into the PNG and ICO files of
// public/: the installable-app icons, the touch icon and the favicon. Run by hand when the icon
// changes (`node scripts/make-icons.mjs`); the outputs are committed, so the build needs no image tool.
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const publicDir = new URL("../public/", import.meta.url);

// Shapes in a 512-unit square, painted in order.
const BACKGROUND = [79, 70, 229]; // #4f46e5
const RING = [255, 255, 255];
const DOT = [165, 180, 252]; // #a5b4fc
const CORNER_RADIUS = 112;
const RING_RADIUS = 136;
const RING_HALF_WIDTH = 28;
const DOT_CENTRE = [352, 160];
const DOT_RADIUS = 36;

function insideRoundedSquare(x, y) {
  const cx = Math.min(Math.max(x, CORNER_RADIUS), 512 - CORNER_RADIUS);
  const cy = Math.min(Math.max(y, CORNER_RADIUS), 512 - CORNER_RADIUS);
  return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER_RADIUS ** 2;
}

function colourAt(x, y, fullBleed) {
  if (!fullBleed && !insideRoundedSquare(x, y)) return null;
  if ((x - DOT_CENTRE[0]) ** 2 + (y - DOT_CENTRE[1]) ** 2 <= DOT_RADIUS ** 2) return DOT;
  const distance = Math.hypot(x - 256, y - 256);
  if (Math.abs(distance - RING_RADIUS) <= RING_HALF_WIDTH) return RING;
  return BACKGROUND;
}

/** RGBA pixels of a size × size icon, 4 × 4 samples per pixel for smooth edges. */
function render(size, fullBleed) {
  const pixels = Buffer.alloc(size * size * 4);
  const samples = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0,
        g = 0,
        b = 0,
        covered = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = ((px + (sx + 0.5) / samples) * 512) / size;
          const y = ((py + (sy + 0.5) / samples) * 512) / size;
          const c = colourAt(x, y, fullBleed);
          if (!c) continue;
          r += c[0];
          g += c[1];
          b += c[2];
          covered++;
        }
      }
      const o = (py * size + px) * 4;
      if (covered) {
        pixels[o] = Math.round(r / covered);
        pixels[o + 1] = Math.round(g / covered);
        pixels[o + 2] = Math.round(b / covered);
      }
      pixels[o + 3] = Math.round((covered / samples ** 2) * 255);
    }
  }
  return pixels;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, fullBleed = false) {
  const pixels = render(size, fullBleed);
  const rows = Buffer.alloc(size * (size * 4 + 1)); // each row: filter byte 0, then RGBA
  for (let y = 0; y < size; y++)
    pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8-bit RGBA, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** An ICO holding PNG images (accepted by every current browser). */
function ico(sizes) {
  const images = sizes.map((size) => png(size));
  const header = Buffer.alloc(6 + 16 * sizes.length);
  header.writeUInt16LE(1, 2); // type: icon
  header.writeUInt16LE(sizes.length, 4);
  let offset = header.length;
  sizes.forEach((size, i) => {
    const entry = 6 + 16 * i;
    header[entry] = size % 256;
    header[entry + 1] = size % 256;
    header.writeUInt16LE(1, entry + 4); // colour planes
    header.writeUInt16LE(32, entry + 6); // bits per pixel
    header.writeUInt32LE(images[i].length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += images[i].length;
  });
  return Buffer.concat([header, ...images]);
}

writeFileSync(new URL("icon-192x192.png", publicDir), png(192));
writeFileSync(new URL("icon-512x512.png", publicDir), png(512));
// Touch icons are masked by the system, so this one fills its whole square.
writeFileSync(new URL("apple-touch-icon.png", publicDir), png(180, true));
writeFileSync(new URL("favicon.ico", publicDir), ico([16, 32, 48]));
