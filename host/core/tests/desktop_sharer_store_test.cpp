// The desktop sharers' settings file: what a modify changes, and that a file
// it cannot read is never replaced.
#include "host/core/capture/desktop_sharer_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The text goes into each string of the record, so a value that ends up in the wrong field or the
// wrong record shows.
RDesktopSharer_Info sharer(uint64_t id, std::u16string text, uint8_t os) {
    RDesktopSharer_Info s;
    s.Head_r = {id, 3, os, 7, 0x0A000001, 99};
    s.ID_pc16 = text;
    s.Name_pc16 = u"PC " + text;
    s.Alias_pc16 = u"alias " + text;
    s.AlarmContent_pc16 = u"alarm " + text;
    return s;
}

// 30 is the idle time, kept once for the whole file. The two records also differ in their os
// value.
RDesktopSharerFile twoSharers() { return {30, {sharer(1, u"A", 0), sharer(2, u"B", 1)}}; }

// A file that cannot be opened reads as empty.
Bytes bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes with the statement, so the store under test reads a complete
    // file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Compares two sharers by their encoded form, so each field the file keeps counts without being
// listed here.
bool sameInfo(const RDesktopSharer_Info& a, const RDesktopSharer_Info& b) {
    return encodeDesktopSharerFile({0, {a}}) == encodeDesktopSharerFile({0, {b}});
}

struct SharerStore : ::testing::Test {
    testsupport::ScratchDir dir;
    fs::path file = dir.path() / "System" / "DIA" / "DIA.ifm";
};

TEST_F(SharerStore, AModifyChangesThatSharerAndTheIdleTimeOnly) {
    put(file, encodeDesktopSharerFile(twoSharers()));
    TDesktopSharerStore store(file);
    ASSERT_TRUE(store.Load());
    ASSERT_EQ(store.List().size(), 2u);
    EXPECT_EQ(store.StopEditTimes_MouseStatic_u32p(), 30u);
    ASSERT_TRUE(store.Modify(u"B", u"lobby", u"", 0, 65535));

    TDesktopSharerStore again(file);
    ASSERT_TRUE(again.Load());
    // The idle time belongs to the file, not to B, and survives at 65535.
    EXPECT_EQ(again.StopEditTimes_MouseStatic_u32p(), 65535u);
    EXPECT_TRUE(sameInfo(*again.Find(u"A"), sharer(1, u"A", 0)));
    // The expected B is built with os 0 instead of its former 1, because Modify sets that too;
    // name and ids stay.
    auto b = sharer(2, u"B", 0);
    b.Alias_pc16 = u"lobby";
    b.AlarmContent_pc16 = u"";
    EXPECT_TRUE(sameInfo(*again.Find(u"B"), b));
}

TEST_F(SharerStore, AnUnknownSharerChangesNothing) {
    put(file, encodeDesktopSharerFile(twoSharers()));
    const Bytes before = bytesOf(file);
    TDesktopSharerStore store(file);
    ASSERT_TRUE(store.Load());
    EXPECT_FALSE(store.Modify(u"C", u"x", u"y", 1, 5));
    EXPECT_FALSE(store.Modify(u"", u"x", u"y", 1, 5));
    EXPECT_EQ(bytesOf(file), before);
    // The refused calls passed 5, so the 30 shows that the sharer is looked up before anything is
    // changed in memory.
    EXPECT_EQ(store.StopEditTimes_MouseStatic_u32p(), 30u);
}

TEST_F(SharerStore, AMissingFileIsAnEmptyList) {
    TDesktopSharerStore store(file);
    // Unlike a damaged file, a missing one loads successfully, and loading does not create it.
    EXPECT_TRUE(store.Load());
    EXPECT_TRUE(store.List().empty());
    EXPECT_FALSE(fs::exists(file));
}

// One way to spoil a valid file: make takes the whole file and returns the damaged bytes.
struct Damage {
    const char* name;
    Bytes (*make)(Bytes whole);
};

class DamagedSharerFile : public SharerStore, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSharerFile, IsKeptAsItIsAndNeverReplaced) {
    put(file, GetParam().make(encodeDesktopSharerFile(twoSharers())));
    const Bytes before = bytesOf(file);
    TDesktopSharerStore store(file);
    EXPECT_FALSE(store.Load());
    EXPECT_TRUE(store.List().empty());
    // A is in the file, so the refusal comes from the failed load. Saving now would replace the
    // unread records.
    EXPECT_FALSE(store.Modify(u"A", u"x", u"y", 1, 5));
    EXPECT_EQ(bytesOf(file), before);
}

// Writes a number low byte first. The cases use it on the header: magic at 0, record count at 4,
// file size at 8.
Bytes withU32(Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSharerFile,
    ::testing::Values(
        Damage{"WrongMagic", [](Bytes b) { return withU32(std::move(b), 0, 0x12345678); }},
        Damage{"OneRecordMore", [](Bytes b) { return withU32(std::move(b), 4, 3); }},
        Damage{"CountAtMost", [](Bytes b) { return withU32(std::move(b), 4, 0xFFFFFFFF); }},
        Damage{"CutInTheLastText", [](Bytes b) {
                   b.resize(b.size() - 3);
                   // The size is corrected after the cut, so the short text itself has to be
                   // noticed.
                   return withU32(std::move(b), 8, static_cast<uint32_t>(b.size()));
               }},
        Damage{"SizePastTheFile", [](Bytes b) { return withU32(std::move(b), 8, static_cast<uint32_t>(b.size() + 1)); }},
        Damage{"ABytePastTheRecords", [](Bytes b) {
                   b.push_back(0);
                   // The size agrees again, so what is wrong is the byte left over after the last
                   // record.
                   return withU32(std::move(b), 8, static_cast<uint32_t>(b.size()));
               }},
        Damage{"OddTextLength", [](Bytes b) {
                   // The first record's id text length: 24 bytes into the records.
                   b[16 + 24] = 3;
                   // The length counts bytes of two-byte characters, so 3 cannot be right.
                   return b;
               }}),
    testsupport::RowName{});

TEST(SharerFile, ATextLongerThanTheFileIsRefused) {
    RDesktopSharerFile f{0, {sharer(1, u"A", 0)}};
    Bytes b = encodeDesktopSharerFile(f);
    // Bytes 40 and 41 become 0xFFFE, or 65534: even, so it passes as a text length, but far past
    // the end.
    b[16 + 24] = 0xFE;
    b[16 + 25] = 0xFF;
    EXPECT_FALSE(decodeDesktopSharerFile(b));
    // The same file without the change decodes, so the length alone caused the refusal.
    b = encodeDesktopSharerFile(f);
    EXPECT_TRUE(decodeDesktopSharerFile(b));
}

}  // namespace
