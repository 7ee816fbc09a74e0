// Queue work for embeddings. A batch is claimed in one short transaction, embedded outside it,
// and each result written back, so two workers (the frame's tick and the management screen)
// never embed the same item and never hold connections while embedding.
#include "api/embeddings.hpp"

#include <sodium.h>

#include "ai/providers/clients.hpp"
#include "api/embedding_store.hpp"
#include "api/vector_cache.hpp"
#include "embedding.hpp"

namespace orvanta::api {
namespace json = boost::json;

namespace {

// The remote provider is used only when the deployment names openai and has a key or is marked
// keyless. Any other setting, other provider names included, uses the local engine.
bool uses_provider(const ApiContext& ctx) {
    return ctx.deployment.embedding_provider == "openai" &&
           (!ctx.deployment.openai_key.empty() || ctx.deployment.openai_keyless);
}

// The model is part of the hashed material, so the same text gets a new hash under another model
// and is embedded again. The digest is libsodium's unkeyed generic hash, returned as hex.
std::string content_hash(const std::string& model, const std::string& text) {
    std::string material = model + "\n" + text;
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(material.data()), material.size(),
                       nullptr, 0);
    char hex[crypto_generichash_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

struct BatchOutcome {
    long processed = 0, failed = 0;
};

// Three steps: claim and read the texts in one transaction, embed with no transaction open, then
// write every outcome in a second transaction.
Expected<BatchOutcome, ApiError> work_batch(ApiContext& ctx, const Caller& caller,
                                            const std::optional<sql::QueueItem>& only) {
    const std::string& user = caller.user_id;
    std::string model = embedding_model(ctx);
    struct Claimed {
        std::vector<sql::QueueItem> items;
        std::vector<sql::ResourceText> texts;
    };
    auto claimed =
        in_tx<Claimed>(ctx, caller, [&](db::Connection& c) -> Expected<Claimed, db::PgError> {
            Claimed out;
            auto items = sql::claim(c, user, k_embedding_batch, only);
            if (!items) return unexpected(items.error());
            out.items = std::move(*items);
            // An empty claim skips the text query.
            if (out.items.empty()) return out;
            auto texts = sql::texts(c, user, out.items, model);
            if (!texts) return unexpected(texts.error());
            out.texts = std::move(*texts);
            return out;
        });
    if (!claimed) return unexpected(claimed.error());
    BatchOutcome outcome;
    if (claimed->items.empty()) return outcome;

    // Texts whose embedding is already current need no new one.
    std::vector<const sql::ResourceText*> to_embed;
    std::vector<std::string> inputs, hashes;
    for (const auto& t : claimed->texts) {
        std::string hash = content_hash(model, t.text);
        // Text that has not changed is not sent, but its item is still marked done below.
        if (hash == t.stored_hash) continue;
        to_embed.push_back(&t);
        inputs.push_back(t.text);
        hashes.push_back(hash);
    }
    // Starts as an empty success so the write step runs even with nothing to embed. A failed call
    // is kept and applied to each item instead of returning early, which would leave the claimed
    // items processing until the stale interval passes.
    Expected<Embeddings, ApiError> vectors = Embeddings{};
    // One request for all texts; vectors->vectors[k] belongs to inputs[k].
    if (!inputs.empty()) vectors = embed_texts(ctx, inputs);

    auto written = in_tx<BatchOutcome>(
        ctx, caller, [&](db::Connection& c) -> Expected<BatchOutcome, db::PgError> {
            BatchOutcome o;
            for (const auto& item : claimed->items) {
                const sql::ResourceText* text = nullptr;
                for (const auto& t : claimed->texts)
                    if (t.resource_type == item.resource_type && t.resource_id == item.resource_id)
                        text = &t;
                if (!text) {  // deleted since it was queued
                    if (auto r = sql::forget(c, user, item); !r) return unexpected(r.error());
                    continue;
                }
                // k indexes to_embed, and with it hashes and the returned vectors. An item whose
                // text is not in to_embed had an unchanged hash and is only marked done.
                std::size_t k = 0;
                while (k < to_embed.size() && to_embed[k] != text) ++k;
                if (k < to_embed.size()) {
                    if (!vectors) {
                        // The error message is stored as last_error; mark_failed sets pending or
                        // failed from the attempt count.
                        if (auto r = sql::mark_failed(c, item.id, vectors.error().error); !r)
                            return unexpected(r.error());
                        ++o.failed;
                        continue;
                    }
                    if (auto r = sql::store_embedding(c, user, *text, model, vectors->vectors[k],
                                                      hashes[k]);
                        !r)
                        return unexpected(r.error());
                }
                if (auto r = sql::mark_done(c, item.id); !r) return unexpected(r.error());
                ++o.processed;
            }
            // Processed also counts items marked done with unchanged text, so the cache can be
            // cleared when no vector changed.
            if (o.processed > 0)
                if (auto r = sql::clear_search_cache(c, user); !r) return unexpected(r.error());
            return o;
        });
    if (!written) return unexpected(written.error());
    // The in-memory vectors are invalidated only after the write committed, so a reload sees the
    // new rows.
    if (written->processed > 0) ctx.vectors.invalidate(user);
    return *written;
}

// Checks the 8-4-4-4-12 layout with dashes at 8, 13, 18 and 23 and hex digits of either case. A
// bad id is rejected here as a 400 instead of failing the ::uuid cast, which in_tx would turn into
// a 500.
bool valid_uuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

}  // namespace

std::string embedding_model(const ApiContext& ctx) {
    return uses_provider(ctx) ? ctx.deployment.embedding_model
                              : std::string(ai::local::k_embedding_model);
}

Expected<Embeddings, ApiError> embed_texts(const ApiContext& ctx,
                                           const std::vector<std::string>& texts) {
    Embeddings out;
    // The local engine embeds one text at a time and sets no token count.
    if (!uses_provider(ctx)) {
        for (const auto& t : texts) out.vectors.push_back(ai::local::embed(t));
        return out;
    }
    ai::providers::Endpoint at{ctx.deployment.openai_base_url, ctx.deployment.openai_key};
    auto r = ai::providers::openai::embed(at, ctx.deployment.embedding_model, texts);
    if (!r) {
        // With no retry delay from the provider, the client is told 30 seconds.
        if (r.error().what == ai::providers::ProviderError::kind::rate_limited)
            return unexpected(rate_limited(r.error().retry_after_seconds.value_or(30)));
        // Any other provider failure becomes a 502 whose message includes the provider's message.
        return unexpected(
            ApiError{502,
                     "Le service d'embeddings n'a pas pu répondre : " + r.error().message,
                     "Embedding provider failed",
                     {}});
    }
    out.vectors = std::move(r->vectors);
    out.tokens = r->usage.total();
    return out;
}

Expected<json::object, ApiError> embeddings_generate(ApiContext& ctx, const Caller& caller,
                                                     const json::object& body) {
    // A missing or non-string field becomes an empty string, which the checks below reject.
    auto field = [&](const char* k) {
        const json::value* v = body.if_contains(k);
        return v && v->is_string() ? std::string(v->as_string()) : std::string();
    };
    sql::QueueItem item{"", field("resourceType"), field("resourceId")};
    if (item.resource_type != "task" && item.resource_type != "note")
        return unexpected(bad_request("resourceType doit valoir \"task\" ou \"note\"."));
    if (!valid_uuid(item.resource_id))
        return unexpected(bad_request("resourceId doit être un UUID."));
    // Queued in its own committed transaction, so the claim in work_batch sees the row.
    auto queued = in_tx<bool>(ctx, caller, [&](db::Connection& c) {
        return sql::enqueue(c, caller.user_id, item.resource_type, item.resource_id);
    });
    if (!queued) return unexpected(queued.error());
    if (!*queued)
        return unexpected(ApiError{404, "Ressource introuvable.", "Resource not found", {}});
    // Only the type and id of `item` are used for the claim. If another worker holds the item,
    // nothing is claimed and the reply says processed 0.
    auto done = work_batch(ctx, caller, item);
    if (!done) return unexpected(done.error());
    return json::object{{"queued", true},
                        {"processed", done->processed},
                        {"failed", done->failed},
                        {"model", embedding_model(ctx)}};
}

Expected<json::object, ApiError> embeddings_pending(ApiContext& ctx, const Caller& caller) {
    auto n = in_tx<long>(ctx, caller,
                         [&](db::Connection& c) { return sql::pending_count(c, caller.user_id); });
    if (!n) return unexpected(n.error());
    return json::object{{"pending", *n}};
}

Expected<json::object, ApiError> embeddings_process(ApiContext& ctx, const Caller& caller) {
    // One batch only, of at most k_embedding_batch items.
    auto done = work_batch(ctx, caller, std::nullopt);
    if (!done) return unexpected(done.error());
    return json::object{{"processed", done->processed}, {"failed", done->failed}};
}

Expected<json::object, ApiError> embeddings_queue_all(ApiContext& ctx, const Caller& caller) {
    std::string model = embedding_model(ctx);
    auto n = in_tx<long>(
        ctx, caller, [&](db::Connection& c) { return sql::enqueue_all(c, caller.user_id, model); });
    if (!n) return unexpected(n.error());
    return json::object{{"queued", *n}};
}

Expected<json::object, ApiError> embeddings_stats(ApiContext& ctx, const Caller& caller) {
    std::string model = embedding_model(ctx);
    auto s = in_tx<sql::EmbeddingStats>(
        ctx, caller, [&](db::Connection& c) { return sql::stats(c, caller.user_id, model); });
    if (!s) return unexpected(s.error());
    // The counts without embeddings are differences: 10 notes with 7 embedded give
    // notesWithoutEmbeddings 3.
    return json::object{{"totalNotes", s->total_notes},
                        {"notesWithEmbeddings", s->notes_with},
                        {"notesWithoutEmbeddings", s->total_notes - s->notes_with},
                        {"totalTasks", s->total_tasks},
                        {"tasksWithEmbeddings", s->tasks_with},
                        {"tasksWithoutEmbeddings", s->total_tasks - s->tasks_with},
                        {"pendingQueue", s->pending}};
}

}  // namespace orvanta::api
