// gfb.ifm: the layout byte for byte, files that do not parse whole, an empty
// list, and saves that a full disk cuts short.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/base/message.h"
#include "console/multi/functions/function_manager.h"
#include "console/multi/functions/tests/function_rig.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace functiontest;

namespace {

// Values that make layout slips visible: the first ID has eight different bytes, so a wrong byte
// order shows, and fields left unset, such as the first function's COM_r, must reach the file with
// their defaults. A change here needs the same change in handBuilt().
GroupList twoGroups() {
    auto a = function("Projector on", kSendTcp, "PWR ON\r");
    a->Info_r.Head_r.ID_u64 = 0x0102030405060708ull;
    a->Info_r.Head_r.GroupID_u64 = 11;
    a->Info_r.Head_r.SocketPort_u16 = 4352;
    a->Info_r.Head_r.BoundsRect_r = {16, 16, 120, 48};
    // These seven values take eight bytes in the file: 5, 6, 0, 0, 1, 0, 0, 1.
    a->Info_r.Head_r.ButtonCorner_r = {5, 6, 0, true, false, false, true};
    a->Info_r.SocketAddr_pc8 = "10.0.0.7";
    auto b = function("灯光", kSendLocalSerial, "0a 1B ff", kCommandHex);
    b->Info_r.Head_r.ID_u64 = 2;
    b->Info_r.Head_r.GroupID_u64 = 11;
    b->Info_r.Head_r.COM_r = {3, 3, 7, 2, 115200};
    b->Info_r.Head_r.CameraInfo_r = {0xDEADBEEF, 9, 0};
    auto c = function("Matrix", kSendHostSerial, "");
    c->Info_r.Head_r.ID_u64 = 3;
    c->Info_r.Head_r.GroupID_u64 = 12;
    // -5 survives only in a signed field, and 70000 does not fit in 16 bits.
    c->Info_r.Head_r.BoundsRect_r = {-5, 0, 2000, 70000};
    c->Info_r.ZRPW_Addr_pc8 = "192.168.1.20";
    auto g1 = group(11, "会议室", {a, b});
    g1->Info_r.Head_r.Index_n32 = 0;
    auto g2 = group(12, "Hall", {c});
    g2->Info_r.Head_r.Index_n32 = 1;
    return {g1, g2};
}

// Writes the fixed part of a function record, 64 bytes: 24 up to the rectangle, 16 for it, 8 for
// the corner, 4 for com and 12 for the rest. The caller must add the four texts straight after it.
void head(common::ByteWriter& w, uint64_t id, uint64_t group, uint8_t kind, uint8_t send, uint16_t port,
          std::array<int32_t, 4> rect, std::array<uint8_t, 8> corner, std::array<uint8_t, 4> com, uint32_t baud,
          uint32_t camera, uint16_t channel) {
    w.u64(id);
    w.u64(group);
    w.u8(kind);
    w.u8(send);
    w.u16(port);
    w.u32(0);
    for (int32_t v : rect) w.i32(v);
    for (uint8_t v : corner) w.u8(v);
    for (uint8_t v : com) w.u8(v);
    w.u32(baud);
    w.u32(camera);
    w.u16(channel);
    w.u16(0);
}

// The file of twoGroups(), from the layout alone.
Bytes handBuilt() {
    common::ByteWriter w;
    w.u32(0x4B575853);
    w.u32(2);
    // The size field at offset 8 holds zero until the whole length is known; patchU32 at the end
    // fills it in.
    w.u32(0);
    w.u32(0);
    w.u64(11);
    w.i32(0);
    w.u32(0);
    text(w, "会议室");
    w.u16(2);
    head(w, 0x0102030405060708ull, 11, 0, 0, 4352, {16, 16, 120, 48}, {5, 6, 0, 0, 1, 0, 0, 1}, {0, 0, 8, 0}, 9600,
         0, 0);
    // The texts go in the order name, socket address, ZRPW_Addr_pc8, command. Each takes 3 bytes
    // beyond its characters, so even an empty one adds 3, which is how 64 becomes the 76 counted
    // in the round trip test.
    for (const char* t : {"Projector on", "10.0.0.7", "", "PWR ON\r"}) text(w, t);
    head(w, 2, 11, 1, 2, 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 7, 2}, 115200, 0xDEADBEEF, 9);
    for (const char* t : {"灯光", "", "", "0a 1B ff"}) text(w, t);
    w.u64(12);
    w.i32(1);
    w.u32(0);
    text(w, "Hall");
    w.u16(1);
    head(w, 3, 12, 0, 3, 0, {-5, 0, 2000, 70000}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 8, 0}, 9600, 0, 0);
    for (const char* t : {"Matrix", "", "192.168.1.20", ""}) text(w, t);
    w.patchU32(8, static_cast<uint32_t>(w.size()));
    return w.take();
}

