// What the page knew when it started: the address it was opened at and the route whose
// prerendered document the server sent (the "orvanta-page" marker of the static export).
// Servers answer unknown addresses with the entry page, which must then show the landing page.

export interface BootState {
  /** Address path at start-up. */
  path: string;
  /** Route of the document that was served; "/" for the entry page (and the dev server). */
  servedPage: string;
}

export function readBootState(doc: Document = document): BootState {
  const marker = doc.querySelector<HTMLMetaElement>('meta[name="orvanta-page"]');
  return { path: doc.location?.pathname ?? "/", servedPage: marker?.content || "/" };
}

export const bootState: BootState = readBootState();

/**
 * Whether an address that matches no route shows the landing page rather than the not-found page:
 * only the address the server answered with the entry page does; in-app navigation to an unknown
 * address shows the not-found page.
 */
export function unknownPathShowsLanding(pathname: string, boot: BootState = bootState): boolean {
  return boot.servedPage === "/" && pathname === boot.path;
}
