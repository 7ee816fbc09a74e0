// Saving a note one second after its last change, one save at a time. A change that comes due
// while a save runs is saved right after it, and one still waiting when the editor closes is saved
// then, so the last keystrokes are never left unsaved.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

export const AUTOSAVE_DELAY_MS = 1000;

export interface Autosave {
  saving: boolean;
  /** (Re)starts the timer: the save runs one second after the last call. */
  changed(): void;
  /** Saves now (cancelling the timer); resolves with the save's outcome, false when skipped. */
  saveNow(): Promise<boolean>;
  /** True while a change waits for its save. */
  pending(): boolean;
}

/** `save` returns false when there was nothing to save; it may throw. */
export function useAutosave(save: (manual: boolean) => Promise<boolean>): Autosave {
  const [saving, setSaving] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const running = useRef<Promise<unknown> | null>(null);
  const dueAgain = useRef(false);
  const saveRef = useRef(save);
  useLayoutEffect(() => {
    saveRef.current = save;
  });

  const run = useCallback(async (manual: boolean): Promise<boolean> => {
    if (running.current) {
      dueAgain.current = true;
      return false;
    }
    setSaving(true);
    const attempt = saveRef.current(manual);
    running.current = attempt;
    try {
      return await attempt;
    } finally {
      while (dueAgain.current) {
        dueAgain.current = false;
        const again = saveRef.current(false).catch(() => false);
        running.current = again;
        await again;
      }
      running.current = null;
      setSaving(false);
    }
  }, []);

  const changed = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = undefined;
      void run(false).catch(() => undefined); // automatic saves fail silently
    }, AUTOSAVE_DELAY_MS);
  }, [run]);

  const saveNow = useCallback(async () => {
    if (running.current) return false;
    clearTimeout(timer.current);
    timer.current = undefined;
    return run(true);
  }, [run]);

  const pending = useCallback(
    () => timer.current !== undefined || running.current !== null || dueAgain.current,
    [],
  );

  // Leaving the editor saves what the timer was still waiting for rather than dropping it.
  useEffect(
    () => () => {
      if (timer.current === undefined) return;
      clearTimeout(timer.current);
      void saveRef.current(false).catch(() => undefined);
    },
    [],
  );
  return { saving, changed, saveNow, pending };
}
