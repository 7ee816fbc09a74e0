// The AI credit count of the header: read from the user's `profiles` row (created with 10 credits
// when the account has none yet), re-read on every update the realtime channel "ai-credits-changes"
// reports, and turned into the indicator's text, colour and tooltip. Failures leave the last values.
import { useEffect, useState } from "react";
import { getSupabase } from "../store";

export interface Credits {
  loaded: boolean;
  credits: number | null;
  hasKey: boolean;
}

export const INITIAL_CREDITS = 10;
const NO_ROW = "PGRST116";

/** Reads (or creates) the profile's credits; null when there is nothing new to show. */
export async function readCredits(): Promise<Credits | null> {
  const supabase = getSupabase();
  const { data: auth } = await supabase.auth.getUser();
  const user = auth.user;
  if (!user) return { loaded: true, credits: null, hasKey: false };
  const read = () =>
    supabase.from("profiles").select("ai_credits, custom_api_key").eq("id", user.id).single();
  let { data, error } = await read();
  if (error?.code === NO_ROW) {
    const { error: insertError } = await supabase.from("profiles").insert({
      id: user.id,
      email: user.email,
      ai_credits: INITIAL_CREDITS,
      preferences: {},
    });
    if (insertError) return { loaded: true, credits: 0, hasKey: false };
    ({ data, error } = await read());
  }
  if (error || !data) return null;
  return { loaded: true, credits: data.ai_credits ?? 0, hasKey: !!data.custom_api_key };
}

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
        const supabase = getSupabase();
        const channel = supabase
          .channel("ai-credits-changes")
          .on("postgres_changes", { event: "UPDATE", schema: "public", table: "profiles" }, () => {
            void refresh();
          })
          .subscribe();
        leave = () => void supabase.removeChannel(channel).catch(() => undefined);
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
