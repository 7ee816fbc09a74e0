// One run of the program under WebKitWebDriver, and a call through its page bridge.
import { lockIsFree, programPath, waitFor, type UserHome } from "./program";
import type { Driver, Session } from "./webdriver";

/**
 * One program run in `home`: a session on a loaded page, `body`, then the session ends and the
 * program is gone (its single-instance lock is free again).
 */
export async function withProgram(
  driver: Driver,
  home: UserHome,
  body: (s: Session) => Promise<void>,
  binary = programPath,
): Promise<void> {
  const session = await driver.newSession(binary);
  try {
    await waitFor(
      async () => (await session.execute<string>("return document.readyState")) === "complete",
    );
    await body(session);
  } finally {
    await session.close();
    await waitFor(() => lockIsFree(home));
  }
}

/** Calls a native command through the page's bridge object; refusals come back as `{ error }`. */
export const invoke = (s: Session, command: string, args: object = {}) =>
  s.executeAsync<unknown>(`return await window.__ORVANTA__.invoke(arguments[0], arguments[1]);`, [
    command,
    args,
  ]);
