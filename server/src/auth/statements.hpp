// Every SQL statement of the auth service, named. A statement's text is prepared once per
// connection (db::Connection) and reused under that name; values are always bound.
#pragma once

namespace orvanta::auth::sql {

// The user object the client expects, over auth.users u.
#define ORVANTA_USER_JSON                                                                       \
    "json_build_object("                                                                        \
    "'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, 'phone', '',"                  \
    "'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at,"         \
    "'confirmation_sent_at', u.confirmation_sent_at, 'last_sign_in_at', u.last_sign_in_at,"     \
    "'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,"               \
    "'identities', json_build_array(json_build_object("                                         \
    "'identity_id', u.id, 'id', u.id::text, 'user_id', u.id, 'provider', 'email',"              \
    "'email', u.email, 'identity_data', json_build_object('sub', u.id::text, 'email', u.email," \
    "'email_verified', u.email_confirmed_at IS NOT NULL),"                                      \
    "'created_at', u.created_at, 'updated_at', u.updated_at,"                                   \
    "'last_sign_in_at', u.last_sign_in_at)),"                                                   \
    "'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', u.is_anonymous)"

// Yields one row with the user object as text, or no row when the id is unknown.
inline constexpr const char* user_json =
    "SELECT " ORVANTA_USER_JSON "::text FROM auth.users u WHERE u.id = $1::uuid";
// Always one row. It holds the page as a JSON array ordered by created_at ('[]' when empty,
// through coalesce) and the count of all users regardless of LIMIT and OFFSET. For example, LIMIT
// 50 OFFSET 100 over 120 users gives 20 entries and 120.
inline constexpr const char* list_users =
    "SELECT coalesce(json_agg(x.j ORDER BY x.c), '[]')::text, (SELECT count(*) FROM auth.users) "
    "FROM (SELECT " ORVANTA_USER_JSON
    " AS j, u.created_at AS c FROM auth.users u "
    "ORDER BY u.created_at LIMIT $1::bigint OFFSET $2::bigint) x";
#undef ORVANTA_USER_JSON

// Sign-up and confirmation.
inline constexpr const char* lock_user_by_email =
    "SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE lower(email) = $1 FOR UPDATE";
// The app metadata is fixed to the email provider. The user metadata is the sign-up data cast to
// jsonb. Returns the new id.
inline constexpr const char* insert_user =
    "INSERT INTO auth.users(email, encrypted_password, raw_app_meta_data, raw_user_meta_data) "
    "VALUES ($1, $2, '{\"provider\":\"email\",\"providers\":[\"email\"]}', $3::jsonb) RETURNING id";
// A new sign-up for an address nobody confirmed: the new registrant's credential replaces the
// old one's, whose sessions and pending links and codes end with it.
inline constexpr const char* replace_unconfirmed_user =
    "WITH u AS (UPDATE auth.users SET encrypted_password = $2, raw_user_meta_data = $3::jsonb, "
    "updated_at = now() WHERE id = $1::uuid AND email_confirmed_at IS NULL RETURNING id), "
    "s AS (DELETE FROM auth.sessions WHERE user_id IN (SELECT id FROM u)), "
    "t AS (DELETE FROM auth.one_time_tokens WHERE user_id IN (SELECT id FROM u)) "
    "DELETE FROM auth.flow_state WHERE user_id IN (SELECT id FROM u)";
// Returns the user id and the redirect_to of the newest signup token (highest t.id), which is NULL
// when there is none. Confirmed users match no row.
inline constexpr const char* unconfirmed_user_by_email =
    "SELECT u.id, (SELECT t.redirect_to FROM auth.one_time_tokens t WHERE t.user_id = u.id "
    "AND t.token_type = 'signup' ORDER BY t.id DESC LIMIT 1) "
    "FROM auth.users u WHERE lower(u.email) = $1 AND u.email_confirmed_at IS NULL";
// The returned id is stored in the signup token, which links the mailed link to this challenge.
inline constexpr const char* insert_flow_state =
    "INSERT INTO auth.flow_state(user_id, code_challenge, code_challenge_method, "
    "authentication_method) VALUES ($1::uuid, $2, $3, 'email/signup') RETURNING id";
inline constexpr const char* drop_signup_tokens =
    "DELETE FROM auth.one_time_tokens WHERE user_id = $1::uuid AND token_type = 'signup'";
// $4 is NULL when sign-up had no PKCE challenge.
inline constexpr const char* insert_signup_token =
    "INSERT INTO auth.one_time_tokens(user_id, token_type, token_hash, redirect_to, flow_state_id) "
    "VALUES ($1::uuid, 'signup', $2, $3, $4::uuid)";
// Answered in the user JSON as confirmation_sent_at.
inline constexpr const char* mark_confirmation_sent =
    "UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1::uuid";
// Deleting and returning in one statement makes the link single use: of two concurrent clicks,
// only one DELETE gets the row. The fourth column is the freshness test, with $2 counted in hours.
inline constexpr const char* spend_signup_token =
    "DELETE FROM auth.one_time_tokens WHERE token_hash = $1 AND token_type = 'signup' "
    "RETURNING user_id, redirect_to, flow_state_id, "
    "created_at > now() - make_interval(hours => $2::int)";
// coalesce keeps the first confirmation time if this runs again for a confirmed user.
inline constexpr const char* confirm_user =
    "UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), "
    "updated_at = now() WHERE id = $1::uuid";
// spend_auth_code later finds this row by the same hash.
inline constexpr const char* set_auth_code =
    "UPDATE auth.flow_state SET auth_code_hash = $1, auth_code_issued_at = now() "
    "WHERE id = $2::uuid";

// Sessions and grants.
inline constexpr const char* token_claims_of_user =
    "SELECT email, raw_app_meta_data::text, raw_user_meta_data::text, is_anonymous "
    "FROM auth.users WHERE id = $1::uuid";
// The new id becomes the JWT's session_id claim and groups every refresh token of this sign-in.
inline constexpr const char* insert_session =
    "INSERT INTO auth.sessions(user_id) VALUES ($1::uuid) RETURNING id";
// parent_id is NULL for a session's first token. On rotation it holds the previous token's id,
// which forms a chain inside one session.
inline constexpr const char* insert_refresh_token =
    "INSERT INTO auth.refresh_tokens(token_hash, user_id, session_id, parent_id) "
    "VALUES ($1, $2::uuid, $3::uuid, $4::bigint)";
// Answered in the user JSON and in each identity as last_sign_in_at.
inline constexpr const char* mark_signed_in =
    "UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid";
// Also returns unconfirmed users, so the password grant checks the password before it reveals the
// confirmation state.
inline constexpr const char* credential_by_email =
    "SELECT id, encrypted_password, email_confirmed_at IS NOT NULL FROM auth.users "
    "WHERE lower(email) = $1";
// A wrong password for an existing account, journalled by the service with the client address.
// As the sign-in screen records it: the typed address, no user id.
inline constexpr const char* journal_failed_sign_in =
    "WITH j AS (INSERT INTO public.login_history(email, status, failure_reason, ip_address) "
    "VALUES ($2, 'failed', $3, $4)) "
    "UPDATE public.profiles SET failed_login_count = failed_login_count + 1, "
    "last_failed_login_at = now() WHERE id = $1::uuid";
// FOR UPDATE makes two refreshes of the same token wait on each other. The second then reads
// revoked = true and is treated as reuse.
inline constexpr const char* lock_refresh_token =
    "SELECT id, user_id, session_id, revoked FROM auth.refresh_tokens "
    "WHERE token_hash = $1 FOR UPDATE";
// The row is kept rather than deleted, so a later presentation of the same token is recognised as
// reuse.
inline constexpr const char* revoke_refresh_token =
    "UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = $1::bigint";
// Only the timestamp changes; it marks the session as last refreshed now.
inline constexpr const char* touch_session =
    "UPDATE auth.sessions SET updated_at = now() WHERE id = $1::uuid";
// Uses the same single-use pattern as spend_signup_token, with the freshness test in minutes ($2).
inline constexpr const char* spend_auth_code =
    "DELETE FROM auth.flow_state WHERE auth_code_hash = $1 RETURNING user_id, code_challenge, "
    "code_challenge_method, auth_code_issued_at > now() - make_interval(mins => $2::int)";

// The signed-in user's own endpoints. A session counts as a recent sign-in for `$3` seconds.
inline constexpr const char* session_of_user =
    "SELECT created_at > now() - make_interval(secs => $3::int) FROM auth.sessions "
    "WHERE id = $1::uuid AND user_id = $2::uuid";
// Locks the user row, so two password changes for one user cannot interleave between the check and
// the write.
inline constexpr const char* lock_credential =
    "SELECT encrypted_password FROM auth.users WHERE id = $1::uuid FOR UPDATE";
inline constexpr const char* set_password =
    "UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1::uuid";
// jsonb || merges top-level keys: {"a":1,"b":2} merged with {"b":3} gives {"a":1,"b":3}. Nested
// objects are replaced whole.
inline constexpr const char* merge_user_metadata =
    "UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
    "updated_at = now() WHERE id = $1::uuid";
// The user_id filter stops a token from ending another user's session. A NULL $1 matches nothing.
inline constexpr const char* end_session =
    "DELETE FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid";
// IS DISTINCT FROM is used rather than <>, so a NULL $1 ends every session of the user instead of
// none.
inline constexpr const char* end_other_sessions =
    "DELETE FROM auth.sessions WHERE user_id = $2::uuid AND id IS DISTINCT FROM $1::uuid";
// Ends every session of the user, including the caller's.
inline constexpr const char* end_all_sessions =
    "DELETE FROM auth.sessions WHERE user_id = $1::uuid";
// Has no user filter. Its caller takes the id from the stored refresh-token row.
inline constexpr const char* end_session_family = "DELETE FROM auth.sessions WHERE id = $1::uuid";

// The admin API.
inline constexpr const char* admin_insert_user =
    "INSERT INTO auth.users(email, encrypted_password, email_confirmed_at, raw_app_meta_data, "
    "raw_user_meta_data) VALUES ($1, $2, CASE WHEN $3 THEN now() END, $4::jsonb, $5::jsonb) "
    "ON CONFLICT DO NOTHING RETURNING id";
inline constexpr const char* delete_user = "DELETE FROM auth.users WHERE id = $1::uuid";
// Merges top-level keys like merge_user_metadata, but on app metadata.
inline constexpr const char* merge_app_metadata =
    "UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data || $2::jsonb, "
    "updated_at = now() WHERE id = $1::uuid";

}  // namespace orvanta::auth::sql
