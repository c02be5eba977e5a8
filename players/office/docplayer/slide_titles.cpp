/*
 * Reads slide titles in one forward pass over the XML and builds the list entries from them.
 * slideTitles() finds the title frames and hands the reader to textOf(), which leaves it on the
 * frame's end tag, from where the search goes on.
 */
#include "players/office/docplayer/slide_titles.h"

#include <QFile>
#include <QXmlStreamReader>

namespace docplayer {

namespace {

// The text of the element the reader stands on, its paragraphs joined by blanks.
QString textOf(QXmlStreamReader& xml) {
    QString out;
    // Counts open elements, starting with the one the reader stands on, so nested tags don't end
    // the loop early.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == QLatin1String("p") && !out.isEmpty()) out += u' ';
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            out += xml.text();
        }
    }
    // Also folds line breaks and indentation from the file into single blanks.
    return out.simplified();
}

}  // namespace

std::vector<std::u16string> slideTitles(const std::filesystem::path& flatPresentation) {
    std::vector<std::u16string> titles;
    QFile file(QString::fromStdString(flatPresentation.string()));
    // An unreadable file gives no titles; broken XML ends the loop and keeps those found so far.
    if (!file.open(QIODevice::ReadOnly)) return titles;
    QXmlStreamReader xml(&file);
    bool inPage = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("page") &&
            xml.namespaceUri().endsWith(QLatin1String(":drawing:1.0"))) {
            // Added before a title is known, so that titles[i] belongs to slide i + 1 even if
            // earlier slides have none.
            titles.emplace_back();
            inPage = true;
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("page")) {
            inPage = false;
        } else if (token == QXmlStreamReader::StartElement && inPage && xml.name() == QLatin1String("frame") &&
                   xml.attributes().value(QLatin1String("presentation:class")) == QLatin1String("title") &&
                   titles.back().empty()) {
            // The first title frame with text wins; frames outside a page are passed over.
            titles.back() = textOf(xml).toStdU16String();
        }
    }
    return titles;
}

std::u16string slideEntry(int number, const std::u16string& title) {
    const std::u16string n = QString::number(number).toStdU16String();
    return n + u"  " + (title.empty() ? u"Slide_" + n : title);
}

}  // namespace docplayer
