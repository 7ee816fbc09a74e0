// The sign-up screen (/signup): account creation with e-mail confirmation.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function SignupPage() {
  return (
    <ScreenPlaceholder
      title="Créer un compte"
      subtitle="Commencez à optimiser votre productivité avec Orvanta"
    />
  );
}
