-- Attempt counters for the auth endpoints, kept in the database so that every service instance
-- sharing it counts the same attempts. One row per (bucket, key) and fixed window; a row whose
-- window has passed starts over at its next hit.

CREATE TABLE auth.rate_limits (
  bucket text NOT NULL,
  key text NOT NULL,
  window_start timestamptz NOT NULL DEFAULT now(),
  hits integer NOT NULL DEFAULT 1,
  PRIMARY KEY (bucket, key)
);
REVOKE ALL ON auth.rate_limits FROM PUBLIC, anon, authenticated, service_role;

-- Counts one attempt and returns the seconds to wait before the next one is allowed: 0 while
-- the window holds no more than p_limit attempts. The upsert serialises concurrent attempts
-- on the same key, so two instances never both take the last one.
CREATE FUNCTION auth.take_attempt(p_bucket text, p_key text, p_limit integer, p_window_seconds integer)
RETURNS integer
LANGUAGE plpgsql VOLATILE SET search_path = pg_catalog AS $$
DECLARE
  span interval := make_interval(secs => p_window_seconds);
  r auth.rate_limits;
BEGIN
  INSERT INTO auth.rate_limits AS l (bucket, key) VALUES (p_bucket, p_key)
  ON CONFLICT (bucket, key) DO UPDATE
    SET hits = CASE WHEN l.window_start <= now() - span THEN 1 ELSE l.hits + 1 END,
        window_start = CASE WHEN l.window_start <= now() - span THEN now() ELSE l.window_start END
  RETURNING * INTO r;
  -- Old windows are swept now and then by whoever passes, so the table stays small.
  IF random() < 0.01 THEN
    DELETE FROM auth.rate_limits WHERE window_start < now() - interval '1 day';
  END IF;
  IF r.hits <= p_limit THEN
    RETURN 0;
  END IF;
  RETURN greatest(1, ceil(extract(epoch FROM r.window_start + span - now())))::integer;
END
$$;
REVOKE ALL ON FUNCTION auth.take_attempt(text, text, integer, integer) FROM PUBLIC;
