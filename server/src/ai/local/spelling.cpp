// Hunspell-backed correction; see spelling.hpp. The text is scanned once: protected ranges (code,
// links, addresses) are found first, then each remaining word is checked and replaced in place.
#include "spelling.hpp"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "text.hpp"
#include "utf8.hpp"

namespace orvanta::ai::local {
namespace {

// Half-open byte range [begin, end) of the text that the checker leaves as written.
struct range {
    std::size_t begin, end;
};

// Throws runtime_error naming the .dic path when either file is missing, so the constructor fails
// unless both files of each pair exist.
std::unique_ptr<Hunspell> load(const std::string& dir, const std::string& name) {
    std::filesystem::path aff = std::filesystem::path(dir) / (name + ".aff");
    std::filesystem::path dic = std::filesystem::path(dir) / (name + ".dic");
    if (!std::filesystem::exists(aff) || !std::filesystem::exists(dic)) {
        throw std::runtime_error("Hunspell dictionary not found: " + dic.string());
    }
    return std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
}

// Makes three independent passes whose ranges may overlap: fenced blocks, backtick spans, then
// whitespace-separated chunks. Later code only asks whether an offset falls in any range, so order
// and overlap do not matter.
std::vector<range> protected_ranges(std::string_view text) {
    std::vector<range> out;
    // Fenced code blocks.
    std::size_t line_start = 0;
    std::optional<std::size_t> fence;
    while (line_start <= text.size()) {
        std::size_t end = text.find('\n', line_start);
        if (end == std::string_view::npos) end = text.size();
        auto line = trim(text.substr(line_start, end - line_start));
        if (line.starts_with("```") || line.starts_with("~~~")) {
            if (fence) {
                // A fenced range runs from the start of the opening line to the end of the closing
                // line. A fence that is never closed protects up to the end of the text.
                out.push_back({*fence, end});
                fence.reset();
            } else {
                fence = line_start;
            }
        }
        if (end == text.size()) break;
        line_start = end + 1;
    }
    if (fence) out.push_back({*fence, text.size()});
    // Inline code.
    for (std::size_t at = text.find('`'); at != std::string_view::npos;) {
        std::size_t close = text.find('`', at + 1);
        // A lone last backtick protects nothing.
        if (close == std::string_view::npos) break;
        out.push_back({at, close + 1});
        at = text.find('`', close + 1);
    }
    // Whitespace-separated chunks that are links, addresses, tags or paths.
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::string_view chunk = text.substr(start, i - start);
        if (chunk.find("://") != std::string_view::npos ||
            chunk.find('@') != std::string_view::npos || chunk.starts_with("www.") ||
            chunk.find('/') != std::string_view::npos ||
            chunk.find('_') != std::string_view::npos ||
            (chunk.size() > 1 && chunk[0] == '#' && chunk[1] != '#')) {
            out.push_back({start, i});
        }
    }
    return out;
}

// Walks back from the word over spaces, list and quote markers, digits, brackets, two listed byte
// values and a check box's x. Reaching the text start, a newline or . ! ? means a sentence start;
// any other char means not. E.g. "- [x] Appeler" gives true, and "voir Paris" gives false.
bool starts_sentence(std::string_view text, std::size_t offset) {
    std::size_t i = offset;
    while (i > 0) {
        unsigned char c = static_cast<unsigned char>(text[i - 1]);
        if (c == '\n') return true;
        if (c == '.' || c == '!' || c == '?') return true;
        bool marker = std::isspace(c) || c == '#' || c == '-' || c == '*' || c == '>' || c == '[' ||
                      c == ']' || c == '"' || c == '(' || std::isdigit(c) || c == 0xAB ||
                      c == 0xC2 || ((c == 'x' || c == 'X') && i >= 2 && text[i - 2] == '[');
        if (!marker) return false;
        --i;
    }
    return true;
}

// True when any code point after the first changes when lowered, which makes correct skip words
// such as "PDF" or "camelCase".
bool has_upper_after_first(std::string_view word) {
    std::size_t pos = 0;
    utf8::next(word, pos);
    while (pos < word.size()) {
        char32_t cp = utf8::next(word, pos);
        if (utf8::to_lower(cp) != cp) return true;
    }
    return false;
}

bool first_is_upper(std::string_view word) {
    std::size_t pos = 0;
    char32_t cp = utf8::next(word, pos);
    return utf8::to_lower(cp) != cp;
}

// When the original word has no occurrence of the sequence in `curly`, every one in the suggestion
// is replaced by a straight "'", so a correction keeps the writer's apostrophe style.
std::string same_apostrophes(std::string suggestion, std::string_view original) {
    const std::string curly = "\xE2\x80\x99";
    if (original.find(curly) == std::string_view::npos) {
        for (std::size_t at; (at = suggestion.find(curly)) != std::string::npos;)
            suggestion.replace(at, 3, "'");
    }
    return suggestion;
}

// Only these words are merged when doubled. The set is a function-local static built on first use.
const std::unordered_set<std::string_view>& doubled_articles() {
    static const std::unordered_set<std::string_view> words = {
        "le", "la", "les", "de", "des", "du", "un", "une", "the", "a", "an", "of", "to"};
    return words;
}

}  // namespace

