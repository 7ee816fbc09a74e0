// The e-mail confirmation screen (/verify-email?email=...): tells the new user to open the link
// sent to their address. Shows its heading only until the screen itself is built.
import { useSearchParams } from "react-router";
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function VerifyEmailPage() {
  const [params] = useSearchParams();
  return params.get("email") ? (
    <ScreenPlaceholder title="Vérifiez votre email" />
  ) : (
    <ScreenPlaceholder
      title="Email manquant"
      subtitle="Aucune adresse email n'a été fournie pour la vérification."
    />
  );
}
