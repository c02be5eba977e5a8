#pragma once
// Where a title's text goes in its text window: the lines (split at CR, LF
// dropped, empty lines left out) written in a line, one below the other, or
// each line as a column of characters. Also the bands the text covers, which
// cut the window's shape where no compositor blends it.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ticker {

std::vector<std::u16string> titleLines(std::u16string_view text);

struct TextPiece {
    QRect box;     // text-window coordinates
    QString text;  // drawn centred in box
};

struct TitleTextLayout {
    QSize size;                     // the text window
    std::vector<TextPiece> pieces;  // one per line, or per character in columns
    std::vector<QRect> bands;       // one per line or column
};

constexpr uint8_t kTextInALine = 0;
constexpr uint8_t kTextInAColumn = 1;
constexpr int kLineGap = 2;

// A line longer than this many characters is laid out as pieces of about as
// many, so that drawing a part of a long text draws only the pieces in it: a
// line drawn whole lays out and outlines every glyph, visible or not.
constexpr int kPieceCharacters = 256;

TitleTextLayout layoutTitleText(const std::vector<std::u16string>& lines, uint8_t toword, const QFont& font);

}  // namespace ticker
