// Folding, tokenising and sentence splitting for French and English text. The stop-word lists
// are the function words of both languages; they also drive the language guess.
#include "text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

#include "utf8.hpp"

namespace orvanta::ai::local {
namespace {

// ASCII spelling of U+00C0..U+00FF ("" keeps the character).
constexpr std::array<const char*, 64> k_latin1 = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// Latin Extended-A as ranges of code points sharing one ASCII spelling.
struct fold_range {
    // Inclusive bounds: a code point maps to `ascii` when first <= cp <= last.
    char32_t first, last;
    const char* ascii;
};
// Ranges do not overlap, so fold's scan over every entry finds at most one match. Besides Latin
// Extended-A, the last three ranges turn typographic apostrophes and hyphens into ASCII "'" and
// "-". That lets folded tokens match the ASCII entries of k_elisions.
constexpr std::array<fold_range, 25> k_latin_ext = {{
    {0x100, 0x105, "a"},   {0x106, 0x10D, "c"},  {0x10E, 0x111, "d"},   {0x112, 0x11B, "e"},
    {0x11C, 0x123, "g"},   {0x124, 0x127, "h"},  {0x128, 0x131, "i"},   {0x132, 0x133, "ij"},
    {0x134, 0x135, "j"},   {0x136, 0x138, "k"},  {0x139, 0x142, "l"},   {0x143, 0x14B, "n"},
    {0x14C, 0x151, "o"},   {0x152, 0x153, "oe"}, {0x154, 0x159, "r"},   {0x15A, 0x161, "s"},
    {0x162, 0x167, "t"},   {0x168, 0x173, "u"},  {0x174, 0x175, "w"},   {0x176, 0x178, "y"},
    {0x179, 0x17E, "z"},   {0x17F, 0x17F, "s"},  {0x2018, 0x2019, "'"}, {0x02BC, 0x02BC, "'"},
    {0x2010, 0x2011, "-"},
}};

// Entries are folded forms (lower case, no accents) because is_stopword compares its argument
// unchanged, so callers must fold first. Repeated entries collapse in the set.
const std::unordered_set<std::string_view>& stopwords() {
    static const std::unordered_set<std::string_view> words = {
        // French
        "le", "la", "les", "l", "un", "une", "des", "du", "de", "d", "au", "aux", "et", "ou",
        "mais", "donc", "ni", "car", "ce", "cet", "cette", "ces", "c", "ca", "cela", "ceci", "il",
        "ils", "elle", "elles", "on", "je", "j", "tu", "nous", "vous", "me", "m", "te", "t", "se",
        "s", "lui", "leur", "leurs", "mon", "ma", "mes", "ton", "ta", "tes", "son", "sa", "ses",
        "notre", "nos", "votre", "vos", "qui", "que", "qu", "quoi", "dont", "y", "en", "ne", "n",
        "pas", "plus", "moins", "tres", "tout", "tous", "toute", "toutes", "est", "sont", "etre",
        "a", "ai", "as", "avons", "avez", "ont", "etait", "sera", "pour", "par", "sur", "sous",
        "dans", "avec", "sans", "entre", "vers", "chez", "comme", "si", "alors", "aussi", "bien",
        "deja", "encore", "meme", "puis", "ensuite", "apres", "avant", "pendant", "quand",
        "lorsque", "parce", "afin", "non", "oui", "fait", "faut", "peu", "sont", "cet", "celui",
        "celle",
        // English
        "the", "an", "and", "or", "but", "of", "to", "in", "at", "for", "from", "by", "with",
        "without", "is", "are", "was", "were", "be", "been", "being", "it", "its", "this", "that",
        "these", "those", "i", "you", "he", "she", "we", "they", "my", "your", "our", "their",
        "them", "his", "her", "if", "then", "than", "so", "not", "no", "do", "does", "did", "have",
        "has", "had", "will", "would", "can", "could", "should", "may", "might", "there", "here",
        "what", "which", "who", "whom", "when", "where", "why", "how", "all", "any", "each", "some",
        "just", "also", "very", "into", "about", "over", "after", "before", "up", "down", "out",
        "is", "am"};
    return words;
}

// detect_language compares folded, elision-stripped tokens with these lists, one point per
// occurrence.
constexpr std::array<std::string_view, 24> k_french_markers = {
    "le",  "la",  "les",  "des", "du",    "est",  "et",   "une", "pour", "dans", "que", "qui",
    "pas", "sur", "avec", "ce",  "cette", "nous", "vous", "je",  "il",   "sont", "au",  "aux"};
constexpr std::array<std::string_view, 20> k_english_markers = {
    "the", "and", "is", "are", "of",  "to", "with", "for", "this", "that",
    "we",  "you", "it", "be",  "was", "in", "on",   "not", "have", "will"};

// Folded words that may end with a period without ending a sentence in split_sentences, e.g. "cf."
// or "p." in "voir p. 4".
constexpr std::array<std::string_view, 14> k_abbreviations = {
    "m", "mme", "mr", "mrs", "dr", "ex", "cf", "p", "vs", "st", "no", "env", "min", "max"};

// French elisions cut from the front of a folded token ("l'equipe" → "equipe").
constexpr std::array<std::string_view, 13> k_elisions = {
    "l'", "d'",  "j'",     "n'",      "s'",      "c'",     "m'",
    "t'", "qu'", "jusqu'", "lorsqu'", "puisqu'", "quoiqu'"};

}  // namespace

// Lowers ASCII A–Z and replaces accented Latin letters with their ASCII spelling from k_latin1 or
// k_latin_ext ("Étude" → "etude"); some letters become two, such as "ae" or "oe". Any other code
// point, including those with an empty k_latin1 entry, is lowered with utf8::to_lower. The byte
// length can change, so offsets into the folded text do not match the original.
std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = utf8::next(text, pos);
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
            continue;
        }
        const char* ascii = nullptr;
        if (cp >= 0xC0 && cp <= 0xFF) {
            ascii = k_latin1[cp - 0xC0];
            if (*ascii == '\0') ascii = nullptr;
        } else {
            for (const auto& r : k_latin_ext) {
                if (cp >= r.first && cp <= r.last) ascii = r.ascii;
            }
        }
        if (ascii != nullptr) {
            out += ascii;
        } else {
            utf8::append(out, utf8::to_lower(cp));
        }
    }
    return out;
}

