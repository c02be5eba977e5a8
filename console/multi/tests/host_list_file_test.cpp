#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/tests/manager_rig.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

using console_test::ManagerRig;
using Bytes = std::vector<uint8_t>;

struct Entry {
    uint64_t id;
    std::u16string addr, mac, name, user, password;
};

const Entry kThree[] = {
    {0x0000A1B2C3D4E5F6ull, u"10.200.0.2", u"A1-B2-C3-D4-E5-F6", u"North wall", u"admin", u""},
    {0, u"192.168.1.40", u"", u"", u"admin", u""},
    {0x1122334455667788ull, u"wall-3.local", u"11-22-33-44-55-66", u"\u5899 3", u"admin", u""},
};

void writeText(common::ByteWriter& w, std::u16string_view s) {
    if (s.empty()) {
        w.u16(2);
        w.u16(0);
        return;
    }
    w.u16(static_cast<uint16_t>(s.size() * 2 + 2));
    for (char16_t c : s) w.u16(c);
    w.u16(0);
}

void writeHead(common::ByteWriter& w, uint64_t id, int seed) {
    w.u64(id);
    w.u16(static_cast<uint16_t>(seed));  // device kind
    w.u16(32123);
    w.u8(1);   // limit shown
    w.u8(0);
    w.u16(0);
    for (int i = 0; i < 8; ++i) w.i32(seed * 100 + i * (i % 2 ? -1 : 1));
}

// The file laid out by hand, field by field; password texts as they stand.
Bytes handBuilt(std::span<const Entry> entries) {
    common::ByteWriter body;
    int seed = 1;
    for (const auto& e : entries) {
        writeHead(body, e.id, seed++);
        for (const auto* s : {&e.addr, &e.mac, &e.name, &e.user, &e.password}) writeText(body, *s);
    }
    common::ByteWriter file;
    file.u32(0x4B575853);
    file.u32(static_cast<uint32_t>(entries.size()));
    file.u32(static_cast<uint32_t>(16 + body.size()));
    file.u32(0);
    file.bytes(body.data());
    return file.take();
}

void put(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes get(const fs::path& p) {
    const auto r = platform::readFile(p, 1u << 24);
    return r.status == platform::FileRead::Status::Read ? r.bytes : Bytes{};
}

// Where each entry's password string (its length word included) lies.
struct Span {
    size_t at, size;
};
std::vector<Span> passwordSpans(const Bytes& file) {
    std::vector<Span> out;
    size_t at = 16;
    while (at + 48 < file.size()) {
        at += 48;
        for (int s = 0; s < 5; ++s) {
            const size_t length = file[at] | file[at + 1] << 8;
            if (s == 4) out.push_back({at, 2 + length});
            at += 2 + length;
        }
    }
    return out;
}

std::u16string passwordText(const Bytes& file, Span s) {
    std::u16string t;
    for (size_t i = s.at + 2; i + 1 < s.at + s.size - 2; i += 2) t.push_back(static_cast<char16_t>(file[i] | file[i + 1] << 8));
    return t;
}

Bytes without(const Bytes& file, const std::vector<Span>& spans) {
    Bytes out;
    size_t from = 0;
    for (const auto& s : spans) {
        out.insert(out.end(), file.begin() + from, file.begin() + s.at);
        from = s.at + s.size;
    }
    out.insert(out.end(), file.begin() + from, file.end());
    out[8] = out[9] = out[10] = out[11] = 0;  // the total size counts the passwords
    return out;
}

std::optional<std::u16string> openWith(const fs::path& keyFile, const std::u16string& sealed) {
    const auto plain = platform::SecretStore(keyFile).open(platform::toUtf8(sealed));
    if (!plain) return std::nullopt;
    std::u16string out;
    for (size_t i = 0; i + 1 < plain->size(); i += 2) out.push_back(static_cast<char16_t>((*plain)[i] | (*plain)[i + 1] << 8));
    return out;
}

TEST(HostListFile, ThreeHostsRoundTripByteExact) {
    ManagerRig rig;
    const Bytes bytes = handBuilt(kThree);
    put(rig.file(), bytes);
    auto& m = rig.make();
    const auto list = m.List_ZRPWInfo_tp();
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->Head_r.ID_u64, kThree[i].id);
        EXPECT_EQ(list[i]->Addr_pc16, kThree[i].addr);
        EXPECT_EQ(list[i]->MAC_pc16, kThree[i].mac);
        EXPECT_EQ(list[i]->Name_pc16, kThree[i].name);
        EXPECT_EQ(list[i]->Head_r.WorkArea_r.Right, static_cast<int32_t>((i + 1) * 100 + 6));
        EXPECT_EQ(list[i]->Index_n32, static_cast<int32_t>(i));
    }
    EXPECT_EQ(list[2]->Head_r.DeviceKind_e16, 3);
    EXPECT_EQ(list[0]->Head_r.LimitShow_b8, 1);
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(get(rig.file()), bytes);
    EXPECT_EQ(platform::fileMode(rig.file()), 0600);
    EXPECT_EQ(get(rig.file().string() + ".bak"), bytes) << "a save keeps the previous list";
}

