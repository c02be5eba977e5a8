#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ini_fixture.h"
#include "testsupport/row_name.h"

using inifixture::IniScratch;
using platform::IniFile;

namespace {

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    bool (*write)(IniFile&);
    std::optional<std::string> after;
};

class Writing : public ::testing::TestWithParam<WriteCase> {};

TEST_P(Writing, EditsOnlyWhatItMust) {
    IniScratch s;
    const auto& c = GetParam();
    if (c.before) s.put(*c.before);
    EXPECT_TRUE(c.write(s.ini));
    EXPECT_EQ(s.bytes(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Edits, Writing, ::testing::Values(
    WriteCase{"UpdateInPlaceKeepsCommentsAndSpelling",
        "; installer\n[A]\nx=1\n; keep me\ny=2\n",
        [](IniFile& f) { return f.WriteString("a", "X", "9"); },
        "; installer\n[A]\nx=9\n; keep me\ny=2\n"},
    WriteCase{"UpdateTouchesFirstDuplicateOnly",
        "[A]\nk=1\nk=2\n",
        [](IniFile& f) { return f.WriteInteger("A", "k", 3); },
        "[A]\nk=3\nk=2\n"},
    WriteCase{"AppendAfterLastKeyOfSection",
        "[A]\nx=1\n\n; about B\n[B]\ny=2\n",
        [](IniFile& f) { return f.WriteString("A", "z", "3"); },
        "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
    WriteCase{"AppendToEmptySection",
        "[A]\n[B]\n",
        [](IniFile& f) { return f.WriteString("A", "k", "1"); },
        "[A]\nk=1\n[B]\n"},
    WriteCase{"NewSectionAtEnd",
        "top=kept\n[A]\nx=1\n",
        [](IniFile& f) { return f.WriteString("B", "k", "v"); },
        "top=kept\n[A]\nx=1\n\n[B]\nk=v\n"},
    WriteCase{"NewFile",
        std::nullopt,
        [](IniFile& f) { return f.WriteBool("OTHER", "HSL", true); },
        "[OTHER]\nHSL=1\n"},
    WriteCase{"CrlfKept",
        "[A]\r\nx=1\r\n",
        [](IniFile& f) { return f.WriteBool("A", "y", false); },
        "[A]\r\nx=1\r\ny=0\r\n"},
    WriteCase{"MissingFinalLineEndAdded",
        "[A]\nx=1",
        [](IniFile& f) { return f.WriteString("A", "y", "2"); },
        "[A]\nx=1\ny=2\n"},
    WriteCase{"Utf8BomKept",
        "\xEF\xBB\xBF[A]\nx=1\n",
        [](IniFile& f) { return f.WriteString("A", "x", "2"); },
        "\xEF\xBB\xBF[A]\nx=2\n"},
    WriteCase{"Utf16FileBecomesUtf8",
        inifixture::utf16le(u"[A]\r\nx=1\r\n"),
        [](IniFile& f) { return f.WriteString("A", "y", "\xE4\xB8\xAD"); },
        "\xEF\xBB\xBF[A]\r\nx=1\r\ny=\xE4\xB8\xAD\r\n"},
    WriteCase{"ValueThatReadingWouldChangeIsQuoted",
        "[A]\n",
        [](IniFile& f) { return f.WriteString("A", "k", " padded "); },
        "[A]\nk=\" padded \"\n"},
    WriteCase{"NegativeInteger",
        "[A]\n",
        [](IniFile& f) { return f.WriteInteger("A", "k", -5); },
        "[A]\nk=-5\n"},
    WriteCase{"ShortestFloat",
        "[A]\n",
        [](IniFile& f) { return f.WriteFloat("A", "k", 0.1); },
        "[A]\nk=0.1\n"},
    WriteCase{"EraseSectionRemovesEveryCopy",
        "[A]\nx=1\n\n[B]\ny=2\n[a]\nz=3\n",
        [](IniFile& f) { return f.EraseSection("A"); },
        "[B]\ny=2\n"},
    WriteCase{"DeleteKeyRemovesDuplicates",
        "[A]\nx=1\nX=2\ny=3\n",
        [](IniFile& f) { return f.DeleteKey("A", "x"); },
        "[A]\ny=3\n"},
    WriteCase{"EraseOnMissingFileCreatesNothing",
        std::nullopt,
        [](IniFile& f) { return f.EraseSection("A"); },
        std::nullopt}),
    testsupport::RowName());

struct RefusedCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

class RefusedWriting : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWriting, LeavesFileAlone) {
    IniScratch s;
    s.put("[A]\nx=1\n");
    const auto& c = GetParam();
    EXPECT_FALSE(s.ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(s.bytes(), "[A]\nx=1\n");
}

INSTANTIATE_TEST_SUITE_P(BadNames, RefusedWriting, ::testing::Values(
    RefusedCase{"EmptySection", "", "k", "v"},
    RefusedCase{"BracketInSection", "a]b", "k", "v"},
    RefusedCase{"LineBreakInSection", "a\nb", "k", "v"},
    RefusedCase{"EmptyKey", "A", " ", "v"},
    RefusedCase{"EqualsInKey", "A", "a=b", "v"},
    RefusedCase{"CommentKey", "A", ";k", "v"},
    RefusedCase{"LineBreakInKey", "A", "a\nb", "v"},
    RefusedCase{"LineBreakInValue", "A", "k", "one\r\ntwo"}),
    testsupport::RowName());

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, ReadGivesWhatWasWritten) {
    IniScratch s;
    s.put("; settings\n[A]\nother=1\n");
    ASSERT_TRUE(s.ini.WriteString("A", "k", GetParam()));
    EXPECT_EQ(s.ini.ReadString("A", "k", "<default>"), GetParam());
    EXPECT_EQ(s.ini.ReadString("A", "other", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(Values, RoundTrip,
    ::testing::Values("plain", "", "  lead", "trail\t", "\"quoted\"", "'single'", "\"",
                      "a=b;c", "\xE4\xB8\xAD\xE6\x96\x87", "[not a section]"));

TEST(IniWriting, NumbersRoundTrip) {
    IniScratch s;
    for (const int32_t v : {0, -1, INT32_MAX, INT32_MIN}) {
        ASSERT_TRUE(s.ini.WriteInteger("N", "i", v));
        EXPECT_EQ(s.ini.ReadInteger("N", "i", 5), v);
    }
    for (const double v : {0.1, -1e-300, 123456.789, 1e300}) {
        ASSERT_TRUE(s.ini.WriteFloat("N", "f", v));
        EXPECT_EQ(s.ini.ReadFloat("N", "f", 5), v);
    }
}

TEST(IniWriting, KeepsPermissionsAndLeavesNoTemporaryFiles) {
    IniScratch s;
    s.put("[A]\n");
    ::chmod(s.file.c_str(), 0640);
    ASSERT_TRUE(s.ini.WriteString("A", "k", "v"));
    struct stat st{};
    ASSERT_EQ(::stat(s.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.dir.path()), {}), 1);
}

TEST(IniWriting, MissingFolderFailsWithoutCreatingIt) {
    testsupport::ScratchDir dir;
    IniFile ini(dir.path() / "Config" / "SysCfg.ini");
    EXPECT_FALSE(ini.WriteString("A", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Config"));
}

// Immutable files cannot be replaced, so the rename fails after the new content
// was written in full: the old file must stay as it was, with no leftovers.
class ImmutableFile {
public:
    explicit ImmutableFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ImmutableFile() {
        int flags = 0;
        if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool set() const { return set_; }

private:
    int fd_;
    bool set_ = false;
};

TEST(IniWriting, FailedRenameLeavesOldFileIntact) {
    IniScratch s;
    s.put("[OTHER]\nHSL=0\n");
    ImmutableFile immutable(s.file);
    if (!immutable.set()) GTEST_SKIP() << "needs root on a file system with immutable files";
    EXPECT_FALSE(s.ini.WriteBool("OTHER", "HSL", true));
    EXPECT_EQ(s.bytes(), "[OTHER]\nHSL=0\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.dir.path()), {}), 1);
}

TEST(IniWriting, ConcurrentWritersLoseNoKey) {
    IniScratch s;
    IniFile second(s.file);  // another object on the same file
    constexpr int kThreads = 4;
    constexpr int kKeys = 20;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            IniFile& ini = t % 2 ? second : s.ini;
            for (int k = 0; k < kKeys; ++k)
                EXPECT_TRUE(ini.WriteInteger("T" + std::to_string(t), "k" + std::to_string(k), k));
        });
    }
    for (auto& w : writers) w.join();
    for (int t = 0; t < kThreads; ++t) {
        const std::string section = "T" + std::to_string(t);
        EXPECT_EQ(s.ini.ReadSection(section).size(), static_cast<size_t>(kKeys));
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(s.ini.ReadInteger(section, "k" + std::to_string(k), -1), k);
    }
}

}  // namespace
