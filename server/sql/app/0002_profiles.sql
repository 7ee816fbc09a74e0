-- Profiles: one row per account (display fields, AI credits and model choice, preferences,
-- login-failure counter), created with the account. Provider API keys are sealed into
-- private.provider_keys by a trigger; the profile columns only say whether a key is set.
-- Other users see id, email, full_name and avatar_url through the view public_profiles.

CREATE TABLE public.profiles (
  id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  -- Some callers filter by user_id; it is always the id.
  user_id uuid GENERATED ALWAYS AS (id) STORED,
  email text,
  full_name text,
  avatar_url text,
  ai_credits integer NOT NULL DEFAULT 10 CHECK (ai_credits >= 0),
  -- '********' when a key is stored, null otherwise; the key itself never comes back.
  custom_api_key text,
  google_api_key text,
  anthropic_api_key text,
  api_key_updated_at timestamptz,
  ai_model_preference text DEFAULT 'gpt-4-turbo',
  ai_fallback_enabled boolean DEFAULT true,
  preferences jsonb NOT NULL DEFAULT '{}'::jsonb,
  failed_login_count integer NOT NULL DEFAULT 0,
  last_failed_login_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX profiles_email_idx ON public.profiles (lower(email));

CREATE TABLE private.provider_keys (
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  provider text NOT NULL CHECK (provider IN ('openai', 'google', 'anthropic')),
  sealed_key text NOT NULL,
  updated_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (user_id, provider)
);
REVOKE ALL ON private.provider_keys FROM PUBLIC;

-- Client inserts get the starting credits whatever they send, and the e-mail of their token.
CREATE FUNCTION private.profiles_client_insert() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF private.is_client_role() THEN
    NEW.ai_credits := 10;
    NEW.email := coalesce(auth.jwt() ->> 'email', NEW.email);
    NEW.failed_login_count := 0;
  END IF;
  RETURN NEW;
END
$$;

CREATE FUNCTION private.store_provider_key(p_user uuid, p_provider text, incoming text, stored text)
RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
  IF incoming IS NOT DISTINCT FROM stored OR incoming = '********' THEN
    RETURN stored;
  END IF;
  IF incoming IS NULL OR btrim(incoming) = '' THEN
    DELETE FROM private.provider_keys WHERE user_id = p_user AND provider = p_provider;
    RETURN NULL;
  END IF;
  INSERT INTO private.provider_keys AS k (user_id, provider, sealed_key)
  VALUES (p_user, p_provider, private.seal_text(btrim(incoming)))
  ON CONFLICT (user_id, provider)
    DO UPDATE SET sealed_key = EXCLUDED.sealed_key, updated_at = now();
  RETURN '********';
END
$$;

CREATE FUNCTION private.profiles_seal_keys() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  old_row public.profiles;
BEGIN
  IF TG_OP = 'UPDATE' THEN
    old_row := OLD;
  END IF;
  NEW.custom_api_key := private.store_provider_key(NEW.id, 'openai', NEW.custom_api_key, old_row.custom_api_key);
  NEW.google_api_key := private.store_provider_key(NEW.id, 'google', NEW.google_api_key, old_row.google_api_key);
  NEW.anthropic_api_key := private.store_provider_key(NEW.id, 'anthropic', NEW.anthropic_api_key, old_row.anthropic_api_key);
  RETURN NEW;
END
$$;

CREATE TRIGGER profiles_client_insert BEFORE INSERT ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION private.profiles_client_insert();
CREATE TRIGGER profiles_seal_keys BEFORE INSERT OR UPDATE ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION private.profiles_seal_keys();
CREATE TRIGGER profiles_updated_at BEFORE UPDATE ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

-- A new account gets its profile at once, so screens that update it never miss the row.
CREATE FUNCTION private.create_profile_for_user() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  INSERT INTO public.profiles (id, email) VALUES (NEW.id, NEW.email)
  ON CONFLICT (id) DO NOTHING;
  RETURN NEW;
END
$$;

CREATE FUNCTION private.sync_profile_email() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  UPDATE public.profiles SET email = NEW.email WHERE id = NEW.id;
  RETURN NEW;
END
$$;

CREATE TRIGGER orvanta_create_profile AFTER INSERT ON auth.users
  FOR EACH ROW EXECUTE FUNCTION private.create_profile_for_user();
CREATE TRIGGER orvanta_sync_profile_email AFTER UPDATE OF email ON auth.users
  FOR EACH ROW WHEN (OLD.email IS DISTINCT FROM NEW.email)
  EXECUTE FUNCTION private.sync_profile_email();

-- Keys for the service's /api/ endpoints, and the credit counter they spend.
CREATE FUNCTION private.provider_key(p_user_id uuid, p_provider text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT private.unseal_text(sealed_key) FROM private.provider_keys
   WHERE user_id = p_user_id AND provider = p_provider
$$;

-- Spends credits atomically; null when the balance is too low (nothing spent).
CREATE FUNCTION private.spend_ai_credits(p_user_id uuid, p_amount integer DEFAULT 1) RETURNS integer
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
  UPDATE public.profiles SET ai_credits = ai_credits - p_amount
   WHERE id = p_user_id AND ai_credits >= p_amount
  RETURNING ai_credits
$$;

REVOKE ALL ON FUNCTION private.provider_key(uuid, text), private.spend_ai_credits(uuid, integer),
  private.store_provider_key(uuid, text, text, text), private.profiles_seal_keys(),
  private.profiles_client_insert(), private.create_profile_for_user(), private.sync_profile_email()
  FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.provider_key(uuid, text), private.spend_ai_credits(uuid, integer)
  TO service_role;
GRANT EXECUTE ON FUNCTION private.profiles_client_insert() TO authenticated, service_role;

ALTER TABLE public.profiles ENABLE ROW LEVEL SECURITY;
CREATE POLICY profiles_select_own ON public.profiles FOR SELECT TO authenticated
  USING (id = (SELECT auth.uid()));
CREATE POLICY profiles_insert_own ON public.profiles FOR INSERT TO authenticated
  WITH CHECK (id = (SELECT auth.uid()));
CREATE POLICY profiles_update_own ON public.profiles FOR UPDATE TO authenticated
  USING (id = (SELECT auth.uid())) WITH CHECK (id = (SELECT auth.uid()));

REVOKE ALL ON public.profiles FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT ON public.profiles TO authenticated;
-- Credits, e-mail and id are the service's to change.
GRANT UPDATE (full_name, avatar_url, custom_api_key, google_api_key, anthropic_api_key,
  api_key_updated_at, ai_model_preference, ai_fallback_enabled, preferences,
  failed_login_count, last_failed_login_at, updated_at)
  ON public.profiles TO authenticated;
GRANT ALL ON public.profiles TO service_role;

-- What any signed-in user may learn about another: enough to find them for sharing and to
-- show who wrote a comment. Runs as its owner to see past the own-row policy.
CREATE VIEW public.public_profiles WITH (security_barrier = true) AS
  SELECT id, email, full_name, avatar_url
    FROM public.profiles
   WHERE (SELECT auth.uid()) IS NOT NULL;
REVOKE ALL ON public.public_profiles FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.public_profiles TO authenticated, service_role;
