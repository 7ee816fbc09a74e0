-- Voice notes: the record of a recording attached to a note (the audio itself is an object of
-- the storage bucket "voice-notes"), with its transcription and AI analysis.

CREATE TABLE public.voice_notes (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL DEFAULT auth.uid() REFERENCES auth.users (id) ON DELETE CASCADE,
  note_id uuid,
  title text,
  audio_url text,
  audio_file_size bigint,
  duration double precision,
  status text NOT NULL DEFAULT 'uploading'
    CHECK (status IN ('recording', 'uploading', 'completed')),
  tags text[] DEFAULT '{}',
  transcription text,
  transcription_timestamps jsonb,
  language text,
  ai_summary text,
  extracted_tasks jsonb,
  version integer NOT NULL DEFAULT 1,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  deleted_at timestamptz
);
CREATE INDEX voice_notes_user_idx ON public.voice_notes (user_id, created_at DESC);
CREATE INDEX voice_notes_note_idx ON public.voice_notes (note_id) WHERE note_id IS NOT NULL;

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.voice_notes
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

ALTER TABLE public.voice_notes ENABLE ROW LEVEL SECURITY;
CREATE POLICY voice_notes_own ON public.voice_notes FOR ALL TO authenticated
  USING (user_id = (SELECT auth.uid())) WITH CHECK (user_id = (SELECT auth.uid()));

REVOKE ALL ON public.voice_notes FROM PUBLIC, anon, authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.voice_notes TO authenticated;
GRANT ALL ON public.voice_notes TO service_role;
