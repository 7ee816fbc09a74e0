-- Checks of the application schema at the SQL level, run inside one transaction that is
-- rolled back: row-level security between two users and anon, sealed task and note text and
-- the decrypting views, shares, profile privacy and provider keys, administrator-only
-- procedures, and the triggers the front end relies on. Any failed check raises and stops
-- psql (ON_ERROR_STOP); the last line printed on success is "schema checks passed".
\set ON_ERROR_STOP 1
\set QUIET 1
BEGIN;

INSERT INTO auth.users (id, email) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', 'alice@example.test'),
  ('bbbbbbbb-0000-4000-8000-000000000002', 'bob@example.test');
SELECT set_config('orvanta.encryption_key', repeat('ab', 32), true);

CREATE FUNCTION pg_temp.act_as(who text, app_role text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('request.jwt.claims', json_build_object(
    'sub', CASE who WHEN 'alice' THEN 'aaaaaaaa-0000-4000-8000-000000000001'
                    WHEN 'bob' THEN 'bbbbbbbb-0000-4000-8000-000000000002' END,
    'role', 'authenticated', 'email', who || '@example.test',
    'app_metadata', json_build_object('provider', 'email', 'role', app_role))::text, true);
  PERFORM set_config('role', 'authenticated', true);
END
$$;
GRANT EXECUTE ON FUNCTION pg_temp.act_as(text, text) TO authenticated, anon;

-- Profiles exist from sign-up with the starting credits.
DO $$
BEGIN
  IF (SELECT count(*) FROM public.profiles WHERE ai_credits = 10) IS DISTINCT FROM 2 THEN
    RAISE EXCEPTION 'profiles were not created with 10 credits for new users';
  END IF;
END $$;

-- Alice writes a task and a note in plain text, as the front end does.
SELECT pg_temp.act_as('alice') \gset
INSERT INTO public.tasks (id, user_id, title, description, status, priority, column_id, version)
VALUES ('11111111-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001',
        'Write the quarterly report', 'Numbers from finance', 'todo', 'high',
        'cccccccc-0000-4000-8000-000000000001', 1);
INSERT INTO public.notes (id, user_id, title, content, content_blocks)
VALUES ('22222222-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001',
        'Meeting notes', '# Agenda', '{"blocks": [{"type": "paragraph", "content": "secret plan"}], "version": 1}');

DO $$
DECLARE
  t record;
  n record;
BEGIN
  SELECT title, description, moved_to_column_at INTO t FROM public.tasks;
  IF t.title NOT LIKE 'enc:v1:%' OR t.description NOT LIKE 'enc:v1:%' OR t.title LIKE '%quarterly%' THEN
    RAISE EXCEPTION 'task text is stored in the clear: %', t.title;
  END IF;
  IF t.moved_to_column_at IS NULL THEN
    RAISE EXCEPTION 'moved_to_column_at not set for a task created in a column';
  END IF;
  SELECT * INTO t FROM public.tasks_decrypted;
  IF t.title IS DISTINCT FROM 'Write the quarterly report' OR t.description IS DISTINCT FROM 'Numbers from finance' THEN
    RAISE EXCEPTION 'tasks_decrypted does not give the plain text back: %', t.title;
  END IF;
  SELECT content_blocks::text AS raw INTO n FROM public.notes;
  IF n.raw LIKE '%secret plan%' THEN
    RAISE EXCEPTION 'note block document is stored in the clear';
  END IF;
  SELECT * INTO n FROM public.notes_decrypted;
  IF n.title IS DISTINCT FROM 'Meeting notes' OR n.content IS DISTINCT FROM '# Agenda'
     OR n.content_blocks #>> '{blocks,0,content}' IS DISTINCT FROM 'secret plan' THEN
    RAISE EXCEPTION 'notes_decrypted does not give the note back: % %', n.title, n.content_blocks;
  END IF;
END $$;

-- Whole-record upsert (the task store's update) and partial updates keep one layer of sealing.
INSERT INTO public.tasks (id, user_id, title, description, status, priority, column_id, version)
VALUES ('11111111-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001',
        'Write the annual report', 'Numbers from finance', 'in-progress', 'high',
        'cccccccc-0000-4000-8000-000000000001', 2)
ON CONFLICT (id) DO UPDATE SET title = EXCLUDED.title, description = EXCLUDED.description,
  status = EXCLUDED.status, column_id = EXCLUDED.column_id, version = EXCLUDED.version,
  moved_to_column_at = EXCLUDED.moved_to_column_at;
UPDATE public.tasks SET deleted_at = now(), moved_to_column_at = '2001-01-01'
 WHERE id = '11111111-0000-4000-8000-000000000001';
UPDATE public.notes SET content_blocks = content_blocks, title = 'Meeting notes (edited)';
DO $$
DECLARE
  t record;
BEGIN
  SELECT * INTO t FROM public.tasks_decrypted;
  IF t.title IS DISTINCT FROM 'Write the annual report' OR t.description IS DISTINCT FROM 'Numbers from finance'
     OR t.status IS DISTINCT FROM 'in-progress' OR t.deleted_at IS NULL THEN
    RAISE EXCEPTION 'upsert or partial update broke the sealed text: % / %', t.title, t.description;
  END IF;
  IF t.moved_to_column_at < '2020-01-01' THEN
    RAISE EXCEPTION 'a client could overwrite moved_to_column_at';
  END IF;
  IF (SELECT content_blocks #>> '{blocks,0,content}' FROM public.notes_decrypted) IS DISTINCT FROM 'secret plan'
     OR (SELECT title FROM public.notes_decrypted) IS DISTINCT FROM 'Meeting notes (edited)' THEN
    RAISE EXCEPTION 'note update broke the sealed document';
  END IF;
END $$;
UPDATE public.tasks SET deleted_at = NULL;

-- Without the key nothing is sealed or unsealed, with a clear error.
DO $$
BEGIN
  PERFORM set_config('orvanta.encryption_key', '', true);
  BEGIN
    PERFORM title FROM public.tasks_decrypted;
    RAISE EXCEPTION 'reading tasks_decrypted without a key did not fail';
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    IF SQLERRM NOT LIKE '%orvanta.encryption_key%' THEN
      RAISE EXCEPTION 'missing-key error does not name the setting: %', SQLERRM;
    END IF;
  END;
  BEGIN
    INSERT INTO public.tasks (title) VALUES ('no key');
    RAISE EXCEPTION 'writing a task without a key did not fail';
  EXCEPTION WHEN object_not_in_prerequisite_state THEN
    NULL;
  END;
  PERFORM set_config('orvanta.encryption_key', repeat('ab', 32), true);
END $$;

-- Bob sees none of Alice's rows and changes none of them.
SELECT pg_temp.act_as('bob') \gset
DO $$
DECLARE
  n integer;
BEGIN
  IF (SELECT count(*) FROM public.tasks_decrypted) + (SELECT count(*) FROM public.notes_decrypted)
     + (SELECT count(*) FROM public.tasks) + (SELECT count(*) FROM public.profiles) IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'bob sees rows that are not his (only his own profile is expected)';
  END IF;
  UPDATE public.tasks SET title = 'hijacked';
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n IS DISTINCT FROM 0 THEN RAISE EXCEPTION 'bob updated alice''s task'; END IF;
  DELETE FROM public.notes;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n IS DISTINCT FROM 0 THEN RAISE EXCEPTION 'bob deleted alice''s note'; END IF;
  BEGIN
    INSERT INTO public.tasks (id, user_id, title) VALUES
      ('11111111-0000-4000-8000-000000000001', 'bbbbbbbb-0000-4000-8000-000000000002', 'steal')
    ON CONFLICT (id) DO UPDATE SET title = EXCLUDED.title;
    RAISE EXCEPTION 'bob upserted over alice''s task';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  BEGIN
    INSERT INTO public.task_folders (task_id, folder_id)
    VALUES ('11111111-0000-4000-8000-000000000001', 'dddddddd-0000-4000-8000-000000000001');
    RAISE EXCEPTION 'bob linked alice''s task into a folder';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  -- Other users show in public_profiles only once they work together.
  IF (SELECT count(*) FROM public.public_profiles WHERE email = 'alice@example.test') IS DISTINCT FROM 0 THEN
    RAISE EXCEPTION 'public_profiles lists a stranger';
  END IF;
END $$;

-- A read share shows the task; a write share lets Bob edit it without taking it over.
SELECT pg_temp.act_as('alice') \gset
INSERT INTO public.shares (resource_type, resource_id, owner_id, shared_with_user_id, permission)
VALUES ('task', '11111111-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001',
        'bbbbbbbb-0000-4000-8000-000000000002', 'read');
SELECT pg_temp.act_as('bob') \gset
DO $$
DECLARE
  n integer;
BEGIN
  IF (SELECT title FROM public.tasks_decrypted) IS DISTINCT FROM 'Write the annual report' THEN
    RAISE EXCEPTION 'a read share does not show the task to its recipient';
  END IF;
  IF (SELECT count(*) FROM public.public_profiles WHERE email = 'alice@example.test') IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'public_profiles does not list the user who shared';
  END IF;
  UPDATE public.tasks SET status = 'done';
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n IS DISTINCT FROM 0 THEN RAISE EXCEPTION 'a read share allowed an update'; END IF;
  INSERT INTO public.comments (resource_type, resource_id, user_id, content)
  VALUES ('task', '11111111-0000-4000-8000-000000000001', 'bbbbbbbb-0000-4000-8000-000000000002', 'Looks good');
END $$;
SELECT pg_temp.act_as('alice') \gset
UPDATE public.shares SET permission = 'write';
SELECT pg_temp.act_as('bob') \gset
INSERT INTO public.tasks (id, user_id, title, status, priority, version)
VALUES ('11111111-0000-4000-8000-000000000001', 'bbbbbbbb-0000-4000-8000-000000000002',
        'Annual report, reviewed', 'done', 'high', 3)
ON CONFLICT (id) DO UPDATE SET user_id = EXCLUDED.user_id, title = EXCLUDED.title,
  status = EXCLUDED.status, version = EXCLUDED.version;
SELECT pg_temp.act_as('alice') \gset
DO $$
DECLARE
  t record;
BEGIN
  SELECT * INTO t FROM public.tasks_decrypted;
  IF t.title IS DISTINCT FROM 'Annual report, reviewed' OR t.user_id IS DISTINCT FROM 'aaaaaaaa-0000-4000-8000-000000000001' THEN
    RAISE EXCEPTION 'shared write failed or moved ownership: % %', t.title, t.user_id;
  END IF;
  IF (SELECT count(*) FROM public.comments) IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'the owner does not see the recipient''s comment';
  END IF;
END $$;

-- Profiles: credits are not the client's to set; provider keys never come back.
DO $$
BEGIN
  BEGIN
    UPDATE public.profiles SET ai_credits = 1000;
    RAISE EXCEPTION 'a client raised its own AI credits';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  UPDATE public.profiles SET custom_api_key = 'sk-test-secret-123', api_key_updated_at = now();
  IF (SELECT custom_api_key FROM public.profiles) IS DISTINCT FROM '********' THEN
    RAISE EXCEPTION 'the stored OpenAI key is readable: %', (SELECT custom_api_key FROM public.profiles);
  END IF;
  BEGIN
    PERFORM * FROM private.provider_keys;
    RAISE EXCEPTION 'a client can read the sealed provider keys';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  BEGIN
    PERFORM private.provider_key('aaaaaaaa-0000-4000-8000-000000000001', 'openai');
    RAISE EXCEPTION 'a client can unseal a provider key';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  UPDATE public.profiles SET preferences = '{"language": "en"}';
  IF (SELECT custom_api_key FROM public.profiles) IS DISTINCT FROM '********' THEN
    RAISE EXCEPTION 'an unrelated profile update lost the key';
  END IF;
END $$;
RESET ROLE;
DO $$
BEGIN
  IF (SELECT sealed_key FROM private.provider_keys) LIKE '%sk-test-secret%' THEN
    RAISE EXCEPTION 'provider key stored in the clear';
  END IF;
END $$;
SET LOCAL ROLE service_role;
DO $$
BEGIN
  IF private.provider_key('aaaaaaaa-0000-4000-8000-000000000001', 'openai') IS DISTINCT FROM 'sk-test-secret-123' THEN
    RAISE EXCEPTION 'the service cannot unseal the stored key';
  END IF;
END $$;
RESET ROLE;

-- Administrator-only procedures.
SELECT pg_temp.act_as('alice') \gset
DO $$
BEGIN
  BEGIN
    PERFORM * FROM public.get_table_sizes();
    RAISE EXCEPTION 'get_table_sizes ran for a non-administrator';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  BEGIN
    PERFORM * FROM public.cleanup_old_soft_deleted();
    RAISE EXCEPTION 'cleanup_old_soft_deleted ran for a non-administrator';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
END $$;
SELECT pg_temp.act_as('alice', 'admin') \gset
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM public.get_table_sizes() WHERE table_name = 'tasks') THEN
    RAISE EXCEPTION 'get_table_sizes lists no tasks table for an administrator';
  END IF;
  PERFORM * FROM public.get_slow_queries(50);
  PERFORM * FROM public.get_missing_indexes();
  PERFORM public.refresh_all_materialized_views();
  IF (SELECT count(*) FROM public.cleanup_old_soft_deleted()) < 10 THEN
    RAISE EXCEPTION 'cleanup_old_soft_deleted does not report per table';
  END IF;
END $$;

-- Versions, template usage and tag counters.
SELECT pg_temp.act_as('alice') \gset
DO $$
DECLARE
  v public.resource_versions;
  diff jsonb;
BEGIN
  v := public.create_version_snapshot('task', '11111111-0000-4000-8000-000000000001',
         'aaaaaaaa-0000-4000-8000-000000000001', '{"title": "a", "status": "todo"}', NULL);
  v := public.create_version_snapshot('task', '11111111-0000-4000-8000-000000000001',
         'aaaaaaaa-0000-4000-8000-000000000001', '{"title": "a", "status": "done"}', 'Before rollback');
  IF v.version_number IS DISTINCT FROM 2 THEN
    RAISE EXCEPTION 'snapshot numbering: got %', v.version_number;
  END IF;
  diff := public.get_version_diff('task', '11111111-0000-4000-8000-000000000001', 1, 2);
  IF diff -> 'changed_fields' IS DISTINCT FROM '["status"]' OR (diff ->> 'version_to')::int IS DISTINCT FROM 2 THEN
    RAISE EXCEPTION 'version diff wrong: %', diff;
  END IF;
  BEGIN
    diff := public.get_version_diff('task', '11111111-0000-4000-8000-000000000001', 1, 9);
    RAISE EXCEPTION 'a diff with a missing version did not fail';
  EXCEPTION WHEN no_data_found THEN NULL;
  END;

  INSERT INTO public.tags (id, name) VALUES ('33333333-0000-4000-8000-000000000001', 'urgent');
  INSERT INTO public.task_tags (task_id, tag_id)
  VALUES ('11111111-0000-4000-8000-000000000001', '33333333-0000-4000-8000-000000000001')
  ON CONFLICT DO NOTHING;
  INSERT INTO public.tags (id, name, usage_count) VALUES ('33333333-0000-4000-8000-000000000001', 'urgent', 0)
  ON CONFLICT (id) DO UPDATE SET name = EXCLUDED.name, usage_count = EXCLUDED.usage_count;
  IF (SELECT usage_count FROM public.tags) IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'tag usage count not kept from links';
  END IF;

  BEGIN
    INSERT INTO public.project_templates (name, is_predefined) VALUES ('Fake official', true);
    RAISE EXCEPTION 'a client published an official template';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  INSERT INTO public.project_templates (id, name) VALUES ('44444444-0000-4000-8000-000000000001', 'Launch');
  IF public.increment_template_usage('44444444-0000-4000-8000-000000000001') IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'increment_template_usage did not count';
  END IF;
END $$;

-- Anonymous callers get nothing, not even the sign-in journal (the service writes failures).
RESET ROLE;
SELECT set_config('request.jwt.claims', '{"role": "anon"}', true);
SET LOCAL ROLE anon;
DO $$
DECLARE
  t text;
BEGIN
  BEGIN
    INSERT INTO public.login_history (email, status, failure_reason)
    VALUES ('alice@example.test', 'failed', 'Invalid login credentials');
    RAISE EXCEPTION 'anon can write the sign-in journal';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
  FOREACH t IN ARRAY ARRAY['tasks', 'tasks_decrypted', 'notes_decrypted', 'profiles',
                           'public_profiles', 'login_history', 'shares', 'folders'] LOOP
    BEGIN
      EXECUTE format('SELECT count(*) FROM public.%I', t);
      RAISE EXCEPTION 'anon can read %', t;
    EXCEPTION WHEN insufficient_privilege THEN NULL;
    END;
  END LOOP;
END $$;
RESET ROLE;

ROLLBACK;
\echo schema checks passed