// Splits text into runs of word characters and returns views into `text` with their byte offsets.
// An apostrophe or hyphen stays inside a word only between two word characters, so "e-commerce"
// and "peut-être" are one word each, while in "fin -" the hyphen is dropped. `last_end` keeps a
// trailing joiner out of the span.
std::vector<word_span> word_spans(std::string_view text) {
    std::vector<word_span> words;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    std::size_t last_end = 0;  // end of the last word character of the current word
    while (pos < text.size()) {
        std::size_t here = pos;
        char32_t cp = utf8::next(text, pos);
        if (utf8::is_word_char(cp)) {
            if (start == std::string_view::npos) start = here;
            last_end = pos;
            continue;
        }
        // An apostrophe or hyphen joins two words only when a word character follows at once.
        bool joiner = utf8::is_apostrophe(cp) || cp == '-' || cp == 0x2010 || cp == 0x2011;
        if (joiner && start != std::string_view::npos && pos < text.size()) {
            std::size_t peek = pos;
            if (utf8::is_word_char(utf8::next(text, peek))) continue;
        }
        if (start != std::string_view::npos) {
            words.push_back({text.substr(start, last_end - start), start});
            start = std::string_view::npos;
        }
    }
    if (start != std::string_view::npos)
        words.push_back({text.substr(start, last_end - start), start});
    return words;
}

