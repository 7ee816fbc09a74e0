-- Remote procedures callable through rpc/: presence, version snapshots and diffs, template
-- usage, audit-log retention, the suspicious-login check, and the administration procedures
-- (soft-delete cleanup, index suggestions, slow queries, table sizes, materialized views),
-- which only an administrator may run.

-- Presence -------------------------------------------------------------------------------

CREATE FUNCTION public.upsert_presence(p_user_id uuid, p_resource_type text, p_resource_id uuid,
                                       p_session_id text, p_status text DEFAULT 'viewing')
RETURNS public.presence
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = pg_catalog AS $$
DECLARE
  row public.presence;
BEGIN
  IF p_user_id IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'presence can only be recorded for the signed-in user'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  INSERT INTO public.presence AS p (user_id, resource_type, resource_id, session_id, status, last_seen_at)
  VALUES (p_user_id, p_resource_type, p_resource_id, p_session_id, coalesce(p_status, 'viewing'), now())
  ON CONFLICT (user_id, resource_type, resource_id, session_id)
    DO UPDATE SET status = EXCLUDED.status, last_seen_at = now()
  RETURNING * INTO row;
  RETURN row;
END
$$;

-- Removes presences not seen for 300 seconds (everyone's: they are dead either way).
CREATE FUNCTION public.cleanup_stale_presence() RETURNS integer
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
  WITH gone AS (
    DELETE FROM public.presence WHERE last_seen_at < now() - interval '300 seconds' RETURNING 1
  )
  SELECT count(*)::integer FROM gone
$$;

-- Versions -------------------------------------------------------------------------------

-- Numbers the snapshot after the highest existing one of the resource.
CREATE FUNCTION public.create_version_snapshot(p_resource_type text, p_resource_id uuid,
                                               p_user_id uuid, p_content jsonb,
                                               p_change_description text DEFAULT NULL)
RETURNS public.resource_versions
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  row public.resource_versions;
BEGIN
  IF p_user_id IS DISTINCT FROM auth.uid() THEN
    RAISE EXCEPTION 'versions can only be recorded for the signed-in user'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF NOT private.can_read_resource(p_resource_type, p_resource_id) THEN
    RAISE EXCEPTION 'no access to % %', p_resource_type, p_resource_id
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  -- Serialises concurrent snapshots of one resource so numbers stay unique.
  PERFORM pg_advisory_xact_lock(hashtextextended(p_resource_type || ':' || p_resource_id::text, 0));
  INSERT INTO public.resource_versions (resource_type, resource_id, version_number, user_id,
                                        content, change_description)
  SELECT p_resource_type, p_resource_id, coalesce(max(v.version_number), 0) + 1, p_user_id,
         coalesce(p_content, '{}'::jsonb), coalesce(p_change_description, 'Auto-saved version')
    FROM public.resource_versions v
   WHERE v.resource_type = p_resource_type AND v.resource_id = p_resource_id
  RETURNING * INTO row;
  RETURN row;
END
$$;

CREATE FUNCTION public.get_version_diff(p_resource_type text, p_resource_id uuid,
                                        p_version_from integer, p_version_to integer)
RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = pg_catalog AS $$
DECLARE
  a public.resource_versions;
  b public.resource_versions;
BEGIN
  SELECT * INTO a FROM public.resource_versions
   WHERE resource_type = p_resource_type AND resource_id = p_resource_id
     AND version_number = p_version_from;
  SELECT * INTO b FROM public.resource_versions
   WHERE resource_type = p_resource_type AND resource_id = p_resource_id
     AND version_number = p_version_to;
  IF a.id IS NULL OR b.id IS NULL THEN
    RAISE EXCEPTION 'Versions not found' USING ERRCODE = 'no_data_found';
  END IF;
  RETURN jsonb_build_object(
    'version_from', a.version_number, 'version_to', b.version_number,
    'content_from', a.content, 'content_to', b.content,
    'user_from', a.user_id, 'user_to', b.user_id,
    'created_at_from', a.created_at, 'created_at_to', b.created_at,
    'changed_fields', (
      SELECT coalesce(jsonb_agg(k ORDER BY k), '[]'::jsonb)
        FROM (SELECT jsonb_object_keys(a.content) AS k
              UNION SELECT jsonb_object_keys(b.content)) keys
       WHERE a.content -> k IS DISTINCT FROM b.content -> k));
END
$$;

-- Templates ------------------------------------------------------------------------------

CREATE FUNCTION public.increment_template_usage(template_uuid uuid) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  n integer;
BEGIN
  IF NOT private.template_visible(template_uuid) THEN
    RAISE EXCEPTION 'Template not found' USING ERRCODE = 'no_data_found';
  END IF;
  UPDATE public.project_templates SET usage_count = usage_count + 1
   WHERE id = template_uuid RETURNING usage_count INTO n;
  RETURN n;
END
$$;

-- Security journal -----------------------------------------------------------------------

-- Audit rows older than 180 days; the journal is kept, not edited, so only an administrator
-- may thin it.
CREATE FUNCTION public.cleanup_old_audit_logs() RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  n integer;
BEGIN
  PERFORM private.require_admin();
  DELETE FROM public.audit_logs WHERE created_at < now() - interval '180 days';
  GET DIAGNOSTICS n = ROW_COUNT;
  RETURN n;
END
$$;

-- Flags for a sign-in compared with the account's history. The fingerprint arrives already
-- hashed (SHA-256). New-place flags only make sense once the account has signed in before.
CREATE FUNCTION public.detect_suspicious_login(p_user_id uuid, p_ip_address text DEFAULT NULL,
                                               p_device_fingerprint text DEFAULT NULL,
                                               p_country text DEFAULT NULL)
RETURNS text[]
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  flags text[] := '{}';
  known boolean;
  user_email text;
BEGIN
  IF p_user_id IS DISTINCT FROM auth.uid() AND NOT private.is_admin() THEN
    RAISE EXCEPTION 'only the signed-in user''s logins can be checked'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT email INTO user_email FROM auth.users WHERE id = p_user_id;
  known := EXISTS (SELECT 1 FROM public.login_history
                    WHERE user_id = p_user_id AND status = 'success');
  IF known AND p_ip_address IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM public.login_history
        WHERE user_id = p_user_id AND status = 'success' AND ip_address = p_ip_address) THEN
    flags := array_append(flags, 'new_ip');
  END IF;
  IF known AND p_country IS NOT NULL
     AND EXISTS (SELECT 1 FROM public.login_history
                  WHERE user_id = p_user_id AND status = 'success' AND country IS NOT NULL)
     AND NOT EXISTS (SELECT 1 FROM public.login_history
                      WHERE user_id = p_user_id AND status = 'success' AND country = p_country) THEN
    flags := array_append(flags, 'new_country');
  END IF;
  IF known AND p_device_fingerprint IS NOT NULL AND NOT EXISTS (
       SELECT 1 FROM public.trusted_devices
        WHERE user_id = p_user_id AND device_fingerprint = p_device_fingerprint AND is_active) THEN
    flags := array_append(flags, 'new_device');
  END IF;
  IF (SELECT count(*) FROM public.login_history
       WHERE status = 'failed' AND created_at > now() - interval '1 hour'
         AND (user_id = p_user_id OR lower(email) = lower(user_email))) >= 5 THEN
    flags := array_append(flags, 'multiple_failed_attempts');
  END IF;
  RETURN flags;
