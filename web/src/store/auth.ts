// The account operations the screens use: sign-in, sign-up, the confirmation mail, sign-out, the
// current session and user, auth events and the exchange of a confirmation link's PKCE code. Each
// answers with the backend's error as a value, as the backend client does; only a failed
// connection or a broken client throws.
import {
  isAuthPKCECodeVerifierMissingError,
  type AuthChangeEvent,
  type AuthError,
  type Session,
  type User,
} from "@supabase/supabase-js";
import { getSupabase } from "./supabase";

export type { AuthChangeEvent, AuthError, Session, User };

export interface UserResult {
  user: User | null;
  error: AuthError | null;
}

const auth = () => getSupabase().auth;

export async function signIn(email: string, password: string): Promise<UserResult> {
  const { data, error } = await auth().signInWithPassword({ email, password });
  return { user: data.user, error };
}

/** Creates an account whose confirmation link returns to `redirectTo`. */
export async function signUp(
  email: string,
  password: string,
  redirectTo: string,
): Promise<UserResult> {
  const { data, error } = await auth().signUp({
    email,
    password,
    options: { emailRedirectTo: redirectTo },
  });
  return { user: data.user, error };
}

export async function resendConfirmation(
  email: string,
  redirectTo: string,
): Promise<{ error: AuthError | null }> {
  const { error } = await auth().resend({
    type: "signup",
    email,
    options: { emailRedirectTo: redirectTo },
  });
  return { error };
}

export async function signOut(): Promise<{ error: AuthError | null }> {
  return auth().signOut();
}

export async function getSession(): Promise<{ session: Session | null; error: AuthError | null }> {
  const { data, error } = await auth().getSession();
  return { session: data.session, error };
}

/** The user as the backend knows it now (confirmation state included). */
export async function getUser(): Promise<UserResult> {
  const { data, error } = await auth().getUser();
  return { user: data.user, error };
}

/** Follows the client's auth events until the returned function is called. */
export function onAuthChange(
  listener: (event: AuthChangeEvent, session: Session | null) => void,
): () => void {
  const { data } = auth().onAuthStateChange(listener);
  return () => data.subscription.unsubscribe();
}

export interface CodeExchange extends UserResult {
  /**
   * The code came back to a browser that did not start the sign-up (no PKCE verifier here): the
   * address is confirmed, but only a sign-in gives this browser a session.
   */
  startedElsewhere: boolean;
}

/**
 * Exchanges a confirmation link's PKCE code for a session. The client is set to detect sessions in
 * the address, so when it starts on /auth/callback it may already have exchanged the code itself
 * (it then removes `code` from the address); a code can be used only once, so in that case the
 * session it stored is the answer, and only otherwise is the code exchanged here.
 */
export async function exchangeCode(code: string): Promise<CodeExchange> {
  const client = auth();
  await client.initialize();
  const codeStillInAddress = new URLSearchParams(window.location.search).get("code") === code;
  if (!codeStillInAddress) {
    const { data, error } = await client.getSession();
    if (data.session) return { user: data.session.user, error: null, startedElsewhere: false };
    if (error) return { user: null, error, startedElsewhere: false };
  }
  const { data, error } = await client.exchangeCodeForSession(code);
  return { user: data.user, error, startedElsewhere: isAuthPKCECodeVerifierMissingError(error) };
}
