-- Change feed for live channels: an AFTER trigger on each table with subscribers sends
-- pg_notify('orvanta_realtime', {schema, table, type, record, old_record, commit_timestamp});
-- the service fans it out to the subscribers allowed to see the row. NOTIFY payloads stop at
-- 8000 bytes, so a record over 7000 bytes is cut to its primary key and flagged "truncated".

CREATE SCHEMA IF NOT EXISTS realtime;

CREATE OR REPLACE FUNCTION realtime.notify_change() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  rec jsonb := CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END;
  old_rec jsonb := CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END;
  payload jsonb;
  truncated boolean := false;
  key_cols text[];
BEGIN
  payload := jsonb_build_object('schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME,
                                'type', TG_OP, 'record', rec, 'old_record', old_rec,
                                'commit_timestamp', now());
  IF octet_length(payload::text) > 7000 THEN
    SELECT array_agg(a.attname::text) INTO key_cols
      FROM pg_index i
      JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)
     WHERE i.indrelid = TG_RELID AND i.indisprimary;
    IF rec IS NOT NULL THEN
      SELECT jsonb_object_agg(k, rec -> k) INTO rec FROM unnest(key_cols) k;
    END IF;
    IF old_rec IS NOT NULL THEN
      SELECT jsonb_object_agg(k, old_rec -> k) INTO old_rec FROM unnest(key_cols) k;
    END IF;
    truncated := true;
    payload := jsonb_build_object('schema', TG_TABLE_SCHEMA, 'table', TG_TABLE_NAME,
                                  'type', TG_OP, 'record', rec, 'old_record', old_rec,
                                  'commit_timestamp', now(), 'truncated', true);
  END IF;
  PERFORM pg_notify('orvanta_realtime', payload::text);
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION realtime.notify_change() FROM PUBLIC;

-- Channels of the front end: "ai-credits-changes" (profiles) and "resource_notifications".
CREATE TRIGGER realtime_notify AFTER INSERT OR UPDATE OR DELETE ON public.profiles
  FOR EACH ROW EXECUTE FUNCTION realtime.notify_change();
CREATE TRIGGER realtime_notify AFTER INSERT OR UPDATE OR DELETE ON public.resource_notifications
  FOR EACH ROW EXECUTE FUNCTION realtime.notify_change();
