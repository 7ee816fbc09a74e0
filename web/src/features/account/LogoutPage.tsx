// The sign-out screen (/logout): ends the session, then opens the sign-in screen (also when the
// backend could not be told).
import { useEffect } from "react";
import { useNavigate } from "react-router";
import { signOut } from "../../store";
import { Spinner } from "../../ui/PageLoading";

export default function LogoutPage() {
  const navigate = useNavigate();
  useEffect(() => {
    void (async () => {
      try {
        await signOut();
      } catch (error) {
        console.warn("[Auth] sign-out failed:", error);
      }
      await navigate("/login", { replace: true });
    })();
  }, [navigate]);

  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3">
      <Spinner className="size-8 text-primary" />
      <h1 className="text-sm text-muted-foreground">Déconnexion en cours...</h1>
    </main>
  );
}
