// The embeddings screen (/embeddings): the embedding queue and its statistics.
// Shows its heading only until the screen itself is built.
import { ScreenPlaceholder } from "../../ui/ScreenPlaceholder";

export default function EmbeddingsPage() {
  return (
    <ScreenPlaceholder
      title="Gestion des Embeddings"
      subtitle="Gérez les embeddings vectoriels pour la recherche sémantique IA"
    />
  );
}
