-- Collaboration: shares of tasks and notes, comment threads, presence, version snapshots and
-- resource notifications, plus what a share grants. A share lets its recipient read the task
-- or note ("read"), also change it ("write"), and also delete and re-share it ("admin");
-- the owner keeps the record whatever a collaborator writes.

CREATE TABLE public.shares (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  owner_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  shared_with_user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  permission text NOT NULL DEFAULT 'read' CHECK (permission IN ('read', 'write', 'admin')),
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (resource_type, resource_id, shared_with_user_id)
);
CREATE INDEX shares_recipient_idx ON public.shares (shared_with_user_id, resource_type, resource_id);
CREATE INDEX shares_owner_idx ON public.shares (owner_id, resource_type);

-- Access of the current user to a resource, past row-level security: 'owner', the share's
-- permission, or null.
CREATE FUNCTION private.resource_access(p_type text, p_id uuid) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT CASE
    WHEN (CASE p_type
            WHEN 'task' THEN (SELECT user_id FROM public.tasks WHERE id = p_id)
            WHEN 'note' THEN (SELECT user_id FROM public.notes WHERE id = p_id)
          END) = auth.uid() THEN 'owner'
    ELSE (SELECT s.permission FROM public.shares s
           WHERE s.resource_type = p_type AND s.resource_id = p_id
             AND s.shared_with_user_id = auth.uid())
  END
$$;

CREATE FUNCTION private.can_read_resource(p_type text, p_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT private.resource_access(p_type, p_id) IS NOT NULL
$$;

CREATE FUNCTION private.can_share_resource(p_type text, p_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(private.resource_access(p_type, p_id) IN ('owner', 'admin'), false)
$$;

-- Ids shared with the current user at one of the given levels (policies on tasks and notes).
CREATE FUNCTION private.shared_ids(p_type text, p_levels text[]) RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT resource_id FROM public.shares
   WHERE resource_type = p_type AND shared_with_user_id = auth.uid()
     AND permission = ANY (p_levels)
$$;

CREATE POLICY tasks_shared_read ON public.tasks FOR SELECT TO authenticated
  USING (id IN (SELECT private.shared_ids('task', '{read,write,admin}')));
CREATE POLICY tasks_shared_write ON public.tasks FOR UPDATE TO authenticated
  USING (id IN (SELECT private.shared_ids('task', '{write,admin}')))
  WITH CHECK (id IN (SELECT private.shared_ids('task', '{write,admin}')));
-- The insert half of a collaborator's upsert (the row exists; keep_owner has put the owner
-- back into it).
CREATE POLICY tasks_shared_upsert ON public.tasks FOR INSERT TO authenticated
  WITH CHECK (id IN (SELECT private.shared_ids('task', '{write,admin}')));
CREATE POLICY tasks_shared_delete ON public.tasks FOR DELETE TO authenticated
  USING (id IN (SELECT private.shared_ids('task', '{admin}')));

CREATE POLICY notes_shared_read ON public.notes FOR SELECT TO authenticated
  USING (id IN (SELECT private.shared_ids('note', '{read,write,admin}')));
CREATE POLICY notes_shared_write ON public.notes FOR UPDATE TO authenticated
  USING (id IN (SELECT private.shared_ids('note', '{write,admin}')))
  WITH CHECK (id IN (SELECT private.shared_ids('note', '{write,admin}')));
CREATE POLICY notes_shared_upsert ON public.notes FOR INSERT TO authenticated
  WITH CHECK (id IN (SELECT private.shared_ids('note', '{write,admin}')));
CREATE POLICY notes_shared_delete ON public.notes FOR DELETE TO authenticated
  USING (id IN (SELECT private.shared_ids('note', '{admin}')));

CREATE TABLE public.comments (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  content text NOT NULL,
  parent_comment_id uuid REFERENCES public.comments (id) ON DELETE CASCADE,
  mentions uuid[] NOT NULL DEFAULT '{}',
  is_edited boolean NOT NULL DEFAULT false,
  edited_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX comments_resource_idx ON public.comments (resource_type, resource_id, created_at);
CREATE INDEX comments_user_idx ON public.comments (user_id);

CREATE TABLE public.presence (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  session_id text NOT NULL,
  status text NOT NULL DEFAULT 'viewing' CHECK (status IN ('viewing', 'editing')),
  last_seen_at timestamptz NOT NULL DEFAULT now(),
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, resource_type, resource_id, session_id)
);
CREATE INDEX presence_resource_idx ON public.presence (resource_type, resource_id, last_seen_at);
CREATE INDEX presence_last_seen_idx ON public.presence (last_seen_at);

CREATE TABLE public.resource_versions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  version_number integer NOT NULL CHECK (version_number >= 1),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  content jsonb NOT NULL DEFAULT '{}'::jsonb,
  change_description text DEFAULT 'Auto-saved version',
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (resource_type, resource_id, version_number)
);
CREATE INDEX resource_versions_created_idx ON public.resource_versions (resource_id, created_at);