END
$$;

-- Administration -------------------------------------------------------------------------

-- Rows soft-deleted more than 30 days ago, removed for good, counted per table.
CREATE FUNCTION public.cleanup_old_soft_deleted()
RETURNS TABLE (table_name text, deleted_count bigint)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  t text;
BEGIN
  PERFORM private.require_admin();
  FOREACH t IN ARRAY ARRAY['tasks', 'notes', 'folders', 'tags', 'boards', 'board_columns',
                           'timeblocks', 'project_templates', 'comments', 'voice_notes'] LOOP
    EXECUTE format('WITH gone AS (DELETE FROM public.%I WHERE deleted_at < now() - interval ''30 days'' RETURNING 1)
                    SELECT count(*) FROM gone', t) INTO deleted_count;
    table_name := t;
    RETURN NEXT;
  END LOOP;
END
$$;

-- Id-like columns of tables read by sequential scans that no index starts with.
CREATE FUNCTION public.get_missing_indexes()
RETURNS TABLE (table_name text, index_suggestion text, scans bigint, tuples_read bigint,
               tuples_fetched bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM private.require_admin();
  RETURN QUERY
  SELECT s.relname::text,
         format('CREATE INDEX %I ON %I.%I (%I);', s.relname || '_' || a.attname || '_idx',
                s.schemaname, s.relname, a.attname),
         s.seq_scan, s.seq_tup_read, coalesce(s.idx_tup_fetch, 0)
    FROM pg_stat_user_tables s
    JOIN pg_attribute a ON a.attrelid = s.relid AND a.attnum > 0 AND NOT a.attisdropped
   WHERE s.schemaname = 'public'
     AND s.seq_scan > coalesce(s.idx_scan, 0)
     AND s.seq_tup_read > 1000
     AND (a.attname = 'user_id' OR a.attname LIKE '%\_id')
     AND NOT EXISTS (SELECT 1 FROM pg_index i
                      WHERE i.indrelid = s.relid AND i.indkey[0] = a.attnum)
   ORDER BY s.seq_tup_read DESC, s.relname, a.attname;
END
$$;

-- Needs the pg_stat_statements extension (and its library preloaded); without it the answer
-- is empty and a notice says why.
CREATE FUNCTION public.get_slow_queries(min_duration_ms double precision DEFAULT 50)
RETURNS TABLE (query text, calls bigint, total_time double precision, mean_time double precision,
               max_time double precision, stddev_time double precision)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  ext_schema text;
BEGIN
  PERFORM private.require_admin();
  SELECT n.nspname INTO ext_schema
    FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
   WHERE e.extname = 'pg_stat_statements';
  IF ext_schema IS NULL THEN
    RAISE NOTICE 'slow queries unavailable: the pg_stat_statements extension is not installed';
    RETURN;
  END IF;
  BEGIN
    RETURN QUERY EXECUTE format(
      'SELECT s.query, s.calls, s.total_exec_time, s.mean_exec_time, s.max_exec_time, s.stddev_exec_time
         FROM %I.pg_stat_statements s
        WHERE s.dbid = (SELECT oid FROM pg_database WHERE datname = current_database())
          AND s.mean_exec_time > $1
        ORDER BY s.mean_exec_time DESC
        LIMIT 100', ext_schema) USING min_duration_ms;
  EXCEPTION WHEN OTHERS THEN
    RAISE NOTICE 'slow queries unavailable: %', SQLERRM;
  END;
END
$$;

CREATE FUNCTION public.get_table_sizes()
RETURNS TABLE (table_name text, total_size text, table_size text, indexes_size text,
               row_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM private.require_admin();
  RETURN QUERY
  SELECT c.relname::text,
         pg_size_pretty(pg_total_relation_size(c.oid)),
         pg_size_pretty(pg_relation_size(c.oid)),
         pg_size_pretty(pg_indexes_size(c.oid)),
         coalesce(s.n_live_tup, 0)
    FROM pg_class c
    JOIN pg_namespace n ON n.oid = c.relnamespace
    LEFT JOIN pg_stat_user_tables s ON s.relid = c.oid
   WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p')
   ORDER BY pg_total_relation_size(c.oid) DESC;
END
$$;

CREATE FUNCTION public.refresh_all_materialized_views() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  v record;
BEGIN
  PERFORM private.require_admin();
  FOR v IN SELECT schemaname, matviewname FROM pg_matviews WHERE schemaname = 'public' LOOP
    EXECUTE format('REFRESH MATERIALIZED VIEW %I.%I', v.schemaname, v.matviewname);
  END LOOP;
END
$$;

-- pg_stat_statements is created when the server offers it; it reports only once its library
-- is preloaded, which is the deployment's choice.
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_stat_statements') THEN
    CREATE EXTENSION IF NOT EXISTS pg_stat_statements WITH SCHEMA extensions;
  END IF;
EXCEPTION WHEN OTHERS THEN
  RAISE NOTICE 'pg_stat_statements not created: %', SQLERRM;
END
$$;

REVOKE ALL ON FUNCTION
  public.upsert_presence(uuid, text, uuid, text, text), public.cleanup_stale_presence(),
  public.create_version_snapshot(text, uuid, uuid, jsonb, text),
  public.get_version_diff(text, uuid, integer, integer), public.increment_template_usage(uuid),
  public.cleanup_old_audit_logs(), public.detect_suspicious_login(uuid, text, text, text),
  public.cleanup_old_soft_deleted(), public.get_missing_indexes(),
  public.get_slow_queries(double precision), public.get_table_sizes(),
  public.refresh_all_materialized_views()
  FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION
  public.upsert_presence(uuid, text, uuid, text, text), public.cleanup_stale_presence(),
  public.create_version_snapshot(text, uuid, uuid, jsonb, text),
  public.get_version_diff(text, uuid, integer, integer), public.increment_template_usage(uuid),
  public.cleanup_old_audit_logs(), public.detect_suspicious_login(uuid, text, text, text),
  public.cleanup_old_soft_deleted(), public.get_missing_indexes(),
  public.get_slow_queries(double precision), public.get_table_sizes(),
  public.refresh_all_materialized_views()
  TO authenticated, service_role;
