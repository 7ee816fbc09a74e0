-- Tasks and notes, the two record kinds whose text is encrypted at rest. Clients write plain
-- text into tasks and notes; a definer trigger seals title, description, content and the
-- block document before they are stored, and the views tasks_decrypted and notes_decrypted
-- (run as the caller, so row-level security still applies) give them back readable under
-- the same column names. Shared access is added by the collaboration file.

CREATE TABLE public.tasks (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  title text NOT NULL,
  description text,
  status text NOT NULL DEFAULT 'todo' CHECK (status IN ('todo', 'in-progress', 'done')),
  priority text NOT NULL DEFAULT 'medium' CHECK (priority IN ('low', 'medium', 'high')),
  due_date timestamptz,
  start_time timestamptz,
  end_time timestamptz,
  all_day boolean DEFAULT false,
  completed_at timestamptz,
  recurrence_rule text,
  recurrence_end_date timestamptz,
  recurrence_exceptions text[] DEFAULT '{}',
  github_url text,
  ai_generated boolean DEFAULT false,
  ai_prompts text[] DEFAULT '{}',
  tags text[] DEFAULT '{}',
  -- References to other records are plain ids: offline queues deliver records in any order.
  parent_task_id uuid,
  board_id uuid,
  column_id uuid,
  board_position integer,
  moved_to_column_at timestamptz,
  estimated_hours numeric,
  color text,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX tasks_user_created_idx ON public.tasks (user_id, created_at DESC);
CREATE INDEX tasks_user_updated_idx ON public.tasks (user_id, updated_at DESC);
CREATE INDEX tasks_parent_idx ON public.tasks (parent_task_id) WHERE parent_task_id IS NOT NULL;
CREATE INDEX tasks_board_idx ON public.tasks (board_id, column_id) WHERE board_id IS NOT NULL;

CREATE TABLE public.notes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  title text NOT NULL DEFAULT '',
  content text DEFAULT '',
  content_blocks jsonb,
  content_format text DEFAULT 'blocks',
  template_type text,
  tags text[] DEFAULT '{}',
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX notes_user_updated_idx ON public.notes (user_id, updated_at DESC);
CREATE INDEX notes_user_created_idx ON public.notes (user_id, created_at DESC);

CREATE FUNCTION private.tasks_seal() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.title := private.seal_incoming(NEW.title, NULL);
    NEW.description := private.seal_incoming(NEW.description, NULL);
  ELSE
    NEW.title := private.seal_incoming(NEW.title, OLD.title);
    NEW.description := private.seal_incoming(NEW.description, OLD.description);
  END IF;
  RETURN NEW;
END
$$;

CREATE FUNCTION private.notes_seal() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.title := private.seal_incoming(NEW.title, NULL);
    NEW.content := private.seal_incoming(NEW.content, NULL);
    NEW.content_blocks := private.seal_incoming_json(NEW.content_blocks, NULL);
  ELSE
    NEW.title := private.seal_incoming(NEW.title, OLD.title);
    NEW.content := private.seal_incoming(NEW.content, OLD.content);
    NEW.content_blocks := private.seal_incoming_json(NEW.content_blocks, OLD.content_blocks);
  END IF;
  RETURN NEW;
END
$$;

-- The owner of a task or note never changes through a client: a collaborator's upsert
-- carries its own user_id (the note store "corrects" it), which must not take the record.
-- A client may only create a record in someone else's name when it already exists (the
-- insert half of an upsert that turns into an update the policies then judge).
-- Owner of a record by table and id, past row-level security; null when it does not exist
-- (yet: links and upserts may arrive before the record they point at).
CREATE FUNCTION private.owner_of(p_table regclass, p_id uuid) RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  owner uuid;
BEGIN
  EXECUTE format('SELECT user_id FROM %s WHERE id = $1', p_table) INTO owner USING p_id;
  RETURN owner;
