#include "players/small/tickerband/title_text_layout.h"

#include <algorithm>

namespace ticker {
namespace {

QString qtext(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

TitleTextLayout inALine(const std::vector<std::u16string>& lines, const QFontMetrics& m) {
    TitleTextLayout out;
    int width = 0;
    int y = 0;
    for (const auto& line : lines) {
        const QString text = qtext(line);
        const int w = m.horizontalAdvance(text);
        width = std::max(width, w);
        out.pieces.push_back({QRect(0, y, w, m.height()), text});
        out.bands.push_back(QRect(0, y, w, m.height()));
        y += m.height() + kLineGap;
    }
    out.size = QSize(width, y);
    return out;
}

TitleTextLayout inColumns(const std::vector<std::u16string>& lines, const QFontMetrics& m) {
    TitleTextLayout out;
    int height = 0;
    for (const auto& line : lines) height = std::max(height, static_cast<int>(line.size()) * m.height());
    int x = 0;
    for (const auto& line : lines) {
        int columnWidth = 0;
        for (char16_t c : line) columnWidth = std::max(columnWidth, m.horizontalAdvance(QChar(c)));
        const int columnHeight = static_cast<int>(line.size()) * m.height();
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
        if (c == u'\n') continue;
        if (c == u'\r') {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

TitleTextLayout layoutTitleText(const std::vector<std::u16string>& lines, uint8_t toword, const QFontMetrics& metrics) {
    return toword == kTextInAColumn ? inColumns(lines, metrics) : inALine(lines, metrics);
}

}  // namespace ticker
