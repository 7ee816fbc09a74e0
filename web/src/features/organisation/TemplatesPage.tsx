// The project templates screen (/templates): templates, favourites and AI drafting.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function TemplatesPage() {
  return (
    <ScreenPlaceholder
      title="Templates de Projets"
      subtitle="Accélérez vos projets avec des templates pré-configurés"
    />
  );
}
