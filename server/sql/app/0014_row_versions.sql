-- Row versions of tasks, notes and folders for offline writers. Every update raises `version` by
-- one whatever the client sends, so a row's version counts the writes it has taken. A client
-- replaying a change made offline names the version it based that change on in `base_version`;
-- when another device has written the row since, the write is refused as stale (SQLSTATE 40001,
-- answered 409) and the client merges before it writes again. An upsert's update half only sees
-- what its insert half kept, so an inserted row keeps the `base_version` it came with; every
-- update clears it, and compares only a value the update itself brought.

ALTER TABLE public.tasks ADD COLUMN base_version integer;
ALTER TABLE public.notes ADD COLUMN base_version integer;
ALTER TABLE public.folders ADD COLUMN base_version integer;

CREATE FUNCTION private.raise_row_version() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.base_version IS DISTINCT FROM OLD.base_version AND NEW.base_version <> OLD.version THEN
      RAISE EXCEPTION 'stale write: % % is at version %, the change was based on version %',
        TG_TABLE_NAME, OLD.id, OLD.version, NEW.base_version
        USING ERRCODE = '40001';
    END IF;
    NEW.version := OLD.version + 1;
    NEW.base_version := NULL;
  END IF;
  RETURN NEW;
END
$$;
GRANT EXECUTE ON FUNCTION private.raise_row_version() TO authenticated, service_role;

-- Named to run before the other row triggers (they fire in name order).
CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.notes
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
CREATE TRIGGER a0_row_version BEFORE INSERT OR UPDATE ON public.folders
  FOR EACH ROW EXECUTE FUNCTION private.raise_row_version();