TEST(HostListFile, PasswordsAreSealedAndOpenToTheirOriginals) {
    ManagerRig rig;
    Entry withPasswords[3] = {kThree[0], kThree[1], kThree[2]};
    withPasswords[0].password = u"first secret";
    withPasswords[2].password = u"\u5bc6\u7801 3";
    auto& m = rig.make();
    int n = 0;
    for (const auto& e : withPasswords) {
        auto h = console_test::host(e.id, e.addr, e.name);
        h->MAC_pc16 = e.mac;
        h->Password_pc16 = e.password;
        h->Head_r.DeviceKind_e16 = static_cast<uint16_t>(++n);
        h->Head_r.LimitShow_b8 = 1;
        int32_t* r = &h->Head_r.DesktopRect_r.Left;
        for (int i = 0; i < 4; ++i) r[i] = n * 100 + i * (i % 2 ? -1 : 1);
        r = &h->Head_r.WorkArea_r.Left;
        for (int i = 4; i < 8; ++i) r[i - 4] = n * 100 + i * (i % 2 ? -1 : 1);
        ASSERT_TRUE(m.AddZRPW(h));
    }
    const Bytes saved = get(rig.file());
    const auto spans = passwordSpans(saved);
    ASSERT_EQ(spans.size(), 3u);
    const Bytes expected = handBuilt(kThree);
    EXPECT_EQ(without(saved, spans), without(expected, passwordSpans(expected)));
    for (size_t i = 0; i < 3; ++i) {
        const auto text = passwordText(saved, spans[i]);
        if (withPasswords[i].password.empty()) {
            EXPECT_TRUE(text.empty());
            continue;
        }
        EXPECT_TRUE(platform::toUtf8(text).starts_with(platform::kSealedMarker));
        EXPECT_EQ(openWith(rig.settings.keyFile, text), withPasswords[i].password);
    }
    EXPECT_EQ(platform::fileMode(rig.file()), 0600);
    rig.make();  // loads again
    EXPECT_EQ(rig.manager->GetZRPWInfo(0)->Password_pc16, u"first secret");
    EXPECT_EQ(rig.manager->GetZRPWInfo(2)->Password_pc16, u"\u5bc6\u7801 3");
}

TEST(HostListFile, AClearPasswordOfAnEarlierConsoleIsWrittenSealed) {
    ManagerRig rig;
    Entry e = kThree[0];
    e.password = u"older";
    put(rig.file(), handBuilt(std::span(&e, 1)));
    auto& m = rig.make();
    EXPECT_EQ(m.GetZRPWInfo(0)->Password_pc16, u"older");
    ASSERT_TRUE(m.Save());
    const Bytes saved = get(rig.file());
    const auto text = passwordText(saved, passwordSpans(saved).at(0));
    EXPECT_TRUE(platform::toUtf8(text).starts_with(platform::kSealedMarker));
    EXPECT_EQ(openWith(rig.settings.keyFile, text), u"older");
}

