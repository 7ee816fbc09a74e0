// Audio transcription; see transcribe.hpp.
#include "api/transcribe.hpp"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "ai/providers/clients.hpp"
#include "ai/speech/speech_engine.hpp"
#include "api/ai_store.hpp"
#include "http/multipart.hpp"

namespace orvanta::api {
namespace json = boost::json;
namespace speech = ai::speech;

namespace {

// Appended to the 503 for a missing model, this tells the user how to set up a transcription
// provider instead.
const char* const k_provider_hint =
    "ajoutez votre clé OpenAI dans le profil, ou configurez OPENAI_API_KEY (ou "
    "ORVANTA_OPENAI_BASE_URL vers un serveur compatible) sur le serveur.";

/// The process's built-in recogniser, made on first use. Models are read from Debian's
/// pocketsphinx-en-us and ORVANTA_SPEECH_MODELS; a recognition keeps a core busy, so no more
/// run at once per model than there are cores (up to four).
speech::SpeechEngine& local_engine() {
    // A function-local static, so the engine is built once, on first use, and the construction is
    // thread-safe. The worker count is the core count clamped to 1–4. hardware_concurrency can
    // return 0, which the clamp turns into 1, and 16 cores give 4.
    static speech::SpeechEngine engine(
        [] {
            speech::ModelFolders folders;
            // An ORVANTA_SPEECH_MODELS that is set but empty is ignored, like one that is unset.
            if (const char* root = std::getenv("ORVANTA_SPEECH_MODELS"); root && *root)
                folders.custom_root = root;
            return folders;
        }(),
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    return engine;
}

// Only spaces and tabs are trimmed, not line breaks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

/// The form's "language" field when sent; else the first language the caller's browser asks
/// for (its interface language is the best guess at what was spoken); else English.
std::string spoken_language(const std::vector<http::FormPart>& parts, const http::Request& req) {
    // A language field that is blank after trimming counts as absent, so the code falls back to
    // the header.
    if (const auto* field = http::find_part(parts, "language");
        field && !trim(field->bytes).empty())
        return std::string(trim(field->bytes));
    std::string accept = req.header("accept-language");
    std::string_view first = accept;
    // Keeps the first entry up to ',' and then drops its ";q=" weight. "fr-CH;q=0.9,en" gives
    // "fr-CH", and "de;q=0.8" gives "de".
    first = trim(first.substr(0, first.find(',')));
    first = trim(first.substr(0, first.find(';')));
    // Only the header's value is checked with normalise_language. An empty value, "*" or a
    // language it does not accept falls back to "en" rather than failing, while the form field is
    // passed on as sent.
    if (first.empty() || first == "*" || !speech::normalise_language(first)) return "en";
    return std::string(first);
}

// Bad-language and unreadable audio become 400, a recording that is too long becomes 413, and a
// missing model becomes 503 with the provider hint. Timeouts, engine failures and any other kind
// end in server_error.
ApiError speech_failure(const speech::SpeechError& e) {
    using kind = speech::SpeechError::kind;
    switch (e.what) {
        case kind::bad_language:
        case kind::unreadable:
            return bad_request(e.message);
        case kind::too_long:
            return {413, e.message, "Recording too long", {}};
        case kind::no_model:
            return {503,
                    "Transcription indisponible. " + e.message + " Ou bien, " + k_provider_hint,
                    "Transcription not available",
                    {}};
        case kind::timed_out:
        case kind::engine_failed:
            break;
    }
    return server_error(e.message);
}

/// The built-in engine: no provider, no credits; the answer names the engine and its model.
Expected<json::object, ApiError> transcribe_locally(ApiContext& ctx, const Caller& caller,
                                                    const std::vector<http::FormPart>& parts,
                                                    const http::FormPart& file,
                                                    const http::Request& req) {
    auto heard = local_engine().transcribe(file.bytes, spoken_language(parts, req));
    if (!heard) {
        spdlog::warn("api: local transcription failed: {} ({})", heard.error().message,
                     heard.error().detail);
        return unexpected(speech_failure(heard.error()));
    }
    // Given a language of "fr-fr", the model is "pocketsphinx-fr-fr", while the response's
    // language keeps only the part before '-', here "fr".
    std::string model = "pocketsphinx-" + heard->language;
    json::array segments;
    for (const auto& s : heard->transcript.segments)
        segments.push_back(
            json::object{{"id", s.id}, {"start", s.start}, {"end", s.end}, {"text", s.text}});
    (void)in_tx<bool>(ctx, caller, [&](db::Connection& c) {
        return sql::record_cost(c, caller.user_id, {"local", model, "transcribe", 0, 0, 0, false});
    });
    return json::object{{"text", heard->transcript.text},
                        {"segments", std::move(segments)},
                        {"language", heard->language.substr(0, heard->language.find('-'))},
                        {"provider", "local"},
                        {"model", model}};
}

}  // namespace

Expected<json::object, ApiError> transcribe(ApiContext& ctx, const Caller& caller,
                                            const http::Request& req) {
    auto boundary = http::form_boundary(req.header("content-type"));
    auto parts = boundary ? http::parse_form(req.content(), *boundary) : std::nullopt;
    const http::FormPart* file = parts ? http::find_part(*parts, "audio") : nullptr;
    // A missing or unparsable boundary, an unreadable form, no "audio" part or an empty file all
    // lead to the same 400.
    if (!file || file->bytes.empty())
        return unexpected(
            bad_request("Le formulaire doit contenir un fichier audio (champ \"audio\")."));
    const auto& d = ctx.deployment;
    auto profile = in_tx<sql::AiProfile>(
        ctx, caller, [&](db::Connection& c) { return sql::load_ai_profile(c, caller.user_id); });
    if (!profile) return unexpected(profile.error());
    // The deployment pays only when the user has no key of their own.
    bool deployment_pays = profile->openai_key.empty();
    // With no user key, no deployment key and no keyless setting, the built-in recogniser answers
    // without spending credits.
    if (deployment_pays && d.openai_key.empty() && !d.openai_keyless)
        return transcribe_locally(ctx, caller, *parts, *file, req);
    if (deployment_pays) {
        // The credit is spent before calling the provider. An error from in_tx is a database
        // failure, while an empty optional means no credits are left, which gives a 402.
        auto spent = in_tx<std::optional<int>>(ctx, caller, [&](db::Connection& c) {
            return sql::spend_credits(c, caller.user_id, 1);
        });
        if (!spent) return unexpected(spent.error());
        if (!*spent)
            return unexpected(ApiError{402,
                                       "Crédits IA épuisés. Ajoutez votre clé API pour continuer.",
                                       "No AI credits left",
                                       {}});
    }
    ai::providers::Endpoint at{d.openai_base_url,
                               deployment_pays ? d.openai_key : profile->openai_key, 120};
    std::string file_name = file->file_name.value_or("");
    // Uploads without a file name or content type are sent as "audio.webm" with type "audio/webm".
    ai::providers::FilePart part{"file", file_name.empty() ? "audio.webm" : file_name,
                                 file->content_type.empty() ? "audio/webm" : file->content_type,
                                 std::string(file->bytes)};
    auto t = ai::providers::openai::transcribe(at, d.transcription_model, part);
    if (!t) {
        // When the deployment paid, a failed call returns the credit by spending -1. The refund's
        // result is ignored.
        if (deployment_pays)
            (void)in_tx<std::optional<int>>(ctx, caller, [&](db::Connection& c) {
                return sql::spend_credits(c, caller.user_id, -1);
            });
        using kind = ai::providers::ProviderError::kind;
        if (t.error().what == kind::unauthorized)
            return unexpected(
                ApiError{401, "Clé API invalide pour openai.", "Invalid API key", {}});
        if (t.error().what == kind::rate_limited)
            return unexpected(rate_limited(t.error().retry_after_seconds.value_or(30)));
        return unexpected(ApiError{
            502, "La transcription a échoué : " + t.error().message, "Transcription failed", {}});
    }
    (void)in_tx<bool>(ctx, caller, [&](db::Connection& c) {
        return sql::record_cost(c, caller.user_id,
                                {"openai", d.transcription_model, "transcribe", 0, 0, 0, false});
    });
    // Unlike the local answer, this one has no "model" field.
    return json::object{{"text", t->text},
                        {"segments", t->segments},
                        {"language", t->language},
                        {"provider", "openai"}};
}

}  // namespace orvanta::api
