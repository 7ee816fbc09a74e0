// Keeps the document's title and description in step with the current page (the prerendered
// documents start with the right ones; in-app navigation changes them here).
import { useLayoutEffect } from "react";
import { useLocation } from "react-router";
import { unknownPathShowsLanding } from "../app/boot";
import {
  DEFAULT_DESCRIPTION,
  DEFAULT_TITLE,
  findPage,
  notFoundPage,
  type PageEntry,
} from "../app/pages";

export function pageForPath(pathname: string): PageEntry | undefined {
  return findPage(pathname) ?? (unknownPathShowsLanding(pathname) ? undefined : notFoundPage);
}

export function useDocumentHead(): void {
  const { pathname } = useLocation();
  // A layout effect, so the title changes in the same commit as the page it names.
  useLayoutEffect(() => {
    const page = pageForPath(pathname);
    document.title = page?.title ?? DEFAULT_TITLE;
    document
      .querySelector('meta[name="description"]')
      ?.setAttribute("content", page?.description ?? DEFAULT_DESCRIPTION);
  }, [pathname]);
}