// Loads fr_FR and en_US from the same directory; a missing file makes the constructor throw.
spell_checker::spell_checker(const std::string& dictionary_dir)
    : m_french(load(dictionary_dir, "fr_FR")), m_english(load(dictionary_dir, "en_US")) {}

spell_checker::~spell_checker() = default;

// Accepts a word that either dictionary knows. m_mutex serialises each use of the two Hunspell
// objects, here and in correct.
bool spell_checker::known(std::string_view word) const {
    std::lock_guard lock(m_mutex);
    std::string w(word);
    return m_french->spell(w) || m_english->spell(w);
}

// The output is built by appending each untouched span of the text, from `copied` up to a changed
// word, followed by the replacement. Corrections keep offsets into the original text. The primary
// dictionary follows the language detected for the whole text.
spell_checker::result spell_checker::correct(std::string_view text) const {
    result out;
    auto guarded = protected_ranges(text);
    auto is_guarded = [&](std::size_t offset) {
        return std::any_of(guarded.begin(), guarded.end(),
                           [&](const range& r) { return offset >= r.begin && offset < r.end; });
    };
    Hunspell& primary = detect_language(text) == language::fr ? *m_french : *m_english;
    Hunspell& secondary = &primary == m_french.get() ? *m_english : *m_french;

    // The lock is taken only after the protected ranges are found, since that step uses no
    // Hunspell object, and it is held for the whole scan.
    std::lock_guard lock(m_mutex);
    std::size_t copied = 0;
    std::string previous_word;
    std::size_t previous_end = 0;
    for (const auto& w : word_spans(text)) {
        std::string_view word = w.text;
        std::string folded = fold(word);
        // "le le" → "le": only articles and prepositions, never "nous nous" and the like.
        bool same_line =
            text.substr(previous_end, w.offset - previous_end).find_first_not_of(" ") ==
            std::string_view::npos;
        // The comparison uses folded words, so "Le le" is merged too. For "le le le": previous_end
        // is 2 and the second word starts at 3, so "le" is appended and copied jumps to 5.
        // previous_word stays "le", so the third word is dropped as well, giving "le". Any
        // non-space char in the gap prevents the merge.
        if (folded == previous_word && same_line && doubled_articles().contains(folded) &&
            !is_guarded(w.offset)) {
            out.text += text.substr(copied, previous_end - copied);
            out.corrections.push_back({w.offset, std::string(word), ""});
            copied = w.offset + word.size();
            previous_end = copied;
            continue;
        }
        previous_word = folded;
        previous_end = w.offset + word.size();

        // Words left as written: protected text, one-byte words, words with digits, words with a
        // capital after the first letter, and capitalised words away from a sentence start.
        bool skip =
            is_guarded(w.offset) || word.size() < 2 ||
            std::any_of(word.begin(), word.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
            has_upper_after_first(word) ||
            (first_is_upper(word) && !starts_sentence(text, w.offset));
        if (skip) continue;
        std::string candidate(word);
        if (primary.spell(candidate)) continue;
        auto suggestions = primary.suggest(candidate);
        // A missing accent is the commonest slip in French ("reunion"), and the other language's
        // dictionary may know the bare form, so an accent-only fix wins over accepting the word.
        auto accent_only = std::find_if(suggestions.begin(), suggestions.end(),
                                        [&](const std::string& s) { return fold(s) == folded; });
        std::string chosen;
        if (accent_only != suggestions.end()) {
            chosen = *accent_only;
        } else if (secondary.spell(candidate)) {
            continue;
        } else {
            // The other dictionary is asked only when the primary one offers nothing. Its first
            // suggestion, like the primary's, is taken as is.
            if (suggestions.empty()) suggestions = secondary.suggest(candidate);
            if (suggestions.empty()) continue;
            chosen = suggestions.front();
        }
        std::string replacement = same_apostrophes(chosen, word);
        // A leading capital in the original is carried over to the replacement.
        if (first_is_upper(word)) replacement = capitalize_first(replacement);
        out.text += text.substr(copied, w.offset - copied);
        out.text += replacement;
        copied = w.offset + word.size();
        out.corrections.push_back({w.offset, std::string(word), replacement});
    }
    // Appends whatever follows the last change, which is the whole text when nothing changed.
    out.text += text.substr(copied);
    return out;
}

}  // namespace orvanta::ai::local
