-- Insight and AI: the embeddings of tasks and notes with the queue of resources waiting for
-- one, semantic search logs and cached search answers, the AI answer cache and per-request
-- cost tracking. The service's /api/ endpoints write these rows as service_role (setting
-- user_id); users may read their own, and clear their own AI cache.

CREATE TABLE public.embeddings (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  model text NOT NULL,
  dimensions integer NOT NULL,
  -- Similarity is computed in the service; the vector is stored as is.
  embedding real[] NOT NULL,
  -- Hash of the text embedded, to skip work when it did not change.
  content_hash text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (resource_type, resource_id),
  CHECK (array_length(embedding, 1) = dimensions)
);
CREATE INDEX embeddings_user_idx ON public.embeddings (user_id, resource_type);

CREATE TABLE public.embedding_queue (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  resource_type text NOT NULL CHECK (resource_type IN ('task', 'note')),
  resource_id uuid NOT NULL,
  status text NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'processing', 'completed', 'failed')),
  attempts integer NOT NULL DEFAULT 0,
  last_error text,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  processed_at timestamptz,
  -- One entry per resource: asking again puts it back to pending.
  UNIQUE (resource_type, resource_id)
);
CREATE INDEX embedding_queue_user_status_idx ON public.embedding_queue (user_id, status);
CREATE INDEX embedding_queue_pending_idx ON public.embedding_queue (created_at)
  WHERE status = 'pending';

CREATE TABLE public.semantic_search_logs (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  query text NOT NULL,
  resource_type text,
  match_threshold real,
  match_count integer,
  results_count integer,
  cached boolean DEFAULT false,
  tokens_used integer DEFAULT 0,
  duration_ms integer,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX semantic_search_logs_user_idx ON public.semantic_search_logs (user_id, created_at DESC);

CREATE TABLE public.semantic_search_cache (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  -- Hash of query, resource type, threshold and count.
  query_hash text NOT NULL,
  response jsonb NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  expires_at timestamptz NOT NULL,
  UNIQUE (user_id, query_hash)
);
CREATE INDEX semantic_search_cache_expiry_idx ON public.semantic_search_cache (expires_at);

CREATE TABLE public.ai_cache (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  prompt_hash text NOT NULL,
  endpoint text,
  model text,
  response jsonb NOT NULL,
  tokens_used integer DEFAULT 0,
  hit_count integer NOT NULL DEFAULT 0,
  created_at timestamptz NOT NULL DEFAULT now(),
  expires_at timestamptz NOT NULL,
  UNIQUE (user_id, prompt_hash)
);
CREATE INDEX ai_cache_expiry_idx ON public.ai_cache (expires_at);

CREATE TABLE public.ai_cost_tracking (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  provider text NOT NULL,
  model text NOT NULL,
  endpoint text,
  input_tokens integer NOT NULL DEFAULT 0,
  output_tokens integer NOT NULL DEFAULT 0,
  total_tokens integer NOT NULL DEFAULT 0,
  estimated_cost numeric(12, 6) NOT NULL DEFAULT 0,
  currency text NOT NULL DEFAULT 'EUR',
  cached boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX ai_cost_tracking_user_idx ON public.ai_cost_tracking (user_id, created_at DESC);

CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.embeddings
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();
CREATE TRIGGER d_updated_at BEFORE UPDATE ON public.embedding_queue
  FOR EACH ROW EXECUTE FUNCTION private.set_updated_at();

ALTER TABLE public.embeddings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.embedding_queue ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.semantic_search_logs ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.semantic_search_cache ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.ai_cache ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.ai_cost_tracking ENABLE ROW LEVEL SECURITY;

CREATE POLICY embeddings_read_own ON public.embeddings FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY embedding_queue_read_own ON public.embedding_queue FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY semantic_search_logs_read_own ON public.semantic_search_logs FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY semantic_search_cache_read_own ON public.semantic_search_cache FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY ai_cache_read_own ON public.ai_cache FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY ai_cache_delete_own ON public.ai_cache FOR DELETE TO authenticated
  USING (user_id = (SELECT auth.uid()));
CREATE POLICY ai_cost_tracking_read_own ON public.ai_cost_tracking FOR SELECT TO authenticated
  USING (user_id = (SELECT auth.uid()));

REVOKE ALL ON public.embeddings, public.embedding_queue, public.semantic_search_logs,
  public.semantic_search_cache, public.ai_cache, public.ai_cost_tracking
  FROM PUBLIC, anon, authenticated;
GRANT SELECT ON public.embeddings, public.embedding_queue, public.semantic_search_logs,
  public.semantic_search_cache, public.ai_cache, public.ai_cost_tracking TO authenticated;
GRANT DELETE ON public.ai_cache TO authenticated;
GRANT ALL ON public.embeddings, public.embedding_queue, public.semantic_search_logs,
  public.semantic_search_cache, public.ai_cache, public.ai_cost_tracking TO service_role;
