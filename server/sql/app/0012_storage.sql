-- The file store's metadata: buckets with their limits and one row per stored object. The bytes
-- live outside the database; the rows say who owns an object and which media type it has, and
-- their policies keep each user to the folder named after their id. Written to also apply where
-- a storage schema with these tables exists already (the tables are then left as they are).

CREATE SCHEMA IF NOT EXISTS storage;

CREATE TABLE IF NOT EXISTS storage.buckets (
  id text PRIMARY KEY,
  name text NOT NULL UNIQUE,
  public boolean NOT NULL DEFAULT false,
  file_size_limit bigint,
  allowed_mime_types text[],
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS storage.objects (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  bucket_id text NOT NULL REFERENCES storage.buckets (id),
  name text NOT NULL,
  owner uuid,
  content_type text NOT NULL,
  size bigint NOT NULL CHECK (size >= 0),
  cache_control text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  -- The arbiter between two uploads of one name: the second insert waits, then fails.
  UNIQUE (bucket_id, name)
);

-- Voice recordings are personal: a private bucket (no public URL answers), 25 MiB per object
-- (an hour of speech at the recorder's usual bit rates), audio only.
INSERT INTO storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
VALUES ('voice-notes', 'voice-notes', false, 26214400, ARRAY['audio/*'])
ON CONFLICT (id) DO NOTHING;

ALTER TABLE storage.buckets ENABLE ROW LEVEL SECURITY;
ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;

GRANT USAGE ON SCHEMA storage TO authenticated, service_role;
GRANT SELECT, INSERT, UPDATE, DELETE ON storage.objects TO authenticated;
GRANT ALL ON storage.objects, storage.buckets TO service_role;

-- Owners reach their own folder "<user id>/..." of the voice-note bucket and nothing else.
DO $$
DECLARE
  own text := $p$bucket_id = 'voice-notes' AND split_part(name, '/', 1) = (SELECT auth.uid())::text$p$;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_policies
                  WHERE schemaname = 'storage' AND tablename = 'objects'
                    AND policyname = 'voice_notes_owner_read') THEN
    EXECUTE format('CREATE POLICY voice_notes_owner_read ON storage.objects FOR SELECT '
                   'TO authenticated USING (%s)', own);
    EXECUTE format('CREATE POLICY voice_notes_owner_insert ON storage.objects FOR INSERT '
                   'TO authenticated WITH CHECK (%s)', own);
    EXECUTE format('CREATE POLICY voice_notes_owner_update ON storage.objects FOR UPDATE '
                   'TO authenticated USING (%s) WITH CHECK (%s)', own, own);
    EXECUTE format('CREATE POLICY voice_notes_owner_delete ON storage.objects FOR DELETE '
                   'TO authenticated USING (%s)', own);
  END IF;
END
$$;
