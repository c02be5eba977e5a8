/*
 * Checks on one hand-written presentation how slideTitles() collects titles and slideEntry() turns
 * them into list entries.
 */
#include "players/office/docplayer/slide_titles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/scratch.h"

namespace {

TEST(SlideTitles, TitlePlaceholdersByPageElseNumbered) {
    testsupport::ScratchDir dir;
    const auto file = dir.path() / "show.fodp";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:presentation>
<draw:page draw:name="p1"><draw:frame presentation:class="title"><draw:text-box><text:p>Quarter <text:span>one</text:span></text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline"><draw:text-box><text:p>body</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p2"><draw:frame presentation:class="outline"><draw:text-box><text:p>x</text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="title"><draw:text-box><text:p>Plan</text:p><text:p>B</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p3"><draw:frame presentation:class="outline"><draw:text-box><text:p>no title</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>)";
    const auto titles = docplayer::slideTitles(file);
    // An assert, not an expect: the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(docplayer::slideEntry(1, titles[0]), u"1  Quarter one");
    // Here the title frame comes after the outline frame, and its two paragraphs are joined by a
    // space.
    EXPECT_EQ(docplayer::slideEntry(2, titles[1]), u"2  Plan B");
    // The page without a title keeps its place and is named by its number, not by its outline text
    // or its draw:name.
    EXPECT_EQ(docplayer::slideEntry(3, titles[2]), u"3  Slide_3");
    // A file that is not there gives an empty list and no exception.
    EXPECT_TRUE(docplayer::slideTitles(dir.path() / "missing.fodp").empty());
}

}  // namespace