// The end offset comes from the original word, since folding can change its byte length.
std::vector<folded_word> folded_words(std::string_view text) {
    std::vector<folded_word> out;
    for (const auto& w : word_spans(text))
        out.push_back({fold(w.text), w.offset, w.offset + w.text.size()});
    return out;
}

// Matches a phrase of space-separated folded words against consecutive entries from `at`. It
// returns how many words matched, or 0 on any mismatch or when the words run out first. With words
// "il faut que", matching "il faut" at 0 returns 2. An empty phrase also returns 0. Elisions are
// not stripped here, so phrase words must equal the folded form as written.
std::size_t match_phrase(const std::vector<folded_word>& words, std::size_t at,
                         std::string_view phrase) {
    std::size_t n = 0;
    while (!phrase.empty()) {
        std::size_t space = phrase.find(' ');
        std::string_view part = phrase.substr(0, space);
        if (at + n >= words.size() || words[at + n].folded != part) return 0;
        ++n;
        phrase = space == std::string_view::npos ? std::string_view{} : phrase.substr(space + 1);
    }
    return n;
}

// Folds each word and removes at most one leading elision, and only if something remains after it:
// "qu'il" → "il".
std::vector<std::string> tokens(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& w : word_spans(text)) {
        std::string folded = fold(w.text);
        for (auto elision : k_elisions) {
            if (folded.size() > elision.size() && folded.starts_with(elision)) {
                folded.erase(0, elision.size());
                break;
            }
        }
        out.push_back(std::move(folded));
    }
    return out;
}

bool is_stopword(std::string_view folded) { return stopwords().contains(folded); }

// Keeps, in text order and with repeats, only tokens longer than one byte that are not stop words.
std::vector<std::string> content_tokens(std::string_view text) {
    std::vector<std::string> out;
    for (auto& t : tokens(text)) {
        if (t.size() > 1 && !is_stopword(t)) out.push_back(std::move(t));
    }
    return out;
}

// Strips one trailing "s" or "x" from words over three bytes unless they end in "ss": "projets" →
// "projet", "bureaux" → "bureau", while "process" and "bus" stay.
std::string stem(std::string_view folded) {
    if (folded.size() > 3 && (folded.back() == 's' || folded.back() == 'x') &&
        !folded.ends_with("ss")) {
        return std::string(folded.substr(0, folded.size() - 1));
    }
    return std::string(folded);
}

// Strips ASCII spaces, tabs and line breaks, then the two no-break spaces by their UTF-8 bytes.
// Each removal reruns the full trim, so mixed runs such as space, no-break space, space all go.
// The result is a view into the argument.
std::string_view trim(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // Non-breaking spaces (U+00A0, U+202F) are common around French punctuation.
    while (text.starts_with("\xC2\xA0") || text.starts_with("\xE2\x80\xAF")) {
        text.remove_prefix(text.starts_with("\xC2\xA0") ? 2 : 3);
        text = trim(text);
    }
    while (text.ends_with("\xC2\xA0") || text.ends_with("\xE2\x80\xAF")) {
        text.remove_suffix(text.ends_with("\xC2\xA0") ? 2 : 3);
        text = trim(text);
    }
    return text;
}

