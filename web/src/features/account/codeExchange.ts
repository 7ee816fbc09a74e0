// Exchanging the PKCE code of a confirmation link for a session. The shared client is set to detect
// sessions in the address, so when it starts on /auth/callback it may already have exchanged the code
// itself (it then removes `code` from the address); a code can be used only once, so in that case the
// session it stored is the answer, and only otherwise is the code exchanged here.
import type { User } from "@supabase/supabase-js";
import { getSupabase } from "../../store";

export interface ExchangeResult {
  user: User | null;
  error: Error | null;
}

export async function exchangeCode(code: string): Promise<ExchangeResult> {
  const auth = getSupabase().auth;
  await auth.initialize();
  const codeStillInAddress = new URLSearchParams(window.location.search).get("code") === code;
  if (!codeStillInAddress) {
    const { data, error } = await auth.getSession();
    if (data.session) return { user: data.session.user, error: null };
    if (error) return { user: null, error };
  }
  const { data, error } = await auth.exchangeCodeForSession(code);
  return { user: data.user, error };
}
