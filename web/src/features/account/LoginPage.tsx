// The sign-in screen (/login): e-mail and password, the journal of each attempt, then the page
// asked for in `redirect` when it belongs to this application, else the dashboard.
import { useState, type FormEvent } from "react";
import { Link, useNavigate, useRevalidator, useSearchParams } from "react-router";
import { logLoginAttempt, signIn } from "../../store";
import { Alert } from "../../ui/Alert";
import { Button } from "../../ui/Button";
import { AuthCard, Field, UNEXPECTED_ERROR } from "./AuthCard";
import { redirectTarget } from "./redirect";

// Lets the client finish storing the new session before the next screen asks for it.
const SETTLE_MS = 300;

export default function LoginPage() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const revalidator = useRevalidator();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [working, setWorking] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setError("");
    setWorking(true);
    try {
      const { user, error: signInError } = await signIn(email, password);
      if (signInError) {
        await logLoginAttempt({ email, status: "failed", failureReason: signInError.message });
        setError(signInError.message);
        return;
      }
      if (!user) {
        setError("Échec de la connexion. Veuillez réessayer.");
        return;
      }
      await logLoginAttempt({
        email: user.email ?? email,
        status: "success",
        userId: user.id,
      });
      await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
      await navigate(redirectTarget(params.get("redirect")));
      void revalidator.revalidate();
    } catch {
      setError(UNEXPECTED_ERROR);
    } finally {
      setWorking(false);
    }
  }

  return (
    <AuthCard title="Connexion" description="Accédez à votre espace de productivité">
      <form onSubmit={submit} className="space-y-4">
        {error && <Alert>{error}</Alert>}
        <Field
          id="email"
          label="Email"
          type="email"
          required
          autoComplete="email"
          placeholder="vous@exemple.fr"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          disabled={working}
        />
        <Field
          id="password"
          label="Mot de passe"
          type="password"
          required
          autoComplete="current-password"
          placeholder="••••••••"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          disabled={working}
        />
        <Button type="submit" className="w-full" disabled={working}>
          {working ? "Connexion en cours..." : "Se connecter"}
        </Button>
        <p className="text-center text-sm text-muted-foreground">
          Pas encore de compte ?{" "}
          <Link to="/signup" className="text-primary underline-offset-4 hover:underline">
            S'inscrire
          </Link>
        </p>
      </form>
    </AuthCard>
  );
}
