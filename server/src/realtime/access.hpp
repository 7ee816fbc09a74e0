// Who may do what on the realtime socket: the socket's API key and each join's access token
// are verified like a REST caller's, the channel of a note admits only those who may read the
// note, and a row change reaches a subscriber only when row-level security shows it the row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/catalog.hpp"
#include "db/pool.hpp"
#include "db/request_tx.hpp"
#include "realtime/change.hpp"
#include "util/expected.hpp"

namespace orvanta::realtime {

std::int64_t now_seconds();

/// What a member is told when it may not (or no longer) read the note of its channel.
inline constexpr std::string_view k_no_note_access = "You do not have access to this note";
/// What a message is told when its check cannot be queued.
inline constexpr std::string_view k_busy = "The service is busy, try again";

/// The channel name without the client's "realtime:" prefix.
std::string_view sub_topic(std::string_view topic);

/// The note id of a `collaboration:<note id>` channel; nullopt for any other channel.
std::optional<std::string> note_of_topic(std::string_view topic);

struct Identity {
    db::Principal who;
    std::int64_t expires_at = 0;  // 0: no expiry (API keys)
    std::string group;            // equal for callers whom row-level security treats alike
};

/// The socket's key: the install's anon or service-role key.
Expected<Identity, std::string> verify_api_key(const std::string& apikey, const std::string& secret,
                                               std::int64_t now);

/// A join's or refresh's token (a user's JWT, or an API key), checked under the socket's key.
Expected<Identity, std::string> verify_token(const std::string& apikey, const std::string& token,
                                             const std::string& secret, std::int64_t now);

/// Whether `who` may read the note `note_id` (owner or share), asked of the database as that
/// caller.
bool may_read_note(db::Pool& pool, const std::string& key, const db::Principal& who,
                   const std::string& note_id);

/// Whether `who` may see the changed row. INSERT and UPDATE: the row is selected by its
/// primary key as that caller, so row-level security decides. DELETE leaves no row to ask
/// about, so only the row's own user (its `user_id`, else its `id`) is told; so is that user
/// of an INSERT or UPDATE whose row a later change has already taken out of sight.
bool may_see_change(db::Pool& pool, const std::string& key, const db::SchemaCache& catalogs,
                    const db::Principal& who, const Change& change);

}  // namespace orvanta::realtime
