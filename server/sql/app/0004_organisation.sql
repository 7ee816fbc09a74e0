-- Organisation: folders and tags with their links to tasks and notes, and project templates
-- with favourites and usage records. Links are keyed by their pair (the local numeric ids are
-- never sent), so an upsert of a link that exists is a no-op. Tag usage counts and template
-- favourite counts are kept here from the link and favourite rows.

CREATE TABLE public.folders (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  name text NOT NULL,
  description text,
  parent_folder_id uuid,
  color text,
  icon text,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX folders_user_created_idx ON public.folders (user_id, created_at);
CREATE INDEX folders_parent_idx ON public.folders (parent_folder_id) WHERE parent_folder_id IS NOT NULL;

CREATE TABLE public.tags (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  name text NOT NULL,
  description text,
  color text DEFAULT '#3b82f6',
  icon text,
  is_favorite boolean DEFAULT false,
  usage_count integer NOT NULL DEFAULT 0,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX tags_user_name_idx ON public.tags (user_id, lower(name));

-- user_id records who filed the link; the policies also check both ends belong to that user.
CREATE TABLE public.task_folders (
  task_id uuid NOT NULL,
  folder_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (task_id, folder_id)
);
CREATE TABLE public.note_folders (
  note_id uuid NOT NULL,
  folder_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (note_id, folder_id)
);
CREATE TABLE public.task_tags (
  task_id uuid NOT NULL,
  tag_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (task_id, tag_id)
);
CREATE TABLE public.note_tags (
  note_id uuid NOT NULL,
  tag_id uuid NOT NULL,
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (note_id, tag_id)
);
CREATE INDEX task_folders_user_idx ON public.task_folders (user_id);
CREATE INDEX task_folders_folder_idx ON public.task_folders (folder_id);
CREATE INDEX note_folders_user_idx ON public.note_folders (user_id);
CREATE INDEX note_folders_folder_idx ON public.note_folders (folder_id);
CREATE INDEX task_tags_user_idx ON public.task_tags (user_id);
CREATE INDEX task_tags_tag_idx ON public.task_tags (tag_id);
CREATE INDEX note_tags_user_idx ON public.note_tags (user_id);
CREATE INDEX note_tags_tag_idx ON public.note_tags (tag_id);

-- A user may link only records that are theirs (or not there yet).
CREATE FUNCTION private.may_link(p_table regclass, p_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(private.owner_of(p_table, p_id), auth.uid()) = auth.uid()
$$;
REVOKE ALL ON FUNCTION private.may_link(regclass, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.may_link(regclass, uuid) TO authenticated, service_role;

-- usage_count follows the number of links of a tag.
CREATE FUNCTION private.count_tag_usage() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    UPDATE public.tags SET usage_count = usage_count + 1 WHERE id = NEW.tag_id;
  END IF;
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    UPDATE public.tags SET usage_count = greatest(usage_count - 1, 0) WHERE id = OLD.tag_id;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER count_tag_usage AFTER INSERT OR DELETE OR UPDATE OF tag_id ON public.task_tags
  FOR EACH ROW EXECUTE FUNCTION private.count_tag_usage();
CREATE TRIGGER count_tag_usage AFTER INSERT OR DELETE OR UPDATE OF tag_id ON public.note_tags
  FOR EACH ROW EXECUTE FUNCTION private.count_tag_usage();

-- Counters are the backend's: whole-record upserts from clients carry the device's stale
-- copy, which must not overwrite them.
CREATE FUNCTION private.tag_link_count(p_tag uuid) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT ((SELECT count(*) FROM public.task_tags WHERE tag_id = p_tag)
        + (SELECT count(*) FROM public.note_tags WHERE tag_id = p_tag))::integer
$$;
REVOKE ALL ON FUNCTION private.tag_link_count(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.tag_link_count(uuid) TO authenticated, service_role;

-- Runs as the caller, to tell client writes from the service's.
CREATE FUNCTION private.tags_keep_count() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF private.is_client_role() THEN
      NEW.usage_count := OLD.usage_count;
    END IF;
  ELSE
    NEW.usage_count := private.tag_link_count(NEW.id);
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER b_keep_count BEFORE INSERT OR UPDATE ON public.tags
  FOR EACH ROW EXECUTE FUNCTION private.tags_keep_count();

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.folders
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.tags
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

-- Project templates: visible to their author, and to everyone when public or official.
-- Official and community templates are published by the service, never by a client.
CREATE TABLE public.project_templates (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  name text NOT NULL,
  description text DEFAULT '',
  category text DEFAULT 'custom',
  icon text DEFAULT 'FileText',
  color text DEFAULT '#6366f1',
  structure jsonb NOT NULL DEFAULT '{"folders": [], "tasks": [], "notes": [], "checklist": []}'::jsonb,
  tags text[] DEFAULT '{}',
  metadata jsonb DEFAULT '{}'::jsonb,
  ai_prompt text,
  complexity_estimate text DEFAULT 'medium',
  duration_estimate integer,
  is_public boolean NOT NULL DEFAULT false,
  is_predefined boolean NOT NULL DEFAULT false,
  is_community boolean NOT NULL DEFAULT false,
  usage_count integer NOT NULL DEFAULT 0,
  favorite_count integer NOT NULL DEFAULT 0,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX project_templates_user_idx ON public.project_templates (user_id, created_at DESC);
CREATE INDEX project_templates_visible_idx ON public.project_templates (created_at DESC)
  WHERE is_public OR is_predefined;

CREATE TABLE public.template_favorites (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  template_id uuid NOT NULL REFERENCES public.project_templates (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (user_id, template_id)
);
CREATE INDEX template_favorites_template_idx ON public.template_favorites (template_id);

CREATE TABLE public.template_usage (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  template_id uuid NOT NULL,
  folder_id uuid,
  used_at timestamptz NOT NULL DEFAULT now(),
  ai_generated boolean DEFAULT false,
  generation_prompt text,
  generation_metadata jsonb DEFAULT '{}'::jsonb
);
CREATE INDEX template_usage_user_idx ON public.template_usage (user_id, used_at DESC);

CREATE FUNCTION private.count_template_favorites() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    UPDATE public.project_templates SET favorite_count = favorite_count + 1 WHERE id = NEW.template_id;
  ELSE
    UPDATE public.project_templates SET favorite_count = greatest(favorite_count - 1, 0)
     WHERE id = OLD.template_id;
  END IF;
  RETURN NULL;
END
$$;
CREATE TRIGGER count_template_favorites AFTER INSERT OR DELETE ON public.template_favorites
  FOR EACH ROW EXECUTE FUNCTION private.count_template_favorites();
CREATE FUNCTION private.templates_keep_counts() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT private.is_client_role() THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'UPDATE' THEN
    NEW.usage_count := OLD.usage_count;
    NEW.favorite_count := OLD.favorite_count;
  ELSE
    NEW.usage_count := 0;
    NEW.favorite_count := 0;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER b_keep_counts BEFORE INSERT OR UPDATE ON public.project_templates
  FOR EACH ROW EXECUTE FUNCTION private.templates_keep_counts();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.project_templates
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

-- A template may be favourited or used only when the user can see it.
CREATE FUNCTION private.template_visible(p_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT EXISTS (SELECT 1 FROM public.project_templates t
                  WHERE t.id = p_id
                    AND (t.user_id = auth.uid() OR t.is_public OR t.is_predefined))
$$;
REVOKE ALL ON FUNCTION private.template_visible(uuid), private.count_template_favorites(),
  private.count_tag_usage(), private.tags_keep_count(), private.templates_keep_counts()
  FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.template_visible(uuid) TO authenticated, service_role;

ALTER TABLE public.folders ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tags ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.task_folders ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.note_folders ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.task_tags ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.note_tags ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.project_templates ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.template_favorites ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.template_usage ENABLE ROW LEVEL SECURITY;

CREATE POLICY folders_own ON public.folders FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));
CREATE POLICY tags_own ON public.tags FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

CREATE POLICY task_folders_own ON public.task_folders FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid())
              AND private.may_link('public.tasks', task_id)
              AND private.may_link('public.folders', folder_id));
CREATE POLICY note_folders_own ON public.note_folders FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid())
              AND private.may_link('public.notes', note_id)
              AND private.may_link('public.folders', folder_id));
CREATE POLICY task_tags_own ON public.task_tags FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid())
              AND private.may_link('public.tasks', task_id)
              AND private.may_link('public.tags', tag_id));
