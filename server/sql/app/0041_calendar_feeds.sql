-- Calendar subscription feeds: one secret address per user from which calendar apps read the
-- user's dated tasks and time blocks without a session (orvanta-server serves it). Only a
-- SHA-256 hash of the secret is kept; the address is shown once, when it is made. Making a new
-- address replaces the old one and revoking removes it, so the old address answers 404.
-- Clients reach the table only through the three procedures below.

CREATE TABLE public.calendar_feeds (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL UNIQUE DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  secret_hash bytea NOT NULL,
  time_zone text NOT NULL DEFAULT 'UTC',
  created_at timestamptz NOT NULL DEFAULT now()
);

ALTER TABLE public.calendar_feeds ENABLE ROW LEVEL SECURITY;
CREATE POLICY calendar_feeds_own ON public.calendar_feeds FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
REVOKE ALL ON public.calendar_feeds FROM PUBLIC, anon, authenticated;
GRANT ALL ON public.calendar_feeds TO service_role;

-- A new address for the signed-in user ("<feed id>.<secret>"); the previous one stops working.
-- The secret is two random UUIDs' hex digits (244 random bits from the server's strong source).
CREATE FUNCTION public.create_calendar_feed(p_time_zone text DEFAULT 'UTC') RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  me uuid := auth.uid();
  secret text := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
  feed uuid;
BEGIN
  IF me IS NULL THEN
    RAISE EXCEPTION 'not signed in' USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF p_time_zone IS NULL OR NOT EXISTS (SELECT 1 FROM pg_timezone_names WHERE name = p_time_zone) THEN
    RAISE EXCEPTION 'unknown time zone' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  DELETE FROM public.calendar_feeds WHERE user_id = me;
  INSERT INTO public.calendar_feeds (user_id, secret_hash, time_zone)
  VALUES (me, sha256(convert_to(secret, 'UTF8')), p_time_zone)
  RETURNING id INTO feed;
  RETURN feed::text || '.' || secret;
END
$$;

-- Removes the signed-in user's address; true when there was one.
CREATE FUNCTION public.revoke_calendar_feed() RETURNS boolean
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
  WITH gone AS (DELETE FROM public.calendar_feeds WHERE user_id = auth.uid() RETURNING 1)
  SELECT count(*) > 0 FROM gone
$$;

-- When the signed-in user's address was made (null without one); never the secret.
CREATE FUNCTION public.calendar_feed_created_at() RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT created_at FROM public.calendar_feeds WHERE user_id = auth.uid()
$$;

REVOKE ALL ON FUNCTION public.create_calendar_feed(text), public.revoke_calendar_feed(),
  public.calendar_feed_created_at() FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.create_calendar_feed(text), public.revoke_calendar_feed(),
  public.calendar_feed_created_at() TO authenticated;