CREATE TABLE public.resource_notifications (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  notification_type text NOT NULL
    CHECK (notification_type IN ('share', 'mention', 'comment', 'update', 'delete')),
  actor_id uuid DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE SET NULL,
  content text,
  read boolean NOT NULL DEFAULT false,
  read_at timestamptz,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX resource_notifications_user_idx ON public.resource_notifications (user_id, created_at DESC);
CREATE INDEX resource_notifications_unread_idx ON public.resource_notifications (user_id)
  WHERE NOT read;

-- Hard deletes of tasks and notes take their shares, comments, presence and links along;
-- versions and notifications stay as history.
CREATE FUNCTION private.forget_resource() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  kind text := CASE TG_TABLE_NAME WHEN 'tasks' THEN 'task' ELSE 'note' END;
BEGIN
  DELETE FROM public.shares WHERE resource_type = kind AND resource_id = OLD.id;
  DELETE FROM public.comments WHERE resource_type = kind AND resource_id = OLD.id;
  DELETE FROM public.presence WHERE resource_type = kind AND resource_id = OLD.id;
  DELETE FROM public.embeddings WHERE resource_type = kind AND resource_id = OLD.id;
  DELETE FROM public.embedding_queue WHERE resource_type = kind AND resource_id = OLD.id;
  IF kind = 'task' THEN
    DELETE FROM public.task_folders WHERE task_id = OLD.id;
    DELETE FROM public.task_tags WHERE task_id = OLD.id;
  ELSE
    DELETE FROM public.note_folders WHERE note_id = OLD.id;
    DELETE FROM public.note_tags WHERE note_id = OLD.id;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER forget_resource AFTER DELETE ON public.tasks
  FOR EACH ROW EXECUTE FUNCTION private.forget_resource();
CREATE TRIGGER forget_resource AFTER DELETE ON public.notes
  FOR EACH ROW EXECUTE FUNCTION private.forget_resource();

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.shares
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.comments
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

ALTER TABLE public.shares ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.comments ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.presence ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.resource_versions ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.resource_notifications ENABLE ROW LEVEL SECURITY;

-- Shares: seen by the sharer, the recipient and whoever may share the resource; made by
-- whoever may share it, in their own name; changed or removed by the sharer or the owner.
CREATE POLICY shares_read ON public.shares FOR SELECT TO authenticated
  USING (owner_id = (SELECT auth.uid()) OR shared_with_user_id = (SELECT auth.uid())
         OR private.can_share_resource(resource_type, resource_id));
CREATE POLICY shares_insert ON public.shares FOR INSERT TO authenticated
  WITH CHECK (owner_id = (SELECT auth.uid())
              AND shared_with_user_id <> (SELECT auth.uid())
              AND private.can_share_resource(resource_type, resource_id));
CREATE POLICY shares_update ON public.shares FOR UPDATE TO authenticated
  USING (owner_id = (SELECT auth.uid())
         OR private.resource_access(resource_type, resource_id) = 'owner')
  WITH CHECK (private.can_share_resource(resource_type, resource_id)
              AND shared_with_user_id <> (SELECT auth.uid()));
CREATE POLICY shares_delete ON public.shares FOR DELETE TO authenticated
  USING (owner_id = (SELECT auth.uid()) OR shared_with_user_id = (SELECT auth.uid())
         OR private.resource_access(resource_type, resource_id) = 'owner');

-- Comments: everyone with access to the resource reads and writes the thread; authors edit
-- their own.
CREATE POLICY comments_read ON public.comments FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()) OR private.can_read_resource(resource_type, resource_id));
CREATE POLICY comments_insert ON public.comments FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()) AND private.can_read_resource(resource_type, resource_id));
CREATE POLICY comments_update ON public.comments FOR UPDATE TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY comments_delete ON public.comments FOR DELETE TO authenticated
  USING (user_id = (SELECT auth.uid())
         OR private.resource_access(resource_type, resource_id) = 'owner');

CREATE POLICY presence_read ON public.presence FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()) OR private.can_read_resource(resource_type, resource_id));
CREATE POLICY presence_own ON public.presence FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid()) AND private.can_read_resource(resource_type, resource_id));

CREATE POLICY resource_versions_read ON public.resource_versions FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()) OR private.can_read_resource(resource_type, resource_id));
CREATE POLICY resource_versions_insert ON public.resource_versions FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()) AND private.can_read_resource(resource_type, resource_id));

-- Notifications: the recipient reads, marks and deletes them; anyone who can see a resource
-- may notify another user about it, in their own name.
CREATE POLICY resource_notifications_own ON public.resource_notifications FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY resource_notifications_mark ON public.resource_notifications FOR UPDATE TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY resource_notifications_delete ON public.resource_notifications FOR DELETE TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY resource_notifications_send ON public.resource_notifications FOR INSERT TO authenticated
  WITH CHECK (actor_id = (SELECT auth.uid()) AND private.can_read_resource(resource_type, resource_id));

REVOKE ALL ON FUNCTION private.resource_access(text, uuid), private.can_read_resource(text, uuid),
  private.can_share_resource(text, uuid), private.shared_ids(text, text[]),
  private.forget_resource() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.resource_access(text, uuid), private.can_read_resource(text, uuid),
  private.can_share_resource(text, uuid), private.shared_ids(text, text[])
  TO authenticated, service_role;

REVOKE ALL ON public.shares, public.comments, public.presence, public.resource_versions,
  public.resource_notifications FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.shares, public.comments, public.presence,
  public.resource_notifications TO authenticated;
GRANT SELECT, INSERT ON public.resource_versions TO authenticated;
-- Recipients only mark notifications read.
REVOKE UPDATE ON public.resource_notifications FROM authenticated;
GRANT UPDATE (read, read_at) ON public.resource_notifications TO authenticated;
GRANT ALL ON public.shares, public.comments, public.presence, public.resource_versions,
  public.resource_notifications TO service_role;
