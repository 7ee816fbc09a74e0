// The end of a pomodoro phase in the real desktop window under Xvfb: the page's notification goes
// through WebKit to the desktop notification service (a stand-in on a private session bus).
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeUserHome, programPath, waitFor, type UserHome } from "./support/program";
import { withProgram } from "./support/session";
import { startNotificationBus, type NotificationBus } from "./support/notifications";
import { Driver, type Session } from "./support/webdriver";

let home: UserHome;
let bus: NotificationBus;
let driver: Driver;

beforeAll(async () => {
  home = makeUserHome();
  bus = await startNotificationBus(home.home);
  // No accessibility bridge: it would start its own services on the private bus.
  driver = await Driver.start({
    ...home.env,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    NO_AT_BRIDGE: "1",
  });
});

afterAll(async () => {
  driver?.stop();
  await bus?.stop();
  home?.remove();
});

/** Clicks the visible button named `name` (the header has a wide and a narrow layout). */
const clickButton = (s: Session, name: string) =>
  s.execute<boolean>(
    `const button = [...document.querySelectorAll("button")].find(
       (b) => b.offsetParent !== null &&
         (b.getAttribute("aria-label") === arguments[0] || b.textContent.trim() === arguments[0]));
     button?.click();
     return !!button;`,
    [name],
  );

describe("pomodoro phase end on the desktop", () => {
  it("reaches the desktop notification service", { timeout: 150_000 }, async () => {
    await withProgram(
      driver,
      home,
      async (s) => {
        // A one-minute work phase, as the widget's settings panel saves it, read when the
        // timer starts up on the next page load.
        await s.execute(
          `localStorage.setItem("pomodoro_settings", JSON.stringify({ workDuration: 1 }))`,
        );
        await s.navigate("orvanta://localhost/pomodoro");
        await waitFor(() => clickButton(s, "Pomodoro Timer"), 30_000);
        await waitFor(() => clickButton(s, "Démarrer"), 10_000);
        const permission = await s.execute<string>("return Notification.permission");
        expect(permission).toBe("granted");
        await waitFor(() => bus.received().length > 0, 100_000);
        expect(bus.received()).toEqual([
          expect.objectContaining({
            summary: "✅ Session de travail terminée !",
            body: "Temps de prendre une pause.",
          }),
        ]);
      },
      programPath,
    );
  });
});
