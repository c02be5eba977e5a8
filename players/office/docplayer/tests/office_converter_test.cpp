// The conversion cache with the real LibreOffice: a document converts once
// and is then taken from the cache; what fails, runs out of time or is
// stopped leaves no entry and no partial folder.
#include "players/office/docplayer/office_converter.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "players/office/docplayer/tests/office_fixtures.h"
#include "testsupport/scratch.h"

namespace docplayer::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file that Poppler cannot open gives -1, so one test for more than 0 turns down both unreadable
// and empty documents.
int pagesOf(const fs::path& pdf) {
    auto d = Poppler::Document::load(QString::fromStdString(pdf.string()));
    return d ? d->numPages() : -1;
}

class Converter : public ::testing::Test {
protected:
    TOfficeConverter::Settings settings(const fs::path& cache) {
        TOfficeConverter::Settings s;
        s.systemDir = scratch_.path() / "System";
        s.cacheDir = cache;
        s.profileDir = scratch_.path() / "Engine";
        s.check = [](const fs::path& p) { return pagesOf(p) > 0; };
        return s;
    }
    // Looks only for names that begin with this process's own id, because the shared cache may
    // hold partial folders of other processes. A cache folder that does not exist sets ec, yields
    // no entries and so counts as having none.
    static bool nothingPartial(const fs::path& cache) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cache, ec))
            if (e.path().filename().string().rfind("partial-" + std::to_string(platform::currentProcessId()), 0) == 0)
                return false;
        return true;
    }
    testsupport::ScratchDir scratch_;
};

TEST_F(Converter, ConvertsOnceThenTakesTheCache) {
    TOfficeConverter converter(settings(fixtureDir() / "cache"));
    const auto first = converter.convert(threePageText(), "pdf");
    // The shared cache may already hold this document from an earlier run, so the first call has
    // only to succeed; the second one must be Cached.
    ASSERT_TRUE(first) << first.why;
    EXPECT_EQ(pagesOf(first.file), 3);
    const auto second = converter.convert(threePageText(), "pdf");
    EXPECT_EQ(second.outcome, TOfficeConverter::Outcome::Cached);
    EXPECT_EQ(second.file, first.file);
    EXPECT_TRUE(nothingPartial(fixtureDir() / "cache"));
}

// A conversion cut short by a full disk still opens with its first pages:
// only a file that reaches its end mark is taken into the cache.
TEST_F(Converter, OnlyAPdfThatReachesItsEndMarkIsWhole) {
    const auto converted = TOfficeConverter(settings(fixtureDir() / "cache")).convert(threePageText(), "pdf");
    ASSERT_TRUE(converted) << converted.why;
    std::ifstream in(converted.file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    struct Row { const char* name; std::string bytes; bool taken; };
    // The cut keeps four of the five characters of %%EOF, so the file ends in %%EO and must be
    // refused, while line ends and blanks after a full mark are allowed.
    const Row rows[] = {
        {"as converted", whole, true},
        {"with blanks after the mark", whole + "\r\n  \n", true},
        {"cut by one byte", whole.substr(0, whole.rfind("%%EOF") + 4), false},
        {"cut in half", whole.substr(0, whole.size() / 2), false},
        {"empty", "", false},
    };
    for (const Row& row : rows) {
        const auto file = scratch_.path() / "cut.pdf";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before pdfEndsWhole() reads them; trunc clears the row before.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.bytes;
        EXPECT_EQ(TOfficeConverter::pdfEndsWhole(file), row.taken) << row.name;
    }
}

TEST_F(Converter, AChangedDocumentGetsAnotherEntry) {
    // A copy in the scratch folder, since the test alters the document and the fixture is shared
    // with other tests.
    const auto doc = scratch_.path() / "plan.fodt";
    std::ifstream in(threePageText());
    std::ofstream(doc) << in.rdbuf();
    TOfficeConverter converter(settings(scratch_.path() / "cache"));
    const auto before = converter.cacheEntry(doc, "pdf");
    // One more byte is enough to ask for another entry; nothing is converted here, only the paths
    // are compared.
    std::ofstream(doc, std::ios::app) << "\n";
    EXPECT_NE(converter.cacheEntry(doc, "pdf"), before);
    EXPECT_FALSE(converter.cacheEntry(scratch_.path() / "missing.fodt", "pdf"));
}

// One way for a conversion to fail: its time limit, whether stop() is called beforehand, and the
// outcome expected.
struct FailCase {
    const char* name;
    std::chrono::milliseconds limit;
    bool stopFirst;
    TOfficeConverter::Outcome outcome;
};

TEST_F(Converter, FailuresLeaveNoEntry) {
    const FailCase cases[] = {
        {"corrupt", 120s, false, TOfficeConverter::Outcome::Failed},
        {"time-out", 1ms, false, TOfficeConverter::Outcome::TimedOut},
        {"stopped", 120s, true, TOfficeConverter::Outcome::Stopped},
    };
    for (const auto& c : cases) {
        // Each case has a cache of its own. In the shared one the three-page text could already be
        // converted, and the time-out and stopped cases would find it there instead of failing.
        const auto cache = scratch_.path() / c.name;
        auto s = settings(cache);
        s.limit = c.limit;
        TOfficeConverter converter(s);
        const auto doc = std::string(c.name) == "corrupt" ? corruptDocument() : threePageText();
        // Called before convert(), so the stop has to be remembered until the conversion is asked
        // for.
        if (c.stopFirst) converter.stop();
        const auto r = converter.convert(doc, "pdf");
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.why;
        // cacheEntry() names a path whether or not the conversion worked, so the file itself is
        // looked for.
        EXPECT_FALSE(fs::exists(*converter.cacheEntry(doc, "pdf"))) << c.name;
        EXPECT_TRUE(nothingPartial(cache)) << c.name;
        // An id of 0 means the converter holds no engine process once convert() has returned.
        EXPECT_EQ(converter.enginePid(), 0) << c.name;
    }
}

}  // namespace
}  // namespace docplayer::testing