class FunctionFile : public ::testing::Test {
protected:
    // The manager reads gfb.ifm while it is being constructed, so a second make() after a save
    // stands for a restart of the program. A file meant to be read that way must be written before
    // the call.
    std::unique_ptr<TMulticonsole_FunctionManager> make() {
        TMulticonsole_FunctionManager::Settings s;
        s.programDir = dir.path();
        return std::make_unique<TMulticonsole_FunctionManager>(s);
    }
    fs::path file() const { return dir.path() / "System/KBG/gfb.ifm"; }
    testsupport::ScratchDir dir;
};

TEST_F(FunctionFile, TwoGroupsRoundTripByteForByte) {
    // The sum below comes to 358 bytes. The names count in UTF-8 bytes, not characters: 9 for the
    // first group and 6 for the second function.
    const Bytes expected = handBuilt();
    // A group takes 21 + name bytes, a function 76 + its four text lengths.
    EXPECT_EQ(expected.size(), 16u + (21 + 9) + (76 + 12 + 8 + 0 + 7) + (76 + 6 + 0 + 0 + 8) + (21 + 4) +
                                   (76 + 6 + 0 + 12 + 0));
    auto m = make();
    ASSERT_TRUE(m->Save(twoGroups()));
    EXPECT_EQ(bytesOf(file()), expected);

    auto again = make();
    ASSERT_EQ(again->List_Group_tp().size(), 2u);
    const auto& g1 = again->List_Group_tp()[0];
    EXPECT_EQ(g1->Info_r.Name_pc8, "会议室");
    ASSERT_EQ(g1->List_Functions_t.size(), 2u);
    EXPECT_EQ(g1->List_Functions_t[0]->Info_r.Command_pc8, "PWR ON\r");
    EXPECT_EQ(g1->List_Functions_t[1]->Info_r.Head_r.COM_r.Baudrate_u32, 115200u);
    EXPECT_EQ(again->List_Group_tp()[1]->List_Functions_t[0]->Info_r.Head_r.BoundsRect_r, (RRect32{-5, 0, 2000, 70000}));
    // Saving what was just loaded must give the same bytes again, which also covers the fields not
    // checked one by one above.
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(bytesOf(file()), expected);
}

// An absent text is a bare zero length with no bytes after it, unlike the empty texts of
// handBuilt(), which take 3 bytes. Both load as an empty string. The command "go" is read
// correctly only if each absent text before it moved the reader on by exactly 2 bytes.
TEST_F(FunctionFile, ALengthOfZeroIsAnAbsentText) {
    common::ByteWriter w;
    w.u32(0x4B575853);
    w.u32(1);
    w.u32(0);
    w.u32(0);
    w.u64(5);
    w.i32(0);
    w.u32(0);
    w.u16(0);  // no name
    w.u16(1);
    head(w, 1, 5, 0, 1, 9, {0, 0, 10, 10}, {}, {0, 0, 8, 0}, 9600, 0, 0);
    for (int i = 0; i < 3; ++i) w.u16(0);
    text(w, "go");
    w.patchU32(8, static_cast<uint32_t>(w.size()));
    writeBytes(file(), w.take());
    auto m = make();
    ASSERT_EQ(m->List_Group_tp().size(), 1u);
    EXPECT_EQ(m->List_Group_tp()[0]->Info_r.Name_pc8, "");
    EXPECT_EQ(m->List_Group_tp()[0]->List_Functions_t[0]->Info_r.Name_pc8, "");
    EXPECT_EQ(m->List_Group_tp()[0]->List_Functions_t[0]->Info_r.Command_pc8, "go");
}

