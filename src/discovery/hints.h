#pragma once
// Brand and operating-system guesses from what a device announced.
#include <optional>
#include <string>
#include <string_view>

#include "discovery/candidates.h"

namespace tarsel {

// The maker named in a free text ("SAMSUNG QE55" gives "Samsung"), or none.
std::optional<std::string> brand_display_name(std::string_view text);

// Some name of the candidate, ASCII-lower-cased, contains the word.
bool names_contain(const SurveyCandidate& c, std::string_view word);
// The candidate's brand, ASCII-lower-cased, contains the word.
bool brand_contains(const SurveyCandidate& c, std::string_view word);

SurveyOs os_hint(const SurveyCandidate& c);

}  // namespace tarsel
