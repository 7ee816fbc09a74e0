// Where a sign-in may send the user afterwards: only a path inside this application. Anything that
// a browser could resolve to another site (a scheme, "//host", a backslash that browsers read as a
// slash, control characters) is refused and the dashboard is used instead.

export const DEFAULT_AFTER_SIGN_IN = "/dashboard";

/** True when `target` is a path of this application ("/tasks", "/notes?id=1"). */
export function isInAppPath(target: string | null | undefined): target is string {
  if (!target || !target.startsWith("/")) return false;
  if (target.startsWith("//")) return false;
  if (target.includes("\\")) return false;
  // Browsers drop tabs and newlines from addresses, so "/\t/evil" would become "//evil".
  // eslint-disable-next-line no-control-regex
  if (/[\u0000-\u001f\u007f]/.test(target)) return false;
  return true;
}

/** The page to open after signing in, from the `redirect` query parameter. */
export function redirectTarget(requested: string | null | undefined): string {
  return isInAppPath(requested) ? requested : DEFAULT_AFTER_SIGN_IN;
}
