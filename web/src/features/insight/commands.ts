// The insight features' commands: the semantic search (not built yet, so listed disabled).
import type { Command } from "../../frame/commands";

export const insightCommands: readonly Command[] = [
  {
    name: "action-semantic-search",
    label: "Recherche sémantique IA",
    keywords: ["search", "semantic", "recherche", "ia", "ai"],
    palette: "Actions",
    unavailable: "La recherche sémantique arrive bientôt",
  },
];
