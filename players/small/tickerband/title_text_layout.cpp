/*
 * Splits a title into lines and places them as boxes of text, either as rows or as columns of
 * upright characters. titleLines() makes the lines and layoutTitleText() picks the arrangement.
 * Both arrangements return pieces to draw, one band for each line and the overall size, all in
 * coordinates that start at the text's top left corner. Long rows are cut into several pieces, so
 * that a caller drawing part of a text can skip the boxes outside it.
 */
#include "players/small/tickerband/title_text_layout.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ticker {
namespace {

QString qtext(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

bool anyRightToLeft(std::u16string_view line) {
    return std::any_of(line.begin(), line.end(), [](char16_t c) {
        const auto d = QChar(c).direction();
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO ||
               d == QChar::DirRLI;
    });
}

// A long line as pieces side by side, each cut after a space once it holds
// three quarters of kPieceCharacters, else at the first place a cursor may
// stand past kPieceCharacters (never inside a character or a cluster). Lines
// written right to left are kept whole: their pieces would not stand in
// reading order.
void addLine(TitleTextLayout& out, const QString& text, int y, int width, const QFont& font, const QFontMetrics& m) {
    if (text.size() <= kPieceCharacters || anyRightToLeft(text.toStdU16String())) {
        out.pieces.push_back({QRect(0, y, width, m.height()), text});
        return;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Without wrapping and with a width this large, the whole text stays on one line, so every cut
    // position can be measured on it.
    line.setLineWidth(std::numeric_limits<int>::max() / 2);
    layout.endLayout();
    // Positions come from the line laid out as a whole, and a piece's right edge is the next one's
    // left edge, so rounding errors do not add up along the row.
    const auto xAt = [&](int i) { return static_cast<int>(std::lround(line.cursorToX(i))); };
    int from = 0;
    for (int i = 1; i <= text.size(); ++i) {
        const int length = i - from;
        const bool end = i == text.size();
        const bool cut = end || (length >= kPieceCharacters * 3 / 4 && text[i - 1] == u' ') ||
                         (length >= kPieceCharacters && layout.isValidCursorPosition(i));
        if (!cut) continue;
        // The last piece ends at the measured width of the row. That comes from the font metrics
        // and may differ a little from the cursor position, hence the floor of 0 below.
        const int left = xAt(from), right = end ? width : xAt(i);
        out.pieces.push_back({QRect(left, y, std::max(0, right - left), m.height()), text.mid(from, length)});
        from = i;
    }
}

TitleTextLayout inALine(const std::vector<std::u16string>& lines, const QFont& font) {
    const QFontMetrics m(font);
    TitleTextLayout out;
    int width = 0;
    int y = 0;
    for (const auto& line : lines) {
        const QString text = qtext(line);
        const int w = m.horizontalAdvance(text);
        width = std::max(width, w);
        addLine(out, text, y, w, font, m);
        out.bands.push_back(QRect(0, y, w, m.height()));
        // The gap is added after the last row as well and counts in the size: two rows of height
        // 20 make 2 * (20 + kLineGap). No lines at all give an empty size and no pieces.
        y += m.height() + kLineGap;
    }
    out.size = QSize(width, y);
    return out;
}

TitleTextLayout inColumns(const std::vector<std::u16string>& lines, const QFont& font) {
    const QFontMetrics m(font);
    TitleTextLayout out;
    int height = 0;
    for (const auto& line : lines) height = std::max(height, static_cast<int>(line.size()) * m.height());
    int x = 0;
    for (const auto& line : lines) {
        int columnWidth = 0;
        for (char16_t c : line) columnWidth = std::max(columnWidth, m.horizontalAdvance(QChar(c)));
        const int columnHeight = static_cast<int>(line.size()) * m.height();
        // Shorter columns are centred on the tallest: with characters 20 high, columns of 5 and 3
        // are 100 and 60 high, so the second starts at 20.
        const int top = (height - columnHeight) / 2;
        for (size_t i = 0; i < line.size(); ++i)
            out.pieces.push_back({QRect(x, top + static_cast<int>(i) * m.height(), columnWidth, m.height()),
                                  QString(QChar(line[i]))});
        out.bands.push_back(QRect(x, top, columnWidth, columnHeight));
        x += columnWidth + kLineGap;
    }
    out.size = QSize(x, height);
    return out;
}

}  // namespace

std::vector<std::u16string> titleLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        // Only a carriage return ends a line, line feeds are dropped, and empty lines vanish:
        // "A\r\n\r\nB" gives "A" and "B".
        if (c == u'\n') continue;
        if (c == u'\r') {
            if (!line.empty()) lines.push_back(std::move(line));
            // A moved-from string has no specified content, so it is emptied before the next line
            // is gathered.
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

TitleTextLayout layoutTitleText(const std::vector<std::u16string>& lines, uint8_t toword, const QFont& font) {
    // Any value other than kTextInAColumn gives rows, the same test by which scrollStep() chooses
    // between width and height.
    return toword == kTextInAColumn ? inColumns(lines, font) : inALine(lines, font);
}

}  // namespace ticker
