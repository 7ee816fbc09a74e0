-- Account and security records: custom colour themes, the activity journal, the login
-- history, security events, the audit log of task and note changes, and the session, MFA and
-- trusted-device tables the journal's optional checks use. Journals are append-only for
-- clients: they insert their own rows and read them back, nothing more.

CREATE TABLE public.user_themes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  name text NOT NULL,
  theme_config jsonb NOT NULL DEFAULT '{}'::jsonb,
  is_active boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  -- A duplicate name answers 23505, which the theme editor reports.
  UNIQUE (user_id, name)
);

CREATE TABLE public.user_activities (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  activity_type text NOT NULL,
  description text,
  ip_address text,
  user_agent text,
  is_suspicious boolean NOT NULL DEFAULT false,
  metadata jsonb NOT NULL DEFAULT '{}'::jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX user_activities_user_idx ON public.user_activities (user_id, created_at DESC);
CREATE INDEX user_activities_type_idx ON public.user_activities (user_id, activity_type, created_at DESC);

CREATE TABLE public.login_history (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  -- Empty for failed attempts: the login screen does not know whose account it was.
  user_id uuid REFERENCES auth.users (id) ON DELETE CASCADE,
  email text,
  status text NOT NULL CHECK (status IN ('success', 'failed')),
  failure_reason text,
  ip_address text,
  country text,
  city text,
  device_name text,
  device_type text,
  browser text,
  os text,
  is_suspicious boolean NOT NULL DEFAULT false,
  suspicious_flags text[],
  mfa_verified boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX login_history_user_idx ON public.login_history (user_id, created_at DESC);
CREATE INDEX login_history_email_idx ON public.login_history (lower(email), created_at DESC);

CREATE TABLE public.security_events (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  event_type text NOT NULL,
  severity text NOT NULL DEFAULT 'info' CHECK (severity IN ('info', 'warning', 'critical')),
  description text,
  metadata jsonb NOT NULL DEFAULT '{}'::jsonb,
  ip_address text,
  user_agent text,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX security_events_user_idx ON public.security_events (user_id, created_at DESC);

CREATE TABLE public.audit_logs (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid REFERENCES auth.users (id) ON DELETE CASCADE,
  action text NOT NULL CHECK (action IN ('create', 'update', 'delete', 'restore', 'export', 'share')),
  entity_type text NOT NULL,
  entity_id text NOT NULL,
  old_values jsonb,
  new_values jsonb,
  changed_fields text[],
  ip_address text,
  user_agent text,
  metadata jsonb NOT NULL DEFAULT '{}'::jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX audit_logs_user_idx ON public.audit_logs (user_id, created_at DESC);
CREATE INDEX audit_logs_entity_idx ON public.audit_logs (entity_type, entity_id);
CREATE INDEX audit_logs_created_idx ON public.audit_logs (created_at);

CREATE TABLE public.user_sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  session_token text NOT NULL,
  device_name text,
  ip_address text,
  user_agent text,
  is_active boolean NOT NULL DEFAULT true,
  expires_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  last_activity_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX user_sessions_user_idx ON public.user_sessions (user_id, is_active);

CREATE TABLE public.user_mfa_settings (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL UNIQUE DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  totp_enabled boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE public.trusted_devices (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  -- SHA-256 of the device fingerprint, never the fingerprint itself.
  device_fingerprint text NOT NULL,
  device_name text,
  is_active boolean NOT NULL DEFAULT true,
  created_at timestamptz NOT NULL DEFAULT now(),
  last_used_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, device_fingerprint)
);

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.user_themes
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.user_mfa_settings
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

ALTER TABLE public.user_themes ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_activities ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.login_history ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.security_events ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.audit_logs ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_sessions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.user_mfa_settings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.trusted_devices ENABLE ROW LEVEL SECURITY;

CREATE POLICY user_themes_own ON public.user_themes FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

-- Journals: insert own, read own. Suspicion flags are the backend's to set.
CREATE POLICY user_activities_insert_own ON public.user_activities FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()) AND NOT is_suspicious);
CREATE POLICY user_activities_read_own ON public.user_activities FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));

-- A failed sign-in is journalled before anyone is signed in, without a user id.
CREATE POLICY login_history_insert_failed ON public.login_history FOR INSERT TO anon, authenticated
  WITH CHECK (user_id IS NULL AND status = 'failed' AND NOT is_suspicious);
CREATE POLICY login_history_insert_own ON public.login_history FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY login_history_read_own ON public.login_history FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));

CREATE POLICY security_events_insert_own ON public.security_events FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY security_events_read_own ON public.security_events FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));

CREATE POLICY audit_logs_insert_own ON public.audit_logs FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY audit_logs_read_own ON public.audit_logs FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));

CREATE POLICY user_sessions_own ON public.user_sessions FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY user_mfa_settings_own ON public.user_mfa_settings FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY trusted_devices_own ON public.trusted_devices FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

REVOKE ALL ON public.user_themes, public.user_activities, public.login_history,
  public.security_events, public.audit_logs, public.user_sessions, public.user_mfa_settings,
  public.trusted_devices FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.user_themes, public.user_sessions,
  public.user_mfa_settings, public.trusted_devices TO authenticated;
GRANT SELECT, INSERT ON public.user_activities, public.login_history, public.security_events,
  public.audit_logs TO authenticated;
GRANT INSERT ON public.login_history TO anon;
GRANT ALL ON public.user_themes, public.user_activities, public.login_history,
  public.security_events, public.audit_logs, public.user_sessions, public.user_mfa_settings,
  public.trusted_devices TO service_role;

-- Sign-ins reach the activity journal from the auth schema: each new session is one "login"
-- (the profile panels count them). Attached only where the auth schema has sessions.
CREATE FUNCTION private.journal_login() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  INSERT INTO public.user_activities (user_id, activity_type, description)
  VALUES (NEW.user_id, 'login', 'Connexion');
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.journal_login() FROM PUBLIC;
DO $$
BEGIN
  IF to_regclass('auth.sessions') IS NOT NULL THEN
    CREATE TRIGGER orvanta_journal_login AFTER INSERT ON auth.sessions
      FOR EACH ROW EXECUTE FUNCTION private.journal_login();
  END IF;
END
$$;
