// The root frame around every page: document head per page, a progress line while the next
// screen's code loads, the page itself and the toast host.
import { Outlet, useNavigation } from "react-router";
import { Toaster } from "sonner";
import { useDocumentHead } from "./useDocumentHead";

export default function RootFrame() {
  useDocumentHead();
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
      <Toaster position="bottom-right" richColors closeButton />
    </>
  );
}