CREATE POLICY note_tags_own ON public.note_tags FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid())
              AND private.may_link('public.notes', note_id)
              AND private.may_link('public.tags', tag_id));

CREATE POLICY project_templates_read ON public.project_templates FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()) OR is_public OR is_predefined);
CREATE POLICY project_templates_insert ON public.project_templates FOR INSERT TO authenticated
  WITH CHECK (user_id = (SELECT auth.uid()) AND NOT is_predefined AND NOT is_community);
CREATE POLICY project_templates_update ON public.project_templates FOR UPDATE TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid()) AND NOT is_predefined AND NOT is_community);
CREATE POLICY project_templates_delete ON public.project_templates FOR DELETE TO authenticated
  USING (user_id = (SELECT auth.uid()));

CREATE POLICY template_favorites_own ON public.template_favorites FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid()) AND private.template_visible(template_id));
CREATE POLICY template_usage_own ON public.template_usage FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid()) AND private.template_visible(template_id));

REVOKE ALL ON public.folders, public.tags, public.task_folders, public.note_folders,
  public.task_tags, public.note_tags, public.project_templates, public.template_favorites,
  public.template_usage FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.folders, public.tags, public.task_folders,
  public.note_folders, public.task_tags, public.note_tags, public.project_templates,
  public.template_favorites, public.template_usage TO authenticated;
GRANT ALL ON public.folders, public.tags, public.task_folders, public.note_folders,
  public.task_tags, public.note_tags, public.project_templates, public.template_favorites,
  public.template_usage TO service_role;