TEST(HostListFile, APasswordSealedUnderAnotherKeyIsWrittenBackUnchanged) {
    ManagerRig rig;
    const auto sealed = platform::SecretStore(rig.dir.path() / "other" / "secret.key").seal(Bytes{'x', 0, 'y', 0});
    ASSERT_TRUE(sealed);
    Entry e = kThree[2];
    e.password = platform::toUtf16(*sealed);
    const Bytes bytes = handBuilt(std::span(&e, 1));
    put(rig.file(), bytes);
    auto& m = rig.make();
    EXPECT_TRUE(m.GetZRPWInfo(0)->Password_pc16.empty()) << "nothing to send";
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(get(rig.file()), bytes);
}

TEST(HostListFile, WithoutAUsableKeyASaveKeepsTheOldFile) {
    ManagerRig rig;
    Entry e = kThree[0];
    e.password = u"older";
    const Bytes bytes = handBuilt(std::span(&e, 1));
    put(rig.file(), bytes);
    put(rig.settings.keyFile, Bytes(5, 1));  // not a key
    fs::permissions(rig.settings.keyFile, fs::perms::owner_read | fs::perms::owner_write);
    auto& m = rig.make();
    EXPECT_FALSE(m.Save());
    EXPECT_EQ(get(rig.file()), bytes);
    EXPECT_FALSE(m.AddZRPW(nullptr));
    EXPECT_TRUE(m.AddZRPW(console_test::host(9, u"10.0.0.9")));
    EXPECT_EQ(get(rig.file()), bytes) << "the clear password never reaches the file";
}

TEST(HostListFile, AnotherUserNameLoadsAsAdminAndIsRewritten) {
    ManagerRig rig;
    Entry e = kThree[0];
    e.user = u"operator";
    put(rig.file(), handBuilt(std::span(&e, 1)));
    auto& m = rig.make();
    EXPECT_EQ(m.GetZRPWInfo(0)->UserName_pc16, u"admin");
    EXPECT_EQ(get(rig.file()), handBuilt(std::span(kThree, 1)));
}

TEST(HostListFile, DeletingTheLastHostLeavesNoFile) {
    ManagerRig rig;
    put(rig.file(), handBuilt(std::span(kThree, 1)));
    auto& m = rig.make();
    m.DelZRPW_ByIndex(0);
    EXPECT_FALSE(fs::exists(rig.file()));
    EXPECT_EQ(get(rig.file().string() + ".bak"), handBuilt(std::span(kThree, 1)));
    rig.make();
    EXPECT_TRUE(rig.manager->List_ZRPWInfo_tp().empty());
}

TEST(HostListFile, AddingAKnownIdLeavesTheBytesUnchanged) {
    ManagerRig rig;
    auto& m = rig.make();
    ASSERT_TRUE(m.AddZRPW(console_test::host(7, u"10.0.0.7")));
    const Bytes before = get(rig.file());
    EXPECT_FALSE(m.AddZRPW(console_test::host(7, u"10.0.0.70", u"other")));
    EXPECT_EQ(get(rig.file()), before);
    EXPECT_FALSE(fs::exists(rig.file().string() + ".bak")) << "no save happened";
}

class WrongSize : public ::testing::TestWithParam<int> {};

TEST_P(WrongSize, IsIgnoredAndKeptAsBad) {
    ManagerRig rig;
    Bytes bytes = handBuilt(kThree);
    const uint32_t size = static_cast<uint32_t>(bytes.size() + GetParam());
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    put(rig.file(), bytes);
    auto& m = rig.make();
    EXPECT_TRUE(m.List_ZRPWInfo_tp().empty());
    EXPECT_FALSE(fs::exists(rig.file()));
    EXPECT_EQ(get(rig.file().string() + ".bad"), bytes);
    ASSERT_TRUE(m.AddZRPW(console_test::host(7, u"10.0.0.7")));
    EXPECT_EQ(get(rig.file().string() + ".bad"), bytes) << "a save does not touch the damaged list";
}

