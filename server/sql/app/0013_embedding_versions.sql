-- A per-user counter raised by every statement that changes the user's stored embeddings, in
-- the writing transaction itself. The service keeps users' vectors in memory for search and
-- compares this number on each search, so a copy is used only while nothing has changed since
-- it was read, whichever service instance or trigger did the writing. Cached search answers
-- carry the number they were computed at and serve only while it holds.

CREATE TABLE private.embedding_versions (
  user_id uuid PRIMARY KEY REFERENCES auth.users (id) ON DELETE CASCADE,
  version bigint NOT NULL DEFAULT 1
);

-- One bump per statement and user (a bulk write raises it once). Rows of a user being deleted
-- are skipped: their counter goes with them.
CREATE FUNCTION private.bump_embedding_versions() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    INSERT INTO private.embedding_versions AS v (user_id)
    SELECT DISTINCT c.user_id FROM changed_old c JOIN auth.users u ON u.id = c.user_id
    ON CONFLICT (user_id) DO UPDATE SET version = v.version + 1;
  ELSE
    INSERT INTO private.embedding_versions AS v (user_id)
    SELECT DISTINCT c.user_id FROM changed_new c JOIN auth.users u ON u.id = c.user_id
    ON CONFLICT (user_id) DO UPDATE SET version = v.version + 1;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION private.bump_embedding_versions() FROM PUBLIC;

-- A trigger with transition tables takes one event each.
CREATE TRIGGER bump_versions_insert AFTER INSERT ON public.embeddings
  REFERENCING NEW TABLE AS changed_new
  FOR EACH STATEMENT EXECUTE FUNCTION private.bump_embedding_versions();
CREATE TRIGGER bump_versions_update AFTER UPDATE ON public.embeddings
  REFERENCING NEW TABLE AS changed_new
  FOR EACH STATEMENT EXECUTE FUNCTION private.bump_embedding_versions();
CREATE TRIGGER bump_versions_delete AFTER DELETE ON public.embeddings
  REFERENCING OLD TABLE AS changed_old
  FOR EACH STATEMENT EXECUTE FUNCTION private.bump_embedding_versions();

REVOKE ALL ON private.embedding_versions FROM PUBLIC;
GRANT SELECT ON private.embedding_versions TO service_role;

ALTER TABLE public.semantic_search_cache ADD COLUMN embedding_version bigint;
