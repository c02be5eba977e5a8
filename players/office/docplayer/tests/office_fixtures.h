/*
 * Gives each fixture as a function that returns a path and puts the file there on first use. The
 * document functions hand a file name and a whole document to writeOnce(), which returns a file
 * already there untouched, or writes the text beside it and renames it into place. threeSlides()
 * builds its pages with slide(), which relies on the master page and the fill styles that
 * threeSlides() declares.
 */
#pragma once
// Documents for docplayer's tests, written as flat ODF text so the tests make
// them themselves: a three-page text, a small spreadsheet, three slides of
// which two carry titles, and a corrupt one. They are kept in one folder of
// the build with their conversions, so LibreOffice runs once per fixture and
// not once per case; a fixture is written only when missing, which keeps its
// modification time and so its cache key.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process.h"

namespace docplayer::testing {

inline std::filesystem::path fixtureDir() { return DOCPLAYER_FIXTURES; }

// The name alone decides: a present file is returned whatever it holds, so a changed fixture text
// reaches the tests only once the old file is removed or the name is changed.
inline std::filesystem::path writeOnce(const std::string& name, const std::string& text) {
    const auto dir = fixtureDir();
    std::filesystem::create_directories(dir);
    const auto file = dir / name;
    if (std::filesystem::exists(file)) return file;
    // The process id keeps test programs that run side by side from writing into one temporary
    // file.
    const auto temporary = dir / (name + ".tmp" + std::to_string(platform::currentProcessId()));
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the rename. The final name then appears in one step, and another process does not find the
    // file while it is being written.
    std::ofstream(temporary) << text;
    std::filesystem::rename(temporary, file);
    return file;
}

inline std::filesystem::path threePageText() {
    // Only paragraphs two and three use P1, which breaks the page before them, so three paragraphs
    // give three pages and no blank one in front.
    return writeOnce("three-pages.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
<style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="48pt" fo:font-weight="bold"/></style:style></office:automatic-styles>
<office:body><office:text><text:p text:style-name="Big">Page one</text:p><text:p text:style-name="P1">Page two</text:p><text:p text:style-name="P1">Page three</text:p></office:text></office:body></office:document>
)");
}

inline std::filesystem::path spreadsheet() {
    return writeOnce("sheet.fods", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Budget">
<table:table-row><table:table-cell><text:p>Item</text:p></table:table-cell><table:table-cell><text:p>Cost</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Wall</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1200"><text:p>1200</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)");
}

// The arguments go into the XML as they stand, so they must hold no '<', '&' or '"', and colour
// must name a graphic style of the document.
inline std::string slide(const std::string& title, const std::string& body, const std::string& colour) {
    std::string frames;
    // An empty title leaves out the whole frame, so the page has no title placeholder rather than
    // an empty one.
    if (!title.empty())
        frames += R"(<draw:frame presentation:style-name="pr1" draw:layer="layout" presentation:class="title" svg:x="1cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>)" +
                  title + "</text:p></draw:text-box></draw:frame>";
    frames += R"(<draw:frame presentation:style-name="pr2" draw:layer="layout" presentation:class="outline" svg:x="1cm" svg:y="5cm" svg:width="20cm" svg:height="8cm"><draw:text-box><text:p>)" +
              body + "</text:p></draw:text-box></draw:frame>";
    // The bar's width follows the body's length, so slides differ in shape as well as colour:
    // "alpha" gives 6 + 5 = 11 cm, "gamma gamma gamma" 6 + 17 = 23 cm, which from x = 1 cm still
    // ends inside the 28 cm page.
    frames += R"(<draw:custom-shape svg:x="1cm" svg:y="14cm" svg:width=")" + std::to_string(6 + body.size()) +
              R"(cm" svg:height="4cm" draw:style-name=")" + colour + R"("><draw:enhanced-geometry draw:type="rectangle"/></draw:custom-shape>)";
    return "<draw:page draw:name=\"" + body + "\" draw:master-page-name=\"Default\">" + frames + "</draw:page>";
}

inline std::filesystem::path threeSlides() {
    return writeOnce("three-slides.fodp", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles/><office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000"/></style:style>
<style:style style:name="green" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#00ff00"/></style:style>
<style:style style:name="blue" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#0000ff"/></style:style>
</office:automatic-styles><office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:presentation>)" + slide("Opening", "alpha", "red") +
                                               slide("Numbers", "beta beta", "green") + slide("", "gamma gamma gamma", "blue") +
                                               "</office:presentation></office:body></office:document>\n");
}

inline std::filesystem::path corruptDocument() {
    // Starts with the signature of a ZIP entry, so the first bytes alone look like a .docx. No
    // byte may be zero, since the text is passed as a C string and would end there.
    return writeOnce("corrupt.docx", "PK\x03\x04 this is no zip, no document\x01\x02\x03");
}

}  // namespace docplayer::testing