END
$$;
REVOKE ALL ON FUNCTION private.owner_of(regclass, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.owner_of(regclass, uuid) TO authenticated, service_role;

-- Runs as the caller (it must tell clients from the service); the owner lookup goes
-- through a definer helper.
CREATE FUNCTION private.keep_owner() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  owner uuid;
BEGIN
  IF NOT private.is_client_role() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    NEW.user_id := OLD.user_id;
  ELSIF NEW.user_id IS DISTINCT FROM auth.uid() THEN
    owner := private.owner_of(TG_RELID::regclass, NEW.id);
    IF owner IS NULL THEN
      RAISE EXCEPTION 'new row violates row-level security policy for table "%"', TG_TABLE_NAME
        USING ERRCODE = 'insufficient_privilege';
    END IF;
    NEW.user_id := owner;
  END IF;
  RETURN NEW;
END
$$;
GRANT EXECUTE ON FUNCTION private.keep_owner() TO authenticated, service_role;

-- The kanban cycle time counts from the moment a task entered its column.
CREATE FUNCTION private.tasks_track_column() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    IF NEW.column_id IS NOT NULL AND NEW.moved_to_column_at IS NULL THEN
      NEW.moved_to_column_at := now();
    END IF;
  ELSIF NEW.column_id IS DISTINCT FROM OLD.column_id THEN
    NEW.moved_to_column_at := CASE WHEN NEW.column_id IS NULL THEN NULL ELSE now() END;
  ELSE
    NEW.moved_to_column_at := OLD.moved_to_column_at;
  END IF;
  RETURN NEW;
END
$$;
GRANT EXECUTE ON FUNCTION private.tasks_track_column() TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION private.set_updated_at() TO authenticated, service_role;

-- Trigger names sort in firing order: ownership, column tracking, sealing, then stamps.
CREATE TRIGGER a_keep_owner BEFORE INSERT OR UPDATE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.keep_owner();
CREATE TRIGGER b_track_column BEFORE INSERT OR UPDATE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.tasks_track_column();
CREATE TRIGGER c_seal BEFORE INSERT OR UPDATE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.tasks_seal();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

CREATE TRIGGER a_keep_owner BEFORE INSERT OR UPDATE ON public.notes
  FOR EACH ROW EXECUTE FUNCTION private.keep_owner();
CREATE TRIGGER c_seal BEFORE INSERT OR UPDATE ON public.notes
  FOR EACH ROW EXECUTE FUNCTION private.notes_seal();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.notes
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

CREATE VIEW public.tasks_decrypted WITH (security_invoker = true) AS
  SELECT t.id, t.user_id,
         private.unseal_text(t.title) AS title,
         private.unseal_text(t.description) AS description,
         t.status, t.priority, t.due_date, t.start_time, t.end_time, t.all_day, t.completed_at,
         t.recurrence_rule, t.recurrence_end_date, t.recurrence_exceptions, t.github_url,
         t.ai_generated, t.ai_prompts, t.tags, t.parent_task_id, t.board_id, t.column_id,
         t.board_position, t.moved_to_column_at, t.estimated_hours, t.color, t.version,
         t.created_at, t.updated_at, t.deleted_at
    FROM public.tasks t;

CREATE VIEW public.notes_decrypted WITH (security_invoker = true) AS
  SELECT n.id, n.user_id,
         private.unseal_text(n.title) AS title,
         private.unseal_text(n.content) AS content,
         private.unseal_json(n.content_blocks) AS content_blocks,
         n.content_format, n.template_type, n.tags, n.version,
         n.created_at, n.updated_at, n.deleted_at
    FROM public.notes n;

ALTER TABLE public.tasks ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.notes ENABLE ROW LEVEL SECURITY;

CREATE POLICY tasks_own ON public.tasks FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY notes_own ON public.notes FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

REVOKE ALL ON public.tasks, public.notes, public.tasks_decrypted, public.notes_decrypted
  FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.tasks, public.notes TO authenticated;
GRANT SELECT ON public.tasks_decrypted, public.notes_decrypted TO authenticated;
GRANT ALL ON public.tasks, public.notes TO service_role;
GRANT SELECT ON public.tasks_decrypted, public.notes_decrypted TO service_role;