// Saving an empty list counts as a success and leaves no file, rather than a file with zero
// groups.
TEST_F(FunctionFile, AnEmptyListDeletesTheFile) {
    auto m = make();
    ASSERT_TRUE(m->Save(twoGroups()));
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_TRUE(m->Save(GroupList{}));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(m->List_Group_tp().empty());
}

// One way to spoil the bytes of handBuilt(). The changes are applied in the order cut, size,
// count, and a zero or false field leaves its step out.
struct DamageCase {
    const char* name;
    size_t cutAt;      // 0: not cut
    bool fixSize;      // the size field made to match the cut file, so only the parse can refuse it
    int64_t sizeDelta; // added to the size field
    // Replaces the group count at offset 4. With 3, the parse runs out of bytes after the two real
    // groups.
    uint32_t count;    // 0: as written
};
class DamagedFile : public FunctionFile, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsNotLoadedAndTheListStays) {
    const auto& c = GetParam();
    Bytes bytes = handBuilt();
    auto m = make();
    // The list must hold something before the failed load, or keeping it could not be told from
    // clearing it. This save also writes the file, so the damaged bytes have to go in afterwards.
    ASSERT_TRUE(m->Save(GroupList{group(77, "kept")}));
    if (c.cutAt) bytes.resize(c.cutAt);
    // The size field covers bytes 8 to 11; a file cut to 10 bytes no longer has it, hence the
    // check for 12.
    if (c.fixSize && bytes.size() >= 12) common::ByteWriter(bytes).patchU32(8, static_cast<uint32_t>(bytes.size()));
    if (c.sizeDelta && bytes.size() >= 12) {
        // Reads the field lowest byte first: 358 is stored as 66 01 00 00 in hex, and a delta of
        // -1 turns it into 357. The top byte is cast before its shift because a shift by 24 could
        // otherwise reach the sign bit of an int.
        const uint32_t size = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24;
        common::ByteWriter(bytes).patchU32(8, static_cast<uint32_t>(size + c.sizeDelta));
    }
    if (c.count) common::ByteWriter(bytes).patchU32(4, c.count);
    writeBytes(file(), bytes);
    EXPECT_FALSE(m->Load());
    ASSERT_EQ(m->List_Group_tp().size(), 1u);
    EXPECT_EQ(m->List_Group_tp()[0]->Info_r.Name_pc8, "kept");
    // A new manager has no earlier list to fall back on, so the same file leaves it empty.
    EXPECT_TRUE(make()->List_Group_tp().empty());
}

// Offsets in handBuilt(): group 1 head at 16, its name at 32, its count at 44,
// its first function at 46, that function's texts at 110.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedFile,
    ::testing::Values(DamageCase{"size_field_one_more", 0, false, 1, 0},
                      DamageCase{"size_field_one_less", 0, false, -1, 0},
                      DamageCase{"cut_without_fixing_the_size", 200, false, 0, 0},
                      DamageCase{"cut_in_the_record_head", 10, false, 0, 0},
                      DamageCase{"cut_after_the_record_head", 16, true, 0, 0},
                      DamageCase{"cut_in_a_group_head", 24, true, 0, 0},
                      DamageCase{"cut_in_a_group_name", 36, true, 0, 0},
                      DamageCase{"cut_before_a_function_count", 44, true, 0, 0},
                      DamageCase{"cut_in_a_function_head", 80, true, 0, 0},
                      DamageCase{"cut_in_a_function_text", 115, true, 0, 0},
                      DamageCase{"cut_before_the_last_byte", 357, true, 0, 0},
                      DamageCase{"one_group_more_than_there", 0, false, 0, 3},
                      DamageCase{"a_count_no_file_could_hold", 0, false, 0, 0xFFFFFFFF}),
    [](const auto& info) { return std::string(info.param.name); });

