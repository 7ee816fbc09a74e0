// Sentence scoring for extractive summaries; see summarize.hpp. Headings and code are not
// candidates (headings feed the topic words instead); near-duplicate sentences are skipped so the
// length budget goes to different content.
#include "summarize.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <unordered_map>

#include "markdown_lines.hpp"
#include "text.hpp"

namespace orvanta::ai::local {
namespace {

// One sentence that may enter the summary. Since words is a set, a word repeated within the
// sentence counts once in every use below.
struct candidate {
    std::string text;
    std::set<std::string> words;  // stemmed content words
    bool opens_paragraph = false;
    double score = 0;
};

std::set<std::string> stemmed_words(std::string_view text) {
    std::set<std::string> out;
    for (const auto& t : content_tokens(text)) out.insert(stem(t));
    return out;
}

// Divides the shared words by the size of the smaller set, so a short sentence wholly contained in
// a longer one scores 1. Example: {a, b} against {a, b, c, d} gives 2 / 2 = 1.0. An empty set
// gives 0.
double overlap(const std::set<std::string>& a, const std::set<std::string>& b) {
    if (a.empty() || b.empty()) return 0;
    std::size_t common = 0;
    for (const auto& w : a) common += b.count(w);
    return static_cast<double>(common) / static_cast<double>(std::min(a.size(), b.size()));
}

// Adds a period unless the sentence already ends with . ! ? : ; or the three-byte sequence tested
// below. An empty string stays empty.
std::string with_full_stop(std::string_view sentence) {
    std::string s(sentence);
    char last = s.empty() ? '.' : s.back();
    bool closed = last == '.' || last == '!' || last == '?' || last == ':' || last == ';' ||
                  s.ends_with("\xE2\x80\xA6");
    if (!closed) s += '.';
    return s;
}

}  // namespace

summary summarize(std::string_view text, std::string_view title, summary_options options) {
    std::vector<candidate> candidates;
    std::string topic(title);
    // A sentence opens a paragraph when it is the first of its line and follows a blank, code or
    // heading line, or the start of the text. Plain lines clear the flag; other kinds, such as
    // list items, keep it.
    bool paragraph_start = true;
    for (const auto& line : parse_markdown_lines(text)) {
        if (line.kind == line_kind::blank || line.kind == line_kind::code) {
            paragraph_start = true;
            continue;
        }
        if (line.kind == line_kind::heading) {
            topic += ' ';
            topic += line.content;
            paragraph_start = true;
            continue;
        }
        std::string clean = strip_inline_markup(line.content);
        bool first = true;
        for (auto sentence : split_sentences(clean)) {
            candidate c{with_full_stop(sentence), stemmed_words(sentence),
                        paragraph_start && first};
            first = false;
            // Sentences without content words are dropped, yet they still use up the line's
            // first-sentence flag.
            if (!c.words.empty()) candidates.push_back(std::move(c));
        }
        paragraph_start = line.kind == line_kind::plain ? false : paragraph_start;
    }

    summary out;
    out.candidate_count = candidates.size();
    if (candidates.empty()) return out;

    // Counts, for each stem, how many sentences contain it.
    std::unordered_map<std::string, double> frequency;
    for (const auto& c : candidates) {
        for (const auto& w : c.words) frequency[w] += 1;
    }
    double top = 0;
    for (const auto& [w, f] : frequency) top = std::max(top, f);
    auto topic_words = stemmed_words(topic);

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        auto& c = candidates[i];
        double weight = 0;
        // Each word adds its frequency over the highest one, a value between 0 and 1. Example:
        // stems seen in 4 and 2 sentences, with a top of 4, give 1.5, which divided by √2 is about
        // 1.06.
        for (const auto& w : c.words) weight += frequency[w] / top;
        // Dividing by the square root keeps long sentences from winning on length alone.
        c.score = weight / std::sqrt(static_cast<double>(c.words.size()));
        if (c.words.size() < 3) c.score *= 0.6;
        if (i == 0) c.score *= 1.3;
        if (c.opens_paragraph) c.score *= 1.1;
        c.score *= 1.0 + 0.5 * overlap(c.words, topic_words);
    }

    std::size_t budget = options.max_length;
    // Example: a 1200-byte text gets 400 bytes, and a 300-byte text gets the minimum of 240.
    if (budget == 0) budget = std::max<std::size_t>(240, text.size() / 3);

    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so equal scores keep text order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return candidates[a].score > candidates[b].score;
    });

    std::size_t used = 0;
    // A sentence far below the best one is filler: better a shorter summary than padding.
    const double relevance_floor = candidates[order.front()].score * 0.5;
    for (std::size_t i : order) {
        if (out.sentence_indices.size() >= options.max_sentences) break;
        const auto& c = candidates[i];
        // Scores are descending, so the first one below half the best ends the loop.
        if (c.score < relevance_floor) break;
        // Every sentence after the first pays one byte for the joining space.
        std::size_t cost = c.text.size() + (out.sentence_indices.empty() ? 0 : 1);
        // A sentence that does not fit is skipped rather than ending the loop, since a shorter one
        // further down may still fit.
        if (used + cost > budget) continue;
        bool repeats =
            std::any_of(out.sentence_indices.begin(), out.sentence_indices.end(),
                        [&](std::size_t j) { return overlap(c.words, candidates[j].words) > 0.8; });
        if (repeats) continue;
        out.sentence_indices.push_back(i);
        used += cost;
    }
    if (out.sentence_indices.empty()) {
        // Even the best sentence is too long: give its beginning rather than nothing.
        out.sentence_indices.push_back(order.front());
        out.text = shorten(candidates[order.front()].text, budget);
        return out;
    }
    std::sort(out.sentence_indices.begin(), out.sentence_indices.end());
    for (std::size_t i : out.sentence_indices) {
        if (!out.text.empty()) out.text += ' ';
        out.text += candidates[i].text;
    }
    return out;
}

}  // namespace orvanta::ai::local
