// An address with no page: the landing page when the server answered it with the entry page (its
// fallback for unknown addresses), otherwise the not-found page.
import { lazy, Suspense } from "react";
import { useLocation } from "react-router";
import { unknownPathShowsLanding } from "../app/boot";
import { screenLoaders } from "../app/screens";
import { PageLoading } from "../ui/PageLoading";

const LandingPage = lazy(screenLoaders["frame/public/LandingPage"]);
const NotFoundPage = lazy(screenLoaders["frame/NotFoundPage"]);

export default function UnknownPath() {
  const { pathname } = useLocation();
  return (
    <Suspense fallback={<PageLoading />}>
      {unknownPathShowsLanding(pathname) ? <LandingPage /> : <NotFoundPage />}
    </Suspense>
  );
}
