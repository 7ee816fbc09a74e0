// Audio transcription; see transcribe.hpp.
#include "api/transcribe.hpp"

#include "ai/providers/clients.hpp"
#include "api/ai_store.hpp"
#include "http/multipart.hpp"

namespace orvanta::api {
namespace json = boost::json;

Expected<json::object, ApiError> transcribe(ApiContext& ctx, const Caller& caller,
                                            const http::Request& req) {
    auto boundary = http::form_boundary(req.header("content-type"));
    auto parts = boundary ? http::parse_form(req.body, *boundary) : std::nullopt;
    const http::FormPart* file = parts ? http::find_part(*parts, "audio") : nullptr;
    if (!file || file->bytes.empty())
        return unexpected(
            bad_request("Le formulaire doit contenir un fichier audio (champ \"audio\")."));
    const auto& d = ctx.deployment;
    auto profile = in_tx<sql::AiProfile>(
        ctx, caller, [&](db::Connection& c) { return sql::load_ai_profile(c, caller.user_id); });
    if (!profile) return unexpected(profile.error());
    bool deployment_pays = profile->openai_key.empty();
    if (deployment_pays && d.openai_key.empty() && !d.openai_keyless)
        return unexpected(
            ApiError{503,
                     "Transcription indisponible : aucun service de reconnaissance "
                     "vocale n'est configuré. Ajoutez votre clé OpenAI dans le profil, "
                     "ou configurez OPENAI_API_KEY (ou ORVANTA_OPENAI_BASE_URL vers un "
                     "serveur compatible) sur le serveur.",
                     "Transcription not available",
                     {}});
    if (deployment_pays) {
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
    ai::providers::FilePart part{"file", file_name.empty() ? "audio.webm" : file_name,
                                 file->content_type.empty() ? "audio/webm" : file->content_type,
                                 std::string(file->bytes)};
    auto t = ai::providers::openai::transcribe(at, d.transcription_model, part);
    if (!t) {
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
    return json::object{{"text", t->text},
                        {"segments", t->segments},
                        {"language", t->language},
                        {"provider", "openai"}};
}

}  // namespace orvanta::api
