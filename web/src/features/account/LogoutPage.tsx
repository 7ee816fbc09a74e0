// The sign-out screen (/logout): ends the session, then opens the sign-in screen.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function LogoutPage() {
  return <ScreenPlaceholder title="Déconnexion" />;
}
