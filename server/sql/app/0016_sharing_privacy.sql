-- Who may see whom. A comment stays on resources its author can read, also when edited. Other
-- users' profiles are visible only to the people they work with (shares either way, comments
-- and presence on resources the caller can read), and sharing finds a user by the exact
-- address through a procedure that answers with the id and display name alone.

DROP POLICY comments_update ON public.comments;
CREATE POLICY comments_update ON public.comments FOR UPDATE TO authenticated
  USING (user_id = (SELECT auth.uid()))
  WITH CHECK (user_id = (SELECT auth.uid())
              AND private.can_read_resource(resource_type, resource_id));

-- True when the current user works with `p_other`: a share between the two, or a share, comment
-- or presence of theirs on a resource the current user can read.
CREATE FUNCTION private.works_with(p_other uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT EXISTS (SELECT 1 FROM public.shares s
                  WHERE (s.owner_id = auth.uid() AND s.shared_with_user_id = p_other)
                     OR (s.owner_id = p_other AND s.shared_with_user_id = auth.uid()))
      OR EXISTS (SELECT 1 FROM public.shares s
                  WHERE s.shared_with_user_id = p_other
                    AND private.can_read_resource(s.resource_type, s.resource_id))
      OR EXISTS (SELECT 1 FROM public.comments c
                  WHERE c.user_id = p_other
                    AND private.can_read_resource(c.resource_type, c.resource_id))
      OR EXISTS (SELECT 1 FROM public.presence p
                  WHERE p.user_id = p_other
                    AND private.can_read_resource(p.resource_type, p.resource_id))
$$;
REVOKE ALL ON FUNCTION private.works_with(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION private.works_with(uuid) TO authenticated, service_role;

-- Runs as its owner to see past the own-row policy on profiles, so the rows it shows are
-- chosen here: the caller's own and those of the people the caller works with.
CREATE OR REPLACE VIEW public.public_profiles WITH (security_barrier = true) AS
  SELECT p.id, p.email, p.full_name, p.avatar_url
    FROM public.profiles p
   WHERE p.id = (SELECT auth.uid()) OR private.works_with(p.id);

-- The account registered under exactly this address (case ignored), for sharing.
CREATE FUNCTION public.find_user_by_email(p_email text)
RETURNS TABLE (id uuid, display_name text)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT p.id, coalesce(nullif(p.full_name, ''), split_part(p.email, '@', 1))
    FROM public.profiles p
   WHERE auth.uid() IS NOT NULL AND lower(p.email) = lower(btrim(p_email))
$$;
REVOKE ALL ON FUNCTION public.find_user_by_email(text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.find_user_by_email(text) TO authenticated, service_role;

-- Failed sign-ins are journalled by the auth service itself; nobody signed out writes here.
DROP POLICY login_history_insert_failed ON public.login_history;
REVOKE INSERT ON public.login_history FROM anon;
