#pragma once
// The slide titles of a presentation from its flat ODF form (a --convert-to
// fodp conversion): per slide the text of its title placeholder, empty where
// the slide has none.
#include <filesystem>
#include <string>
#include <vector>

namespace docplayer {

std::vector<std::u16string> slideTitles(const std::filesystem::path& flatPresentation);
// "n  title", or "n  Slide_n" for a slide without a title.
std::u16string slideEntry(int number, const std::u16string& title);

}  // namespace docplayer
