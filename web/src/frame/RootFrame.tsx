// The root frame around every page: document head per page, the colour theme, the session watcher,
// a progress line while the next screen's code loads, the page itself and the toast host. The
// installation prompt and the consent banner join it with the installable-app support.
import { useEffect } from "react";
import { Outlet, useNavigation } from "react-router";
import { Toaster } from "sonner";
import { useSessionWatcher } from "./sessionWatcher";
import { startTheme, resolvedTheme, useTheme } from "./theme";
import { useDocumentHead } from "./useDocumentHead";

export default function RootFrame() {
  useDocumentHead();
  useEffect(startTheme, []);
  useSessionWatcher();
  const theme = useTheme((state) => state.theme);
  const navigation = useNavigation();
  return (
    <>
      {navigation.state === "loading" && (
        <div
          role="progressbar"
          aria-label="Chargement de la page"
          className="fixed inset-x-0 top-0 z-50 h-0.5 animate-pulse bg-primary"
        />
      )}
      <Outlet />
      <Toaster position="bottom-right" richColors closeButton theme={resolvedTheme(theme)} />
    </>
  );
}
