// The two stored shapes of a note's block document: the wrapped form {blocks, version: 1} written
// by local writes, and the bare list kept after a pull. Every reader accepts both.
import type { WrappedBlocks } from "./records";

export function serializeBlocks(blocks: unknown[]): WrappedBlocks {
  try {
    return { blocks: JSON.parse(JSON.stringify(blocks)) as unknown[], version: 1 };
  } catch {
    return { blocks: [], version: 1 };
  }
}

export function deserializeBlocks(stored: unknown): unknown[] | undefined {
  if (Array.isArray(stored)) return stored;
  const blocks = (stored as { blocks?: unknown } | null | undefined)?.blocks;
  return Array.isArray(blocks) ? blocks : undefined;
}

export function isWrappedBlocks(value: unknown): value is WrappedBlocks {
  return typeof value === "object" && value !== null && "blocks" in value && "version" in value;
}

/** A value for `content_blocks` in the wrapped form (absent stays absent). */
export function wrapBlocks(value: unknown): WrappedBlocks | undefined {
  if (value === undefined || value === null) return undefined;
  if (isWrappedBlocks(value)) return value;
  return serializeBlocks(Array.isArray(value) ? value : []);
}
