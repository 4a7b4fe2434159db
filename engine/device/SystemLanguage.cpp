/*
 * Reduces a locale name to its leading language code, lowers its case and looks it up in a small
 * table.
 */
#include "engine/device/SystemLanguage.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace engine {

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    static constexpr std::array<std::pair<std::string_view, SystemLanguage>, 10> kCodes{{
        {"zh", SystemLanguage::Chinese},
        {"en", SystemLanguage::English},
        {"fr", SystemLanguage::French},
        {"de", SystemLanguage::German},
        {"it", SystemLanguage::Italian},
        {"ja", SystemLanguage::Japanese},
        {"ko", SystemLanguage::Korean},
        {"pt", SystemLanguage::Portuguese},
        {"ru", SystemLanguage::Russian},
        {"es", SystemLanguage::Spanish},
    }};
    // "pt-BR" is cut at index 2, leaving "pt". Without a separator the search gives npos, and
    // substr keeps the whole name.
    const std::size_t end = locale.find_first_of("_-.@");
    const std::string_view code = locale.substr(0, end);
    // Turns away "C", "POSIX", the empty name and three-letter codes before the lookup.
    if (code.size() != 2) {
        return SystemLanguage::Unknown;
    }
    std::string lower;
    for (char c : code) {
        // tolower is undefined for negative values, which a plain char may hold, hence the
        // unsigned cast.
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const auto& [name, language] : kCodes) {
        if (lower == name) {
            return language;
        }
    }
    return SystemLanguage::Unknown;
}

}  // namespace engine
