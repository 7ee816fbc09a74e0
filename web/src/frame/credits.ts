// The AI credit count of the header: read through the store, re-read on every update the realtime
// channel "ai-credits-changes" reports, and turned into the indicator's text, colour and tooltip.
// Failures leave the last values.
import { useEffect, useState } from "react";
import { readCredits, watchCredits, type Credits } from "../store";

/** The live credit count; leaves the channel when the caller unmounts. */
export function useCredits(): Credits & { loading: boolean } {
  const [state, setState] = useState<Credits>({ loaded: false, credits: null, hasKey: false });
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    let active = true;
    let leave = () => {};
    const refresh = async () => {
      try {
        const next = await readCredits();
        if (active && next) setState(next);
        return next;
      } catch (error) {
        console.warn("[Credits] read failed:", error);
        return null;
      } finally {
        if (active) setLoading(false);
      }
    };
    void refresh().then((first) => {
      // Live updates are for a signed-in user only. They need the realtime service; when it cannot
      // be reached the client retries in the background and the indicator keeps the last value.
      if (!active || first?.credits === null) return;
      try {
        leave = watchCredits(() => void refresh());
      } catch (error) {
        console.warn("[Credits] live updates not started:", error);
      }
    });
    return () => {
      active = false;
      leave();
    };
  }, []);
  return { ...state, loading };
}

export type CreditTone = "muted" | "empty" | "low" | "fine" | "unlimited";

export interface CreditDisplay {
  text: string;
  tone: CreditTone;
  tooltip: [string, string];
}

const MANAGE = "Cliquez pour gérer vos crédits";

export function creditDisplay({ loaded, credits, hasKey }: Credits, narrow = false): CreditDisplay {
  if (hasKey) {
    return {
      text: narrow ? "∞" : "∞ IA",
      tone: "unlimited",
      tooltip: ["Clé API personnalisée active", "Crédits IA illimités avec votre clé OpenAI"],
    };
  }
  if (!loaded || credits === null) {
    return { text: "- IA", tone: "muted", tooltip: ["Chargement des crédits...", MANAGE] };
  }
  const n = credits;
  if (n === 0) {
    return {
      text: "0 IA",
      tone: "empty",
      tooltip: ["Crédits IA épuisés. Ajoutez votre clé API OpenAI pour continuer.", MANAGE],
    };
  }
  if (n <= 3) {
    return {
      text: `${n} IA`,
      tone: "low",
      tooltip: [
        `Plus que ${n} crédit${n > 1 ? "s" : ""}. Pensez à ajouter votre clé API OpenAI.`,
        MANAGE,
      ],
    };
  }
  const s = n === 1 ? "" : "s";
  return {
    text: `${n} IA`,
    tone: "fine",
    tooltip: [`${n} crédit${s} IA disponible${s}. Chaque fonction IA consomme 1 crédit.`, MANAGE],
  };
}
