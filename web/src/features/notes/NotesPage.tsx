// The notes screen (/notes): the note list, the note editor and the note templates.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function NotesPage() {
  return (
    <ScreenPlaceholder title="Mes Notes" subtitle="Capturez vos idées et organisez votre pensée" />
  );
}
