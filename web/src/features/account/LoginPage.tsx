// The sign-in screen (/login): e-mail and password sign-in.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function LoginPage() {
  return <ScreenPlaceholder title="Connexion" subtitle="Accédez à votre espace de productivité" />;
}
