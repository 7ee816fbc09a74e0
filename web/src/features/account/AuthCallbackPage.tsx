// The sign-in callback (/auth/callback): exchanges the code of a confirmation link for a session.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function AuthCallbackPage() {
  return <ScreenPlaceholder title="Authentification" />;
}
