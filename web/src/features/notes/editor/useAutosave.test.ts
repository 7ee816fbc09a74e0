// Automatic saving: one save one second after the last change, and a change made while a save
// runs is saved after it rather than dropped; a change still waiting is saved when the editor goes.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTOSAVE_DELAY_MS, useAutosave } from "./useAutosave";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup() {
  const finish: (() => void)[] = [];
  const save = vi.fn(
    () =>
      new Promise<boolean>((resolve) => {
        finish.push(() => resolve(true));
      }),
  );
  const hook = renderHook(() => useAutosave(save));
  return { save, finish, hook };
}

describe("useAutosave", () => {
  it("saves once, one second after the last of several quick changes", async () => {
    const { save, finish, hook } = setup();
    for (let i = 0; i < 5; i++) {
      act(() => hook.result.current.changed());
      await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS - 100));
    }
    expect(save).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(save).toHaveBeenCalledTimes(1);
    expect(hook.result.current.saving).toBe(true);
    await act(async () => finish[0]());
    expect(hook.result.current.saving).toBe(false);
  });

  it("a change that comes due during a save is saved right after it", async () => {
    const { save, finish, hook } = setup();
    act(() => hook.result.current.changed());
    await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
    act(() => hook.result.current.changed());
    await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
    expect(save).toHaveBeenCalledTimes(1);
    await act(async () => finish[0]());
    expect(save).toHaveBeenCalledTimes(2);
    await act(async () => finish[1]());
    expect(hook.result.current.pending()).toBe(false);
  });

  it("saves a waiting change when the editor closes", () => {
    const { save, hook } = setup();
    act(() => hook.result.current.changed());
    hook.unmount();
    expect(save).toHaveBeenCalledTimes(1);
  });
});
