// Device fields of the sign-in journal from real user-agent strings, and the fallbacks.
import { describe, expect, it } from "vitest";
import { buildLoginRecord, deviceFields } from "./loginJournal";

const IPHONE =
  "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1";
const PIXEL =
  "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile Safari/537.36";
const IPAD =
  "Mozilla/5.0 (iPad; CPU OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1";
const LINUX_CHROMIUM =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36";

describe("deviceFields", () => {
  it.each([
    [
      IPHONE,
      { device_name: "Apple iPhone", device_type: "mobile", browser: "Mobile Safari", os: "iOS" },
    ],
    [
      PIXEL,
      {
        device_name: "Google Pixel 8",
        device_type: "mobile",
        browser: "Chrome",
        os: "Android",
      },
    ],
    [
      IPAD,
      { device_name: "Apple iPad", device_type: "tablet", browser: "Mobile Safari", os: "iOS" },
    ],
    [
      LINUX_CHROMIUM,
      { device_name: "Linux", device_type: "desktop", browser: "Chrome", os: "Linux" },
    ],
    [
      "",
      {
        device_name: "Unknown Device",
        device_type: "unknown",
        browser: "Unknown Browser",
        os: "Unknown OS",
      },
    ],
    [
      "curl/8.0",
      {
        device_name: "Unknown Device",
        device_type: "desktop",
        browser: "Unknown Browser",
        os: "Unknown OS",
      },
    ],
  ])("reads %j", (userAgent, expected) => {
    expect(deviceFields(userAgent)).toEqual(expected);
  });
});

describe("buildLoginRecord", () => {
  it("fills a failed attempt without user id and with the backend's reason", () => {
    const record = buildLoginRecord({
      email: "a@b.example",
      status: "failed",
      failureReason: "Invalid login credentials",
    });
    expect(record).toMatchObject({
      email: "a@b.example",
      status: "failed",
      user_id: null,
      failure_reason: "Invalid login credentials",
      device_type: "unknown",
      is_suspicious: false,
      mfa_verified: false,
    });
    expect(record.id).toMatch(/^[0-9a-f-]{36}$/);
  });
});
