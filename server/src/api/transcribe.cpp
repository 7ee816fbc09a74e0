// Audio transcription; see transcribe.hpp.
#include "api/transcribe.hpp"

#include "ai/providers/clients.hpp"
#include "api/ai_store.hpp"

namespace orvanta::api {
namespace json = boost::json;

std::optional<UploadedFile> multipart_file(const std::string& content_type_header,
                                           const std::string& body, std::string_view field) {
    auto b = content_type_header.find("boundary=");
    if (content_type_header.rfind("multipart/form-data", 0) != 0 || b == std::string::npos)
        return std::nullopt;
    std::string boundary = content_type_header.substr(b + 9);
    if (auto semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
    if (boundary.size() > 1 && boundary.front() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty()) return std::nullopt;
    std::string delimiter = "--" + boundary;
    std::size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
        std::size_t head_start = pos + delimiter.size();
        if (body.compare(head_start, 2, "--") == 0) break;  // closing delimiter
        head_start += 2;                                    // CRLF after the delimiter
        std::size_t head_end = body.find("\r\n\r\n", head_start);
        if (head_end == std::string::npos) break;
        std::size_t next = body.find("\r\n" + delimiter, head_end + 4);
        if (next == std::string::npos) break;
        std::string head = body.substr(head_start, head_end - head_start);
        std::string lower_head = http::lower(head);
        std::string wanted = "name=\"" + std::string(field) + "\"";
        if (lower_head.find("content-disposition: form-data") != std::string::npos &&
            head.find(wanted) != std::string::npos) {
            UploadedFile f;
            if (auto fn = head.find("filename=\""); fn != std::string::npos)
                f.file_name = head.substr(fn + 10, head.find('"', fn + 10) - fn - 10);
            if (auto ct = lower_head.find("content-type:"); ct != std::string::npos) {
                auto end = head.find("\r\n", ct);
                f.content_type = head.substr(
                    ct + 13, end == std::string::npos ? std::string::npos : end - ct - 13);
                f.content_type.erase(0, f.content_type.find_first_not_of(' '));
            }
            f.bytes = body.substr(head_end + 4, next - head_end - 4);
            return f;
        }
        pos = next + 2;
    }
    return std::nullopt;
}

Expected<json::object, ApiError> transcribe(ApiContext& ctx, const Caller& caller,
                                            const http::Request& req) {
    auto file = multipart_file(req.header("content-type"), req.body, "audio");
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
    ai::providers::FilePart part{"file", file->file_name.empty() ? "audio.webm" : file->file_name,
                                 file->content_type.empty() ? "audio/webm" : file->content_type,
                                 std::move(file->bytes)};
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
