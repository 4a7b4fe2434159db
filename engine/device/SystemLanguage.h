#pragma once

#include <string_view>

namespace engine {

// The user's language as the device reports it; Unknown for a language the engine does not list.
enum class SystemLanguage {
    Unknown,
    Chinese,
    English,
    French,
    German,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
};

// The language of a locale name: an ISO 639-1 code, optionally followed by a region ("ja",
// "ja_JP", "pt-BR", "en_US.UTF-8"), in any letter case. Unknown for codes not listed above and for
// names that are not of this form ("C", "POSIX", "").
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

}  // namespace engine
