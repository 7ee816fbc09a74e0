// Extractive summaries: picks the note's most representative sentences, as written, in their
// original order, within a length limit. Sentences are scored by the frequency of their content
// words across the text, their position, and their overlap with the title and headings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::ai::local {

struct summary_options {
    /// Upper bound of the summary in bytes; 0 picks about a third of the text, at least 240.
    std::size_t max_length = 0;
    std::size_t max_sentences = 5;
};

struct summary {
    std::string text;                           // the chosen sentences joined by spaces
    std::vector<std::size_t> sentence_indices;  // which candidate sentences, in text order
    std::size_t candidate_count = 0;            // sentences that could be chosen
};

/// Summary of `text` (markdown or plain); `title` words count as topic words.
summary summarize(std::string_view text, std::string_view title = {}, summary_options options = {});

}  // namespace orvanta::ai::local
