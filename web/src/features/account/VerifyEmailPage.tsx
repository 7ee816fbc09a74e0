// The verify-email screen (/verify-email?email=): waits for the address to be confirmed (checked at
// once and every 5 s), offers to send the confirmation mail again, and opens the dashboard once the
// account is confirmed.
import { useEffect, useState } from "react";
import { Link, useNavigate, useSearchParams } from "react-router";
import { getUser, resendConfirmation } from "../../store";
import { Alert } from "../../ui/Alert";
import { Button } from "../../ui/Button";
import { AuthCard } from "./AuthCard";
import { authCallbackUrl } from "./authLinks";

const CHECK_INTERVAL_MS = 5_000;
const RESENT_NOTICE_MS = 5_000;

function BackToLogin() {
  return (
    <Button asChild variant="outline" className="w-full">
      <Link to="/login">Retour à la connexion</Link>
    </Button>
  );
}

export default function VerifyEmailPage() {
  const email = useSearchParams()[0].get("email");
  if (!email) {
    return (
      <AuthCard
        title="Email manquant"
        description="Aucune adresse email n'a été fournie pour la vérification."
      >
        <BackToLogin />
      </AuthCard>
    );
  }
  return <AwaitConfirmation email={email} />;
}

function AwaitConfirmation({ email }: { email: string }) {
  const navigate = useNavigate();
  const [checking, setChecking] = useState(false);
  const [sending, setSending] = useState(false);
  const [notice, setNotice] = useState("");
  const [error, setError] = useState("");

  useEffect(() => {
    let closed = false;
    const check = async () => {
      setChecking(true);
      try {
        const { user } = await getUser();
        if (!closed && user?.email_confirmed_at) void navigate("/dashboard");
      } catch (failure) {
        console.warn("[Auth] confirmation check failed:", failure);
      } finally {
        if (!closed) setChecking(false);
      }
    };
    void check();
    const timer = setInterval(check, CHECK_INTERVAL_MS);
    return () => {
      closed = true;
      clearInterval(timer);
    };
  }, [navigate]);

  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => setNotice(""), RESENT_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  async function resend() {
    setSending(true);
    setError("");
    try {
      const { error: resendError } = await resendConfirmation(email, authCallbackUrl());
      if (resendError) setError(resendError.message);
      else setNotice("Email de vérification renvoyé avec succès");
    } catch {
      setError("Une erreur inattendue s'est produite");
    } finally {
      setSending(false);
    }
  }

  return (
    <AuthCard
      title="Vérifiez votre email"
      description={
        <>
          Nous avons envoyé un lien de vérification à{" "}
          <strong className="text-foreground">{email}</strong>
        </>
      }
    >
      <p className="text-sm">
        Cliquez sur le lien dans l'email pour vérifier votre compte.
        {checking && <span className="ml-1 text-muted-foreground">Vérification en cours...</span>}
      </p>
      <Alert tone="warning">
        Pensez à vérifier votre dossier "Spams" ou "Indésirables" si vous ne trouvez pas l'email.
      </Alert>
      {notice && <Alert tone="success">{notice}</Alert>}
      {error && <Alert>{error}</Alert>}
      <div className="space-y-2">
        <Button className="w-full" onClick={resend} disabled={sending}>
          {sending ? "Envoi en cours..." : "Renvoyer l'email de vérification"}
        </Button>
        <BackToLogin />
      </div>
      <div className="border-t pt-4 text-center text-xs text-muted-foreground">
        <p>Vous n'avez pas reçu l'email ?</p>
        <p>Vérifiez votre dossier spam ou cliquez sur "Renvoyer".</p>
      </div>
    </AuthCard>
  );
}
