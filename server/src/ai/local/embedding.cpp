// Feature hashing embeddings and top-k cosine search; see embedding.hpp. The hash is FNV-1a
// finished with a 64-bit mixer; one bit of it gives the feature's sign so collisions cancel out
// on average instead of piling up.
#include "embedding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "text.hpp"
#include "utf8.hpp"

namespace orvanta::ai::local {
namespace {

// Relative weight of each feature family: whole words carry meaning, bigrams carry phrases,
// character n-grams catch inflections and typos ("trimestriel" / "trimestrielle").
constexpr float k_unigram_weight = 1.0f;
constexpr float k_bigram_weight = 0.6f;
constexpr float k_char_gram_weight = 0.35f;

std::uint64_t feature_hash(char family, std::string_view feature) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix_byte = [&](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    mix_byte(static_cast<unsigned char>(family));
    for (char c : feature) mix_byte(static_cast<unsigned char>(c));
    // splitmix64 finaliser: FNV's low bits are weak for short keys.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return h;
}

// Character n-grams of "<word>" over code points, so accented text is cut between letters.
void add_char_grams(std::string_view word, std::unordered_map<std::uint64_t, float>& counts) {
    std::string padded = "<" + std::string(word) + ">";
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < padded.size();) {
        starts.push_back(pos);
        utf8::next(padded, pos);
    }
    starts.push_back(padded.size());
    std::size_t letters = starts.size() - 1;
    for (std::size_t n = 3; n <= 5; ++n) {
        for (std::size_t i = 0; i + n <= letters; ++i) {
            std::string_view gram(padded.data() + starts[i], starts[i + n] - starts[i]);
            counts[feature_hash(static_cast<char>('0' + n), gram)] += 1;
        }
    }
}

}  // namespace

std::vector<float> embed(std::string_view text, std::size_t dimension) {
    std::vector<float> vec(dimension, 0.0f);
    if (dimension == 0) return vec;
    std::vector<std::string> words;
    for (auto& t : content_tokens(text)) words.push_back(stem(t));

    std::unordered_map<std::uint64_t, float> unigrams, bigrams, char_grams;
    for (std::size_t i = 0; i < words.size(); ++i) {
        unigrams[feature_hash('w', words[i])] += 1;
        if (i + 1 < words.size()) bigrams[feature_hash('b', words[i] + ' ' + words[i + 1])] += 1;
        add_char_grams(words[i], char_grams);
    }
    auto accumulate = [&](const std::unordered_map<std::uint64_t, float>& counts, float weight) {
        for (const auto& [hash, count] : counts) {
            float value = weight * (1.0f + std::log(count));
            float sign = (hash >> 63) ? -1.0f : 1.0f;
            vec[(hash & 0x7fffffffffffffffull) % dimension] += sign * value;
        }
    };
    // Character n-grams are many per word; scale them so a word's n-grams weigh about as much
    // as the word itself regardless of its length.
    float grams_per_word =
        words.empty() ? 1.0f : static_cast<float>(char_grams.size()) / words.size();
    accumulate(unigrams, k_unigram_weight);
    accumulate(bigrams, k_bigram_weight);
    accumulate(char_grams, k_char_gram_weight * 4.0f / std::max(grams_per_word, 1.0f));

    float norm = std::sqrt(dot(vec.data(), vec.data(), dimension));
    if (norm > 0) {
        for (float& x : vec) x /= norm;
    }
    return vec;
}

float dot(const float* a, const float* b, std::size_t n) {
    // Eight independent sums let the compiler use vector registers without reassociation flags.
    float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        for (std::size_t j = 0; j < 8; ++j) acc[j] += a[i + j] * b[i + j];
    }
    float sum = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    for (; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

float cosine_similarity(std::span<const float> a, std::span<const float> b) {
    std::size_t n = std::min(a.size(), b.size());
    float ab = dot(a.data(), b.data(), n);
    float aa = dot(a.data(), a.data(), n);
    float bb = dot(b.data(), b.data(), n);
    if (aa <= 0 || bb <= 0) return 0.0f;
    return std::clamp(ab / std::sqrt(aa * bb), -1.0f, 1.0f);
}

std::vector<search_hit> top_k(std::span<const float> matrix, std::size_t dimension,
                              std::span<const float> query, std::size_t k, float min_score) {
    std::vector<search_hit> heap;
    if (k == 0 || dimension == 0 || query.size() != dimension) return heap;
    std::size_t rows = matrix.size() / dimension;
    heap.reserve(std::min(k, rows) + 1);
    // Min-heap on score (the worst kept hit on top); equal scores keep the earlier row.
    auto worse = [](const search_hit& a, const search_hit& b) {
        return a.score > b.score || (a.score == b.score && a.index < b.index);
    };
    float floor = min_score;
    for (std::size_t r = 0; r < rows; ++r) {
        float score = dot(matrix.data() + r * dimension, query.data(), dimension);
        if (score < floor || (heap.size() == k && score <= floor)) continue;
        heap.push_back({r, score});
        std::push_heap(heap.begin(), heap.end(), worse);
        if (heap.size() > k) {
            std::pop_heap(heap.begin(), heap.end(), worse);
            heap.pop_back();
        }
        if (heap.size() == k) floor = std::max(min_score, heap.front().score);
    }
    std::sort(heap.begin(), heap.end(), [](const search_hit& a, const search_hit& b) {
        return a.score > b.score || (a.score == b.score && a.index < b.index);
    });
    return heap;
}

}  // namespace orvanta::ai::local