// Cuts text into trimmed, non-empty views, and a line break always ends a sentence. ".", "!", "?"
// or "…" end one only when whitespace or the end follows after any run of ".!?", so "3.5" and
// "site.fr" stay whole. A period right after a single letter or a listed abbreviation does not end
// one: "Prêt. Voir p. 4 ici" gives "Prêt." and "Voir p. 4 ici".
std::vector<std::string_view> split_sentences(std::string_view text) {
    std::vector<std::string_view> out;
    auto emit = [&](std::size_t from, std::size_t to) {
        auto s = trim(text.substr(from, to - from));
        if (!s.empty()) out.push_back(s);
    };
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t here = pos;
        char32_t cp = utf8::next(text, pos);
        if (cp == '\n') {
            emit(start, here);
            start = pos;
            continue;
        }
        bool terminator = cp == '.' || cp == '!' || cp == '?' || cp == 0x2026;
        if (!terminator) continue;
        while (pos < text.size() && (text[pos] == '.' || text[pos] == '!' || text[pos] == '?'))
            ++pos;
        // The check reads raw bytes, so only an ASCII space, tab or newline after the punctuation
        // makes a boundary.
        if (pos < text.size() && text[pos] != ' ' && text[pos] != '\n' && text[pos] != '\t')
            continue;
        if (cp == '.') {
            auto before = word_spans(text.substr(start, here - start));
            // The word must touch the period: in "fin ." the last word ends before the space, so
            // the period ends the sentence.
            if (!before.empty() &&
                before.back().offset + before.back().text.size() == here - start) {
                std::string last = fold(before.back().text);
                bool initial =
                    last.size() == 1 && std::isalpha(static_cast<unsigned char>(last[0]));
                if (initial || std::find(k_abbreviations.begin(), k_abbreviations.end(), last) !=
                                   k_abbreviations.end()) {
                    continue;
                }
            }
        }
        emit(start, pos);
        start = pos;
    }
    emit(start, text.size());
    return out;
}

// English wins only with strictly more marker hits, so ties and text without markers give French;
// "the site is ready" scores 2 to 0 for English.
language detect_language(std::string_view text) {
    int fr = 0;
    int en = 0;
    for (const auto& t : tokens(text)) {
        if (std::find(k_french_markers.begin(), k_french_markers.end(), t) !=
            k_french_markers.end())
            ++fr;
        if (std::find(k_english_markers.begin(), k_english_markers.end(), t) !=
            k_english_markers.end())
            ++en;
    }
    return en > fr ? language::en : language::fr;
}

// Upper-cases only the first code point and copies the rest unchanged; an empty input gives an
// empty string.
std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    std::size_t pos = 0;
    char32_t cp = utf8::next(text, pos);
    std::string out;
    utf8::append(out, utf8::to_upper(cp));
    out += text.substr(pos);
    return out;
}

// Lowers the first code point only when the text begins with a word whose second code point is
// unchanged by to_lower: "Préparer le devis" → "préparer le devis", while "API" stays. A
// one-letter first word is always lowered, and text starting with a space or symbol is returned as
// is.
std::string lower_first(std::string_view text) {
    auto words = word_spans(text);
    if (words.empty() || words.front().offset != 0) return std::string(text);
    std::string_view first = words.front().text;
    std::size_t pos = 0;
    char32_t cp = utf8::next(first, pos);
    // "API", "Paris"-like words keep their case: only a capital followed by lower case letters
    // that is a common word gets lowered; an inner capital marks an acronym.
    if (pos < first.size()) {
        std::size_t peek = pos;
        char32_t second = utf8::next(first, peek);
        if (utf8::to_lower(second) != second) return std::string(text);
    }
    std::string out;
    utf8::append(out, utf8::to_lower(cp));
    out += text.substr(pos);
    return out;
}

// Cuts at word ends so that the kept text plus the 3-byte ellipsis fits in max_bytes. For
// "Préparer le devis" (18 bytes) with max_bytes 15, the budget is 12 and the result is "Préparer
// le…". When the first word already ends past the budget, only the ellipsis is returned. With
// max_bytes at 3 or less the budget is 0, and text longer than max_bytes still becomes the 3-byte
// ellipsis.
std::string shorten(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return std::string(text);
    const std::string_view ellipsis = "\xE2\x80\xA6";
    std::size_t budget = max_bytes > ellipsis.size() ? max_bytes - ellipsis.size() : 0;
    std::size_t cut = 0;
    for (const auto& w : word_spans(text)) {
        std::size_t end = w.offset + w.text.size();
        if (end > budget) break;
        cut = end;
    }
    return std::string(trim(text.substr(0, cut))) + std::string(ellipsis);
}

}  // namespace orvanta::ai::local
