#pragma once
// Captions of the host's forms are language texts by number; a form made
// without a language manager (as in tests) shows empty captions.
#include <QString>

#include <cstdint>

#include "common/config/language_manager.h"

namespace panel {

inline QString languageText(const TLanguageManager* language, int32_t number) {
    if (language == nullptr)
        return {};
    return QString::fromStdU16String(language->GetItemName(number));
}

}  // namespace panel
