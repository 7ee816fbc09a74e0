// The sign-up screen (/signup): creates an account whose confirmation mail links back to
// /auth/callback, then shows the verify-email screen for the address.
import { useState, type FormEvent } from "react";
import { Link, useNavigate } from "react-router";
import { signUp } from "../../store";
import { Alert } from "../../ui/Alert";
import { Button } from "../../ui/Button";
import { AuthCard, Field, UNEXPECTED_ERROR } from "./AuthCard";
import { authCallbackUrl } from "./authLinks";

export default function SignupPage() {
  const navigate = useNavigate();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [error, setError] = useState("");
  const [working, setWorking] = useState(false);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setError("");
    setWorking(true);
    try {
      const { user, error: signUpError } = await signUp(email, password, authCallbackUrl());
      if (signUpError) setError(signUpError.message);
      else if (user) await navigate(`/verify-email?email=${encodeURIComponent(email)}`);
      else setError("Aucun utilisateur créé. Veuillez réessayer.");
    } catch {
      setError(UNEXPECTED_ERROR);
    } finally {
      setWorking(false);
    }
  }

  return (
    <AuthCard
      title="Créer un compte"
      description="Commencez à optimiser votre productivité avec Orvanta"
    >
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
          minLength={6}
          autoComplete="new-password"
          placeholder="••••••••"
          hint="Minimum 6 caractères"
          value={password}
          onChange={(event) => setPassword(event.target.value)}
          disabled={working}
        />
        <Button type="submit" className="w-full" disabled={working}>
          {working ? "Création en cours..." : "Créer un compte"}
        </Button>
        <p className="text-center text-sm text-muted-foreground">
          Déjà un compte ?{" "}
          <Link to="/login" className="text-primary underline-offset-4 hover:underline">
            Se connecter
          </Link>
        </p>
      </form>
    </AuthCard>
  );
}