// The size field is corrected to 359, so the size agrees and both groups parse. The one byte left
// over is still enough to refuse the whole file.
TEST_F(FunctionFile, BytesLeftOverAreNotLoaded) {
    Bytes bytes = handBuilt();
    bytes.push_back(0);
    common::ByteWriter(bytes).patchU32(8, static_cast<uint32_t>(bytes.size()));
    writeBytes(file(), bytes);
    EXPECT_TRUE(make()->List_Group_tp().empty());
}

TEST_F(FunctionFile, AFullDiskLeavesTheOldFileWholeAndASecondSaveKeepsABackup) {
    auto m = make();
    ASSERT_TRUE(m->Save(GroupList{group(1, "first")}));
    const Bytes first = bytesOf(file());
    GroupList big = twoGroups();
    // 20000 bytes of command push the file far beyond the 4096 allowed below, so the write is
    // bound to fail part way.
    big[0]->List_Functions_t[0]->Info_r.Command_pc8 = std::string(20000, 'x');
    {
        // The limit lasts until the end of this block; the later save needs it gone.
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(m->Save(big));
    }
    EXPECT_EQ(bytesOf(file()), first);
    // Save() without a list writes the one in memory. The file passes 20000 bytes, so the manager
    // had taken over the big list although writing it failed.
    ASSERT_TRUE(m->Save());
    EXPECT_GT(bytesOf(file()).size(), 20000u);
    EXPECT_EQ(bytesOf(fs::path(file().string() + ".bak")), first);
    EXPECT_EQ(make()->List_Group_tp().size(), 2u);
}

// Follows the groups reported through OnGroupsDropped_fm when a save, a deletion or a load takes
// them out of the list.
TEST_F(FunctionFile, GroupsLeavingTheListAreDroppedOnce) {
    auto m = make();
    std::vector<std::string> dropped;
    m->OnGroupsDropped_fm = [&](const GroupList& gone) {
        for (const auto& g : gone) dropped.push_back(g->Info_r.Name_pc8);
    };
    const GroupList list = twoGroups();
    ASSERT_TRUE(m->Save(list));
    // list[1] is the same group object as in the first save, so it stays; just the first group is
    // reported.
    ASSERT_TRUE(m->Save(GroupList{list[1], group(3, "new")}));
    EXPECT_EQ(dropped, std::vector<std::string>{"会议室"});
    // Indexes outside the list, 5 and -1, change nothing and report nothing.
    m->DeleteGroup(5);
    m->DeleteGroup(-1);
    m->DeleteGroup(0);
    EXPECT_EQ(dropped, (std::vector<std::string>{"会议室", "Hall"}));
    // The file holds Hall and new: the list loaded replaces the one left.
    ASSERT_TRUE(m->Load());
    // The loaded list has a group of this name too, yet the old one is reported: a load brings in
    // new objects. Hall is back as well, since DeleteGroup left the file alone.
    EXPECT_EQ(dropped.back(), "new");
    EXPECT_EQ(m->GetGroup("Hall")->Info_r.Head_r.ID_u64, 12u);
    // Names are matched exactly: a different case finds nothing, and neither does a trailing space
    // in a function's name.
    EXPECT_EQ(m->GetGroup("hall"), nullptr);
    EXPECT_NE(TMulticonsole_FunctionManager::GetFunction(m->GetGroup("Hall"), "Matrix"), nullptr);
    EXPECT_EQ(TMulticonsole_FunctionManager::GetFunction(m->GetGroup("Hall"), "Matrix "), nullptr);
}

}  // namespace
