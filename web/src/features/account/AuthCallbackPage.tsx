// The sign-in callback (/auth/callback): the confirmation link returns here with a PKCE `code` (or
// an `error`); the code is exchanged for a session, the sign-in journalled, and the dashboard opened.
// A link opened in another browser than the one that signed up (the desktop program's mails open in
// the user's browser) confirms the address but cannot give that browser a session: it is told the
// address is confirmed and offered the sign-in.
import { useEffect, useRef, useState } from "react";
import { Link, useNavigate, useSearchParams } from "react-router";
import { toast } from "sonner";
import { exchangeCode, getSession, logLoginAttempt } from "../../store";
import { Button } from "../../ui/Button";
import { Spinner } from "../../ui/PageLoading";
import { AuthCard } from "./AuthCard";

export default function AuthCallbackPage() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const [confirmedElsewhere, setConfirmedElsewhere] = useState(false);
  // A code can be exchanged once; React's development double effects must not try twice.
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const code = params.get("code");
    const error = params.get("error");
    const description = params.get("error_description");
    void (async () => {
      try {
        if (error) {
          const reason = description || error;
          toast.error("Authentication Error", { description: reason });
          await navigate(`/login?error=${encodeURIComponent(reason)}`, { replace: true });
          return;
        }
        if (code) {
          const { user, error: exchangeError, startedElsewhere } = await exchangeCode(code);
          if (startedElsewhere) {
            setConfirmedElsewhere(true);
            return;
          }
          if (exchangeError) {
            console.error("Exchange error:", exchangeError);
            toast.error("Authentication Failed", {
              description: "Failed to exchange authentication code.",
            });
            await navigate("/login?error=auth_code_exchange_failed", { replace: true });
            return;
          }
          if (!user) {
            await navigate("/login", { replace: true });
            return;
          }
          try {
            await logLoginAttempt({
              email: user.email ?? "",
              status: "success",
              userId: user.id,
              userAgent: navigator.userAgent,
            });
          } catch (journalError) {
            console.error("Failed to log login attempt:", journalError);
          }
          await navigate("/dashboard", { replace: true });
          return;
        }
        const { session } = await getSession();
        await navigate(session ? "/dashboard" : "/login", { replace: true });
      } catch (failure) {
        console.error("Callback error:", failure);
        await navigate("/login?error=unexpected_error", { replace: true });
      }
    })();
  }, [params, navigate]);

  if (confirmedElsewhere) {
    return (
      <AuthCard
        title="Adresse email confirmée"
        description="Votre adresse email est confirmée. Connectez-vous pour accéder à votre espace."
      >
        <Button asChild className="w-full">
          <Link to="/login">Se connecter</Link>
        </Button>
      </AuthCard>
    );
  }
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-3">
      <Spinner className="size-8 text-primary" />
      <h1 className="text-sm text-muted-foreground">Authenticating...</h1>
    </main>
  );
}
