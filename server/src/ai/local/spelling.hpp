// Spelling correction with the system's Hunspell dictionaries (French and English). Words either
// dictionary knows are left alone; unknown words get the first suggestion of the text's language,
// with the original capitalisation and apostrophe style. Code, links, e-mail addresses, numbers,
// acronyms and capitalised words inside a sentence (names) are never touched.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class Hunspell;

namespace orvanta::ai::local {

class spell_checker {
  public:
    struct correction {
        std::size_t offset = 0;  // in the original text
        std::string original;
        std::string replacement;
    };
    struct result {
        std::string text;
        std::vector<correction> corrections;
    };

    /// Loads fr_FR and en_US from `dictionary_dir`; throws std::runtime_error when one is missing.
    explicit spell_checker(const std::string& dictionary_dir = "/usr/share/hunspell");
    ~spell_checker();
    spell_checker(const spell_checker&) = delete;
    spell_checker& operator=(const spell_checker&) = delete;

    /// True when French or English knows `word`.
    bool known(std::string_view word) const;

    /// Corrects `text` (markdown or plain); also drops a doubled article ("le le").
    result correct(std::string_view text) const;

  private:
    std::unique_ptr<Hunspell> m_french;
    std::unique_ptr<Hunspell> m_english;
    // Hunspell keeps per-call scratch state, so calls are serialised.
    mutable std::mutex m_mutex;
};

}  // namespace orvanta::ai::local
