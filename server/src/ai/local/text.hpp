// Text primitives shared by the local AI engine: UTF-8 aware lower-casing with accent folding,
// word tokens, stop words, sentence splitting and a French/English language guess.
// Everything works on UTF-8 bytes; folding maps Latin letters to plain ASCII so "Réunion" and
// "reunion" meet in the same token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::ai::local {

enum class language { fr, en };

/// Lower-cases and strips accents ("Équipe" → "equipe", "œuvre" → "oeuvre"); typographic
/// apostrophes become "'". Code points outside the Latin ranges are kept lower-cased when ASCII,
/// unchanged otherwise.
std::string fold(std::string_view text);

/// A word as found in the original text: its bytes and where it starts.
struct word_span {
    std::string_view text;
    std::size_t offset = 0;
};

/// Words of `text` in order: runs of letters and digits, with inner apostrophes and hyphens kept
/// ("aujourd'hui", "rendez-vous"). Views point into `text`.
std::vector<word_span> word_spans(std::string_view text);

/// A word folded for matching, with its byte range in the original text.
struct folded_word {
    std::string folded;
    std::size_t begin = 0, end = 0;
};
std::vector<folded_word> folded_words(std::string_view text);

/// Number of words of `phrase` (folded, single spaces) matched at `at`; 0 when it does not match.
std::size_t match_phrase(const std::vector<folded_word>& words, std::size_t at,
                         std::string_view phrase);

/// Folded content tokens: words folded, French elisions cut ("l'equipe" → "equipe").
std::vector<std::string> tokens(std::string_view text);

/// True for French and English function words (expects a folded token).
bool is_stopword(std::string_view folded);

/// Folded tokens without stop words and one-letter tokens.
std::vector<std::string> content_tokens(std::string_view text);

/// Light stem for matching: drops a plural "s"/"x" from words longer than 3 letters.
std::string stem(std::string_view folded);

/// Splits prose into sentences at ".", "!", "?", "…" followed by a space or the end, and at line
/// breaks; keeps the sentence text as written (trimmed) and skips common abbreviations.
std::vector<std::string_view> split_sentences(std::string_view text);

/// Guesses French or English from stop-word counts; French when undecided.
language detect_language(std::string_view text);

std::string_view trim(std::string_view text);

/// Upper-cases the first letter (Latin letters with accents included).
std::string capitalize_first(std::string_view text);

/// Lower-cases the first letter unless the first word looks like an acronym or a name.
std::string lower_first(std::string_view text);

/// Cuts `text` at a word boundary so it fits in `max_bytes` (UTF-8 safe), adding "…" when cut.
std::string shorten(std::string_view text, std::size_t max_bytes);

}  // namespace orvanta::ai::local
