// The address a confirmation e-mail sends the user back to: the public address of the web
// deployment when the build names one (VITE_SITE_URL), else this page's own origin.

export function publicBaseUrl(): string {
  const configured = (import.meta as { env?: Record<string, string | undefined> }).env
    ?.VITE_SITE_URL;
  return (configured || window.location.origin).replace(/\/+$/, "");
}

export function authCallbackUrl(): string {
  return `${publicBaseUrl()}/auth/callback`;
}
