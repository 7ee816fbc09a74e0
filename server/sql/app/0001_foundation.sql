-- Foundations of the application schema: the private helper schema, pgcrypto, and the
-- shared trigger functions and sealing helpers every later file uses. Text "sealed" here is
-- encrypted with AES-256 (OpenPGP symmetric, integrity-checked) under a key that lives only in
-- the service's secrets and reaches SQL per transaction as the setting orvanta.encryption_key.

CREATE SCHEMA IF NOT EXISTS extensions;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA extensions;

-- Not exposed by the REST layer (only public is); clients may call the few helpers granted
-- below, which views and triggers need, and nothing else.
CREATE SCHEMA IF NOT EXISTS private;
REVOKE ALL ON SCHEMA private FROM PUBLIC;
GRANT USAGE ON SCHEMA private TO authenticated, service_role;

-- Roles a request from a client runs as; triggers use it to tell client writes from the
-- service's own maintenance writes.
CREATE FUNCTION private.is_client_role() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT current_user IN ('anon', 'authenticated')
$$;

CREATE FUNCTION private.is_admin() RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT coalesce(auth.jwt() -> 'app_metadata' ->> 'role', '') = 'admin'
      OR coalesce(auth.jwt() ->> 'role', '') = 'service_role'
$$;

CREATE FUNCTION private.require_admin() RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF NOT private.is_admin() THEN
    RAISE EXCEPTION 'administrator role required'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

CREATE FUNCTION private.set_updated_at() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  -- Clients send their own updated_at (the local record's); keep it when it moves forward so
  -- the device's clock stays authoritative, otherwise stamp the server time.
  IF NEW.updated_at IS NULL OR NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at THEN
    NEW.updated_at := now();
  END IF;
  RETURN NEW;
END
$$;

-- The key: read from the per-transaction setting, never stored. Callable by nobody but the
-- definer helpers below.
CREATE FUNCTION private.encryption_key() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  k text := current_setting('orvanta.encryption_key', true);
BEGIN
  IF k IS NULL OR k = '' THEN
    RAISE EXCEPTION 'encryption key missing: orvanta.encryption_key is not set for this transaction'
      USING ERRCODE = 'object_not_in_prerequisite_state',
            HINT = 'The service sets it per request; a direct connection must SET it first.';
  END IF;
  RETURN k;
END
$$;

-- Sealed text is 'enc:v1:' followed by the base64 of an OpenPGP symmetric message.
-- s2k-mode=1 (salted, single pass): the key is 256 random bits, so an iterated key
-- derivation adds nothing but about 0.5 ms per value.
CREATE FUNCTION private.seal_text(plain text) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
BEGIN
  IF plain IS NULL THEN
    RETURN NULL;
  END IF;
  RETURN 'enc:v1:' || translate(encode(
    pgp_sym_encrypt(plain, private.encryption_key(), 'cipher-algo=aes256, s2k-mode=1'),
    'base64'), E'\n', '');
END
$$;

CREATE FUNCTION private.unseal_text(stored text) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
BEGIN
  IF stored IS NULL OR left(stored, 7) <> 'enc:v1:' THEN
    RETURN stored;
  END IF;
  RETURN pgp_sym_decrypt(decode(substr(stored, 8), 'base64'), private.encryption_key());
EXCEPTION
  WHEN object_not_in_prerequisite_state THEN
    RAISE;
  WHEN OTHERS THEN
    RAISE EXCEPTION 'cannot decrypt stored text: wrong orvanta.encryption_key or corrupt data'
      USING ERRCODE = 'data_corrupted';
END
$$;

-- True when the value is already sealed under the current key (an upsert's EXCLUDED row has
-- been through the insert trigger once already and must not be sealed twice).
CREATE FUNCTION private.is_sealed(stored text) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER AS $$
BEGIN
  IF stored IS NULL OR left(stored, 7) <> 'enc:v1:' THEN
    RETURN false;
  END IF;
  PERFORM pgp_sym_decrypt(decode(substr(stored, 8), 'base64'), private.encryption_key());
  RETURN true;
EXCEPTION
  WHEN object_not_in_prerequisite_state THEN
    RAISE;
  WHEN OTHERS THEN
    RETURN false;
END
$$;

-- Value to store for a text column given the incoming and the stored value: unchanged values
-- and already sealed ones pass, anything else is plain text to seal.
CREATE FUNCTION private.seal_incoming(incoming text, stored text) RETURNS text
LANGUAGE sql VOLATILE AS $$
  SELECT CASE
    WHEN incoming IS NULL THEN NULL
    WHEN incoming IS NOT DISTINCT FROM stored THEN incoming
    WHEN private.is_sealed(incoming) THEN incoming
    ELSE private.seal_text(incoming)
  END
$$;

-- Structured values are sealed as {"sealed": "enc:v1:..."}.
CREATE FUNCTION private.seal_incoming_json(incoming jsonb, stored jsonb) RETURNS jsonb
LANGUAGE sql VOLATILE AS $$
  SELECT CASE
    WHEN incoming IS NULL OR incoming = 'null'::jsonb THEN incoming
    WHEN incoming IS NOT DISTINCT FROM stored THEN incoming
    WHEN jsonb_typeof(incoming) = 'object' AND incoming ? 'sealed'
         AND (SELECT count(*) FROM jsonb_object_keys(incoming)) = 1
         AND jsonb_typeof(incoming -> 'sealed') = 'string'
         AND private.is_sealed(incoming ->> 'sealed') THEN incoming
    ELSE jsonb_build_object('sealed', private.seal_text(incoming::text))
  END
$$;

CREATE FUNCTION private.unseal_json(stored jsonb) RETURNS jsonb
LANGUAGE sql STABLE AS $$
  SELECT CASE
    WHEN jsonb_typeof(stored) = 'object' AND stored ? 'sealed'
         AND jsonb_typeof(stored -> 'sealed') = 'string'
         AND left(stored ->> 'sealed', 7) = 'enc:v1:'
      THEN private.unseal_text(stored ->> 'sealed')::jsonb
    ELSE stored
  END
$$;

-- The definer helpers resolve pgcrypto through a fixed search path naming the schema it
-- actually lives in (extensions here and on hosted projects, possibly public elsewhere).
DO $$
DECLARE
  ext_schema text;
BEGIN
  SELECT n.nspname INTO ext_schema
    FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
   WHERE e.extname = 'pgcrypto';
  EXECUTE format('ALTER FUNCTION private.seal_text(text) SET search_path = pg_catalog, %I', ext_schema);
  EXECUTE format('ALTER FUNCTION private.unseal_text(text) SET search_path = pg_catalog, %I', ext_schema);
  EXECUTE format('ALTER FUNCTION private.is_sealed(text) SET search_path = pg_catalog, %I', ext_schema);
END
$$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA private FROM PUBLIC;
-- Views over sealed columns run as the caller and need to unseal; sealing happens only in
-- definer triggers.
GRANT EXECUTE ON FUNCTION private.unseal_text(text), private.unseal_json(jsonb),
  private.is_client_role(), private.is_admin(), private.require_admin()
  TO authenticated, service_role;