INSTANTIATE_TEST_SUITE_P(OneOff, WrongSize, ::testing::Values(1, -1));

// Cut anywhere (the size field following the cut, so the head holds): the
// whole entries before the cut load, the rest is dropped; a cut inside the
// head leaves nothing.
TEST(HostListFile, ACutFileLoadsTheWholeEntriesBeforeTheCut) {
    const Bytes whole = handBuilt(kThree);
    std::vector<size_t> ends;
    for (size_t n = 1; n <= 3; ++n) ends.push_back(handBuilt(std::span(kThree, n)).size());
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        ManagerRig rig;
        Bytes bytes(whole.begin(), whole.begin() + cut);
        if (cut >= 12)
            for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(cut >> (8 * i));
        put(rig.file(), bytes);
        auto& m = rig.make();
        const size_t expected = std::count_if(ends.begin(), ends.end(), [&](size_t e) { return e <= cut; });
        const auto list = m.List_ZRPWInfo_tp();
        ASSERT_EQ(list.size(), expected) << "cut at " << cut;
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->Name_pc16, kThree[i].name) << "cut at " << cut;
        const bool atAnEnd = std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(fs::exists(rig.file().string() + ".bad"), !atAnEnd) << "cut at " << cut;
        if (cut > 16 && !atAnEnd) {
            EXPECT_EQ(get(rig.file().string() + ".bad"), bytes) << "cut at " << cut;
        }
    }
}

TEST(HostListFile, AListThatCannotBeReadIsMovedAsideBeforeASave) {
    ManagerRig rig;
    fs::create_directories(rig.file() / "inside");  // read fails, as for a file of the wrong kind
    auto& m = rig.make();
    EXPECT_TRUE(m.List_ZRPWInfo_tp().empty());
    EXPECT_TRUE(fs::exists(rig.file().string() + ".bad/inside"));
    ASSERT_TRUE(m.AddZRPW(console_test::host(7, u"10.0.0.7")));
    EXPECT_TRUE(fs::is_regular_file(rig.file()));
}

struct Length {
    uint16_t length;
    std::u16string name;  // as loaded
};

class NameLength : public ::testing::TestWithParam<Length> {};

TEST_P(NameLength, ReadsAsTheLengthSaysAndTheRestFollows) {
    const auto [length, name] = GetParam();
    common::ByteWriter body;
    writeHead(body, 5, 1);
    writeText(body, u"10.0.0.5");
    writeText(body, u"");
    body.u16(length);
    for (size_t i = 0; i + 1 < length && i / 2 < name.size(); i += 2) body.u16(name[i / 2]);
    while (body.size() < size_t{48 + 20 + 4 + 2} + length) body.u8(0);
    writeText(body, u"admin");
    writeText(body, u"");
    writeHead(body, 6, 2);
    for (const char16_t* s : {u"10.0.0.6", u"", u"next", u"admin", u""}) writeText(body, s);
    common::ByteWriter file;
    file.u32(0x4B575853);
    file.u32(2);
    file.u32(static_cast<uint32_t>(16 + body.size()));
    file.u32(0);
    file.bytes(body.data());
    ManagerRig rig;
    put(rig.file(), file.take());
    auto& m = rig.make();
    const auto list = m.List_ZRPWInfo_tp();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name_pc16, name);
    EXPECT_EQ(list[0]->UserName_pc16, u"admin");
    EXPECT_EQ(list[1]->Name_pc16, u"next");
}

INSTANTIATE_TEST_SUITE_P(Lengths, NameLength,
                         ::testing::Values(Length{0, u""}, Length{1, u""}, Length{2, u""}, Length{3, u""},
                                           Length{4, u"A"}, Length{0xFFFF, std::u16string(32766, u'x')}));

}  // namespace
