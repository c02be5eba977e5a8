/*
 * Opens TSystemBasicInfo on a scratch copy of the program's tree and checks what it reads, stores
 * and finds there: the local settings record, the restart plan, the logo pictures and the WPS
 * program, along with its counters and flags. Host::open builds a fresh instance on the same
 * folder at each call, which is how the cases imitate a restart: one instance saves and the next
 * must read the same back. Files with a wrong size or content must lead to the defaults. The
 * helpers between the cases build records and picture files whose values show where they came
 * from.
 */
#include "common/config/system_basic_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "common/base/bytes.h"
#include "platform/localid.h"
#include "platform/process.h"
#include "testsupport/scratch.h"

namespace {

// A file that can't be opened gives an empty vector, so a missing file shows up as a failed
// comparison and not as an exception.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the caller goes on to open it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A copy of the staged tree as the host's folder.
struct Host {
    testsupport::ScratchTree tree;
    // Initialised from tree, which therefore has to stay declared above it.
    std::filesystem::path base = tree.path();
    common::TSystemBasicInfo open(common::SystemBasicInfoSettings s = {}) const {
        s.baseDir = base;
        // An empty setting is replaced by a path that doesn't exist, so the result doesn't depend
        // on what is installed on the machine running the tests.
        if (s.wpsProgram.empty()) s.wpsProgram = base / "no-wps-here";
        return common::TSystemBasicInfo{std::move(s)};
    }
};

// Makes a record whose fields depend on the seed, so that swapped modules or fields show up in the
// stored form. module(1) has the ID 0x0101010101010101, TCP port 2, UDP port 3, LAN 0xC0A80001,
// WAN -1, a name of 63 times 'B' and a MAC text ending in 51.
common::RModuleBasePara module(uint64_t seed) {
    common::RModuleBasePara m;
    m.ID_u64 = seed * 0x0101010101010101ull;
    m.Port_TCP_u16 = static_cast<uint16_t>(seed + 1);
    m.Port_UDP_u16 = static_cast<uint16_t>(seed + 2);
    m.LAN_u32 = static_cast<uint32_t>(0xC0A80000 + seed);
    m.WAN_n64 = -static_cast<int64_t>(seed);
    // The last character lies outside ASCII, so a conversion that loses such characters would be
    // noticed.
    m.Host_ac16 = u"host-" + std::u16string(1, static_cast<char16_t>(u'a' + seed)) + u"\u00E9";
    // 63 characters are the longest text that fits a field of 64 with its terminator.
    m.Name_ac16 = std::u16string(63, static_cast<char16_t>(u'A' + seed));
    m.NetCardMac_ac8 = "00-11-22-33-44-5" + std::to_string(seed);
    return m;
}

// The settings checked by expectDefaults all have other values here, so a record that was wrongly
// accepted can't pass for the defaults.
common::RLocalBasicInfo sample() {
    common::RLocalBasicInfo info;
    info.Cursor_Size_u8 = 2;
    info.RestoreWorkState_b8 = 0;
    info.ViewerMode_u8 = 1;
    info.Idle_u8 = 9;
    info.Idle_n32 = -9;
    info.ViewerColor_n32 = 0x00112233;
    info.WallColor_n32 = 0x00445566;
    info.Local_r = module(1);
    info.ConfigureCenter_Local_r = module(2);
    info.ConfigureCenter_Up_r = module(3);
    info.UserCenter_r = module(4);
    info.CloudCenter_r = module(5);
    return info;
}

// Shared by the cases without a file and with a cut one, which must end in the same state.
void expectDefaults(const common::RLocalBasicInfo& info) {
    EXPECT_EQ(info.Cursor_Size_u8, 0);
    EXPECT_EQ(info.RestoreWorkState_b8, 1);
    EXPECT_EQ(info.ViewerMode_u8, 0);
    EXPECT_EQ(info.ViewerColor_n32, 0);
    // Red is in the lowest byte: 0x00CC6600 is red 0x00, green 0x66 = 102 and blue 0xCC = 204.
    EXPECT_EQ(info.WallColor_n32, 0x00CC6600) << "the hot-light colour, RGB(0, 102, 204)";
    EXPECT_EQ(info.Local_r.Port_TCP_u16, 32123);
    EXPECT_EQ(info.Local_r.Name_ac16, u"admin");
    // The MAC text and the ID describe the machine itself, so they are compared with what the
    // platform layer reports now. Without an adapter the expected text is empty.
    EXPECT_EQ(info.Local_r.NetCardMac_ac8, platform::firstAdapterMacText().value_or(""));
    EXPECT_EQ(info.Local_r.ID_u64, platform::localId());
    EXPECT_EQ(info.CloudCenter_r, common::RModuleBasePara{});
}

TEST(LocalBasicInfo, WithoutAFileHasTheDefaults) {
    Host host;
    const auto info = host.open();
    expectDefaults(info.LocalBasicInfo_rp());
    EXPECT_FALSE(std::filesystem::exists(host.base / "LBI.ifm")) << "reading never creates it";
}

TEST(LocalBasicInfo, FieldsLieAtTheirOffsets) {
    const auto bytes = sample().bytes();
    // 16 bytes of settings and five module records of 344 bytes each: 16 + 5 * 344 = 1736.
    ASSERT_EQ(bytes.size(), 1736u);
    common::ByteReader r{bytes};
    EXPECT_EQ(r.u8(), 2);
    // Passes over the small settings in bytes 1 to 7; the two colours follow at 8 and 12.
    r.skip(7);
    EXPECT_EQ(r.i32(), 0x00112233);
    EXPECT_EQ(r.i32(), 0x00445566);
    EXPECT_EQ(r.u64(), 0x0101010101010101ull);  // Local_r at 16
    EXPECT_EQ(r.u16(), 2);
    // The reader stands at 16 + 8 + 2 = 26. The 14 bytes are the rest of the module's numbers and
    // the 128 are the 64 UTF-16 units of Host_ac16, which leads to 168.
    r.skip(14 + 128);
    EXPECT_EQ(r.fixedUtf16(64), std::u16string(63, u'B'));  // Name_ac16 at 168
    EXPECT_EQ(r.fixedAnsi(64), "00-11-22-33-44-51");      // NetCardMac_ac8 at 296
    // Local_r ends at 296 + 64 = 360. The three modules in between are passed over, and the last
    // begins at 16 + 4 * 344 = 1392.
    r.skip(1392 - 360);
    EXPECT_EQ(r.u64(), 5 * 0x0101010101010101ull);  // CloudCenter_r at 1392
}

TEST(LocalBasicInfo, SaveAndReadBackInANewInstance) {
    Host host;
    auto info = host.open();
    const auto saved = sample();
    ASSERT_TRUE(info.Save_LocalBasicInfo(saved, true));
    EXPECT_EQ(info.LocalBasicInfo_rp(), saved) << "refresh makes the argument current as given";
    EXPECT_EQ(readBytes(host.base / "LBI.ifm").size(), 1736u);

    auto expected = saved;
    expected.Local_r.Port_TCP_u16 = 32123;  // forced on every read
    expected.Local_r.ID_u64 = platform::localId();
    EXPECT_EQ(host.open().LocalBasicInfo_rp(), expected);
}

TEST(LocalBasicInfo, SaveWithoutRefreshLeavesTheCurrentRecord) {
    Host host;
    auto info = host.open();
    // Taken as a copy, so it keeps the old values whatever happens to the record inside info.
    const auto before = info.LocalBasicInfo_rp();
    ASSERT_TRUE(info.Save_LocalBasicInfo(sample(), false));
    EXPECT_EQ(info.LocalBasicInfo_rp(), before);
    // The file was written although the current record stayed as it was; only this call brings the
    // saved values in.
    info.Refresh();
    EXPECT_EQ(info.LocalBasicInfo_rp().ViewerColor_n32, 0x00112233);
}

TEST(LocalBasicInfo, LongTextsKeepTheirTerminator) {
    auto info = sample();
    info.Local_r.Host_ac16 = std::u16string(80, u'h');
    info.Local_r.NetCardMac_ac8 = std::string(80, 'm');
    const auto back = common::RLocalBasicInfo::read(info.bytes());
    ASSERT_TRUE(back);
    // Of the 80 characters 63 are kept, because the last of the 64 places must hold the zero that
    // ends the text.
    EXPECT_EQ(back->Local_r.Host_ac16, std::u16string(63, u'h'));
    EXPECT_EQ(back->Local_r.NetCardMac_ac8, std::string(63, 'm'));
}

class CutLocalBasicInfo : public ::testing::TestWithParam<size_t> {};

TEST_P(CutLocalBasicInfo, GivesTheDefaults) {
    Host host;
    auto bytes = sample().bytes();
    // Sizes below 1736 cut the record; larger ones append 0x5A bytes. The leading content stays
    // valid, so the size alone has to make the file unacceptable.
    bytes.resize(GetParam(), 0x5A);
    writeBytes(host.base / "LBI.ifm", bytes);
    expectDefaults(host.open().LocalBasicInfo_rp());
}

// The sizes lie around the borders of the layout: 16 and 360 are the start and end of Local_r, 703
// is one byte short of the third module at 704, 1048 is the start of the fourth, and 1735 and 1737
// miss the full size by one.
INSTANTIATE_TEST_SUITE_P(CutPoints, CutLocalBasicInfo,
                         ::testing::Values(0, 1, 15, 16, 17, 359, 360, 703, 1048, 1735, 1737, 4000,
                                           70000));

TEST(RestartPlan, WithoutAFileIsOffEveryThirtyDays) {
    Host host;
    const auto info = host.open();
    EXPECT_EQ(info.AutoRestartInfo_rp(), (common::RAutoRestartInfo{0, 30, 0, 0}));
    // Opening creates the folder even when there is no plan to read, so a later save finds it in
    // place.
    EXPECT_TRUE(std::filesystem::is_directory(host.base / "System" / "Restart"));
}

TEST(RestartPlan, IsStoredAsEightBytesAndReadAtTheNextStart) {
    Host host;
    auto info = host.open();
    const common::RAutoRestartInfo plan{1, 7, 0, 0x01020304};
    ASSERT_TRUE(info.SetAutoRestartInfo_rp(plan));
    EXPECT_EQ(info.AutoRestartInfo_rp(), plan);
    // The on flag and the 7 days come first; the last four bytes hold 0x01020304 with the low byte
    // first.
    EXPECT_EQ(readBytes(host.base / "System" / "Restart" / "Restart.ifm"),
              (std::vector<uint8_t>{1, 7, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(host.open().AutoRestartInfo_rp(), plan);
}

class DamagedRestartPlan : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedRestartPlan, GivesTheDefaults) {
    Host host;
    // Filled with ones, so that a plan read from these bytes would be switched on and couldn't be
    // mistaken for the defaults. The sizes 7 and 9 miss the valid 8 by one.
    std::vector<uint8_t> bytes(GetParam(), 1);
    writeBytes(host.base / "System" / "Restart" / "Restart.ifm", bytes);
    EXPECT_EQ(host.open().AutoRestartInfo_rp(), (common::RAutoRestartInfo{0, 30, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DamagedRestartPlan, ::testing::Values(0, 1, 7, 9, 100));

TEST(SystemBasicInfo, CounterGivesConsecutiveValuesAcrossThreads) {
    Host host;
    auto info = host.open();
    const uint32_t first = info.Counter_u32p();
    EXPECT_EQ(info.Counter_u32p(), first + 1);

    // All four vectors exist before the first thread starts, so the references stay valid. Each
    // thread fills its own, which leaves the counter as the only thing they share.
    std::vector<std::vector<uint32_t>> seen(4);
    std::vector<std::thread> threads;
    for (auto& values : seen)
        threads.emplace_back([&info, &values] {
            for (int i = 0; i < 1000; ++i) values.push_back(info.Counter_u32p());
        });
    for (auto& t : threads) t.join();
    // The set drops duplicates. 4 * 1000 distinct values running from first + 2 to first + 4001
    // leave no gap, so no value was given twice and none was skipped.
    std::set<uint32_t> all;
    for (const auto& values : seen) all.insert(values.begin(), values.end());
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_EQ(*all.begin(), first + 2);
    EXPECT_EQ(*all.rbegin(), first + 4001);
}

TEST(SystemBasicInfo, FoldersAndFilesLieBesideTheExecutable) {
    Host host;
    common::SystemBasicInfoSettings settings;
    // The desktop is supplied by the case, so the result doesn't depend on a real screen. Its
    // negative left edge stands for a monitor to the left of the main one.
    settings.desktopRect = [] { return common::TRect{-1920, 0, 3840, 1080}; };
    const auto info = host.open(settings);
    EXPECT_EQ(info.SystemSetPath_s16p(), host.base / "System");
    EXPECT_TRUE(std::filesystem::is_directory(host.base / "System"));
    EXPECT_EQ(info.WEBListSetFile_s16p(), host.base / "System" / "TVI" / "ti.ifm");
    EXPECT_EQ(info.MonitorLogoFileName_s16p(), host.base / "Config" / "MonitorLogo.jpg");
    // The wall rectangle is the desktop drawn in by one on each side: -1920 becomes -1919 and 3840
    // becomes 3839.
    EXPECT_EQ(info.WindowRect_Wall_rp(), (common::TRect{-1919, 1, 3839, 1079}));
    EXPECT_EQ(info.ProcessID_u32c(), static_cast<uint32_t>(platform::currentProcessId()));
    EXPECT_GE(info.CurrentRunTimes_Second_n64p(), 0);
    EXPECT_LE(info.CurrentRunTimes_Second_n64p(), 60);
    EXPECT_FALSE(info.ApplicationClosing_b8p());
}

TEST(SystemBasicInfo, ClosingStopsTheIdleStopwatch) {
    Host host;
    auto info = host.open();
    info.SetCounting_b8c(true);
    EXPECT_TRUE(info.Counting_b8c());
    info.SetApplicationClosing_b8p(true);
    EXPECT_TRUE(info.ApplicationClosing_b8p());
    // Read after closing was set. From here on neither the passing time nor the reset may change
    // the value.
    const uint32_t frozen = info.MilliCounting_u32c();
    info.ResetMilliCounting_u32c();
    EXPECT_EQ(info.MilliCounting_u32c(), frozen);
}

struct WpsCase {
    const char* name;
    const char* program;  // in the host folder; made executable when it starts with 'x'
    bool found;
};
void PrintTo(const WpsCase& c, std::ostream* os) { *os << c.name; }
class WpsDetection : public ::testing::TestWithParam<WpsCase> {};

TEST_P(WpsDetection, LooksForTheProgram) {
    const auto& c = GetParam();
    Host host;
    const auto program = host.base / c.program;
    // A newly created file has no execute permission, so a program becomes executable only through
    // the next line.
    std::ofstream(program) << "#!/bin/sh\n";
    if (c.program[0] == 'x') std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    common::SystemBasicInfoSettings settings;
    settings.wpsProgram = program;
    EXPECT_EQ(host.open(settings).IsWPS_b8p(), c.found);
}

INSTANTIATE_TEST_SUITE_P(Cases, WpsDetection,
                         ::testing::Values(WpsCase{"Executable", "xwps", true},
                                           WpsCase{"NotExecutable", "wps", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WpsDetection, NoProgramNoWps) {
    Host host;
    // Host::open fills in its path that doesn't exist.
    EXPECT_FALSE(host.open().IsWPS_b8p());
}

// Only the PNG signature and image header matter to the loader.
std::vector<uint8_t> pngOf(uint32_t width, uint32_t height) {
    // The eight signature bytes, then the chunk length 13 and the chunk type. PNG stores numbers
    // high byte first, so the loop below writes a width of 400 as 00 00 01 90.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
    // Bit depth 8, colour type 6 and three zero settings complete the header. 1, 2, 3, 4 merely
    // fill the place of the checksum, so these pictures load only as long as the loader doesn't
    // verify it.
    png.insert(png.end(), {8, 6, 0, 0, 0, 1, 2, 3, 4});
    return png;
}

std::vector<uint8_t> container(const std::vector<uint8_t>& picture) {
    // The result is dereferenced unchecked, so the picture must be one that can be encoded; an
    // empty one can't.
    return *common::encodeLogo(picture, 0x5566778899AABBCCull);
}

std::vector<uint8_t> damagedKey(std::vector<uint8_t> file) {
    // Inverting every bit guarantees that all eight bytes differ from the stored ones while the
    // length stays the same. The file must have at least eight bytes, or the start index would
    // wrap around.
    for (size_t i = file.size() - 8; i < file.size(); ++i) file[i] = static_cast<uint8_t>(~file[i]);
    return file;
}

std::vector<uint8_t> firstBytes(std::vector<uint8_t> bytes, size_t n) {
    bytes.resize(n);
    return bytes;
}

// One row: the files to place, where nullopt writes none, and the widths expected after loading.
// No picture in the rows is 96 wide, so the width tells a loaded panel logo from the built-in one.
struct LogoCase {
    const char* name;
    std::optional<std::vector<uint8_t>> wall;   // Config/Vwlg.vw
    std::optional<std::vector<uint8_t>> panel;  // Config/Vwlg.ui
    std::optional<std::vector<uint8_t>> qr;     // Config/QRC.g
    uint32_t wallWidth;   // 0: no wall logo
    uint32_t panelWidth;  // 96: the built-in one
    uint32_t qrWidth;     // 0: no QR picture
};
void PrintTo(const LogoCase& c, std::ostream* os) { *os << c.name; }
class Logos : public ::testing::TestWithParam<LogoCase> {};

TEST_P(Logos, AreLoadedAtStart) {
    const auto& c = GetParam();
    Host host;
    const auto config = host.base / "Config";
    if (c.wall) writeBytes(config / "Vwlg.vw", *c.wall);
    if (c.panel) writeBytes(config / "Vwlg.ui", *c.panel);
    if (c.qr) writeBytes(config / "QRC.g", *c.qr);
    // Plays the part of an old file left by an earlier run. At 5000 bytes it is longer than the
    // small pictures placed here, so overwriting without shortening it would show in the
    // comparison below.
    writeBytes(host.base / "System" / "tmp.g", std::vector<uint8_t>(5000, 1));

    const auto info = host.open();
    EXPECT_EQ(info.Logo_VW_b8p(), c.wallWidth != 0);
    // The pointer is null when no logo was loaded, which counts as width 0.
    EXPECT_EQ(info.Logo_VW_tp() ? info.Logo_VW_tp()->width : 0, c.wallWidth);
    // Asserted and not just expected, because the lines below dereference the panel logo.
    ASSERT_TRUE(info.Logo_UI_b8p()) << "there is always a panel logo";
    EXPECT_EQ(info.Logo_UI_tp()->width, c.panelWidth);
    EXPECT_EQ(info.QRC_b8p(), c.qrWidth != 0);
    EXPECT_EQ(info.QRC_tp() ? info.QRC_tp()->width : 0, c.qrWidth);
    EXPECT_EQ(readBytes(host.base / "System" / "tmp.g"), info.Logo_UI_tp()->png)
        << "the panel logo is left for the consoles";
    EXPECT_FALSE(std::filesystem::exists(host.base / "tmp.png")) << "no temporary picture is left";
}

// A bad file costs only its own picture. WallNotPng decodes but holds no PNG, and WallPlainPng is
// a good PNG without the container; both leave the wall without a logo. PanelTruncated keeps 20
// bytes, less than the 24 the container adds, and falls back to the built-in logo. The QR picture
// is the one stored as a plain PNG.
INSTANTIATE_TEST_SUITE_P(
    Cases, Logos,
    ::testing::Values(
        LogoCase{"None", std::nullopt, std::nullopt, std::nullopt, 0, 96, 0},
        LogoCase{"Wall", container(pngOf(400, 100)), std::nullopt, std::nullopt, 400, 96, 0},
        LogoCase{"WallKeyDamaged", damagedKey(container(pngOf(400, 100))), std::nullopt,
                 std::nullopt, 0, 96, 0},
        LogoCase{"WallNotPng", container(std::vector<uint8_t>(300, 7)), std::nullopt,
                 std::nullopt, 0, 96, 0},
        LogoCase{"WallPlainPng", pngOf(400, 100), std::nullopt, std::nullopt, 0, 96, 0},
        LogoCase{"Panel", std::nullopt, container(pngOf(200, 50)), std::nullopt, 0, 200, 0},
        LogoCase{"PanelTruncated", std::nullopt, firstBytes(container(pngOf(200, 50)), 20),
                 std::nullopt, 0, 96, 0},
        LogoCase{"QrCode", std::nullopt, std::nullopt, pngOf(64, 64), 0, 96, 64},
        LogoCase{"QrCodeNotPng", std::nullopt, std::nullopt, std::vector<uint8_t>(64, 0), 0, 96, 0},
        LogoCase{"All", container(pngOf(10, 5)), container(pngOf(20, 5)), pngOf(30, 30), 10, 20, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogoFile, EncodedFileDecodesToATemporaryPicture) {
    Host host;
    const auto info = host.open();
    const auto picture = pngOf(123, 45);
    writeBytes(host.base / "logo.png", picture);
    ASSERT_TRUE(common::TSystemBasicInfo::EncodeLogoFile(host.base / "logo.png",
                                                        host.base / "Config" / "Vwlg.vw"));
    const auto file = readBytes(host.base / "Config" / "Vwlg.vw");
    // The container adds 24 bytes to the picture, whatever the picture's size.
    EXPECT_EQ(file.size(), picture.size() + 24);
    // Looks for the first eight bytes, the PNG signature, anywhere in the file.
    EXPECT_EQ(std::search(file.begin(), file.end(), picture.begin(), picture.begin() + 8), file.end())
        << "the picture is not stored plain";

    const auto decoded = info.DecodeLogoFile(host.base / "Config" / "Vwlg.vw");
    EXPECT_EQ(decoded, host.base / "tmp.png");
    EXPECT_EQ(readBytes(decoded), picture);
    // A fresh instance must load the same file at its start, so encoding and loading agree.
    EXPECT_EQ(host.open().Logo_VW_tp()->width, 123u);
}

TEST(LogoFile, NothingIsWrittenForAnEmptyOrMissingPicture) {
    Host host;
    const auto info = host.open();
    writeBytes(host.base / "empty.png", std::vector<uint8_t>{});
    EXPECT_FALSE(common::TSystemBasicInfo::EncodeLogoFile(host.base / "empty.png", host.base / "out"));
    EXPECT_FALSE(common::TSystemBasicInfo::EncodeLogoFile(host.base / "none.png", host.base / "out"));
    EXPECT_FALSE(std::filesystem::exists(host.base / "out"));
    EXPECT_EQ(info.DecodeLogoFile(host.base / "none"), std::filesystem::path{});
    writeBytes(host.base / "bad", damagedKey(container(pngOf(1, 1))));
    // A damaged file is treated like a missing one: the path comes back empty and no temporary
    // picture is written.
    EXPECT_EQ(info.DecodeLogoFile(host.base / "bad"), std::filesystem::path{});
    EXPECT_FALSE(std::filesystem::exists(host.base / "tmp.png"));
}

}  // namespace
