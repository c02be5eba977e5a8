#include "common/config/kind_config_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "common/base/message.h"
#include "testsupport/scratch.h"

namespace {

constexpr int32_t kDesktopWidth = 1920;

using Properties = std::map<std::string, int64_t>;

Properties propertiesOf(const common::TKindConfigSet& c) {
    return {{"JM", c.JointMonitor_b8p()},
            {"WCW", c.WebCaptureWidth_n32p()},
            {"DCW", c.DockerCaptureWidth_n32p()},
            {"CK", c.CaptureKind_u8p()},
            {"MC", c.MaxMonitorCount_n32p()},
            {"MSC", c.MaxSplitCount_n32p()},
            {"ZOOMKIND", c.ZoomKind_n32p()},
            {"AutoAgn", c.AutoAlign_b8p()},
            {"QwVM", c.ScreencasterMode_u8p()},
            {"MONITORLOGO", c.MonitorLogo_b8p()},
            {"TESTSIGN", c.TestSign_b8p()},
            {"HDC", c.HDCount_u32p()},
            {"HSL", c.HideSplitLine_b8p()},
            {"SCREEN", c.COM_Screen_n32p()},
            {"LFAI", c.LimitFPS_AllInput_b8p()},
            {"LFI", c.LimitFPS_Input_b8p()},
            {"KIND", c.AppKind_u8p()},
            {"DTK", c.DktKind_u8p()}};
}

// The two columns of defaults: the whole file missing, or only the keys.
const Properties kFileMissing = {
    {"JM", 0}, {"WCW", -1}, {"DCW", -1}, {"CK", 0}, {"MC", -1}, {"MSC", -1},
    {"ZOOMKIND", 0}, {"AutoAgn", 0}, {"QwVM", 0}, {"MONITORLOGO", 0}, {"TESTSIGN", 0},
    {"HDC", 0}, {"HSL", 0}, {"SCREEN", -1}, {"LFAI", 0}, {"LFI", 0}, {"KIND", 0}, {"DTK", 0}};

Properties keysMissing(const Properties& changes = {}) {
    Properties p = kFileMissing;
    p["JM"] = 1;
    p["MONITORLOGO"] = 1;
    p["AutoAgn"] = 1;
    p["ZOOMKIND"] = 1;
    for (const auto& [key, value] : changes) p[key] = value;
    return p;
}

struct ConfigCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no SysCfg.ini at all
    Properties expected;
};
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }
class ConfigFile : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFile, GivesEveryPropertyItsValue) {
    const auto& c = GetParam();
    testsupport::ScratchDir dir;
    if (c.file) {
        std::filesystem::create_directory(dir.path() / "Config");
        std::ofstream(dir.path() / "Config" / "SysCfg.ini", std::ios::binary) << *c.file;
    }
    const common::TKindConfigSet config{{dir.path(), kDesktopWidth}};
    const auto got = propertiesOf(config);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(got.at(key), value) << key;
    EXPECT_EQ(got.size(), c.expected.size());
    EXPECT_EQ(config.SysFileName_s8p(), dir.path() / "Config" / "SysCfg.ini");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Config"));
}

const char* const kTypical =
    "[CONTROLVALUE]\r\nMONITORLOGO=1\r\nHDC=4\r\nQwVM=2\r\nMC=2\r\nMSC=16\r\nZOOMKIND=0\r\n"
    "[OTHER]\r\nJM=1\r\nTESTSIGN=1\r\nHSL=1\r\nAutoAgn=0\r\nLFAI=1\r\nLFI=1\r\nWCW=1280\r\n"
    "DCW=960\r\nCK=1\r\n[COM]\r\nSCREEN=3\r\nCASE=2\r\n[LOCALKIND]\r\nKIND=10\r\nDTK=3\r\n";

const char* const kGarbage =
    "[CONTROLVALUE]\nMONITORLOGO=yes\nHDC=four\nQwVM=\nMC=2x\nMSC=1.5\nZOOMKIND=--1\n"
    "[OTHER]\nJM=true\nTESTSIGN=on\nHSL=x\nAutoAgn=no\nLFAI= \nLFI=0x\nWCW=99999999999\n"
    "DCW=$\nCK=one\n[COM]\nSCREEN=COM1\n[LOCALKIND]\nKIND=a\nDTK=\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFile,
    ::testing::Values(
        ConfigCase{"NoFile", std::nullopt, kFileMissing},
        ConfigCase{"EmptyFile", "", keysMissing()},
        ConfigCase{"OtherSectionsOnly", "[WEB]\nURL1=x\n[COM]\nCASE=1\n", keysMissing()},
        ConfigCase{"Typical", kTypical,
                   {{"JM", 1}, {"WCW", 1280}, {"DCW", 960}, {"CK", 1}, {"MC", 2}, {"MSC", 16},
                    {"ZOOMKIND", 0}, {"AutoAgn", 0}, {"QwVM", 2}, {"MONITORLOGO", 1},
                    {"TESTSIGN", 1}, {"HDC", 4}, {"HSL", 1}, {"SCREEN", 2}, {"LFAI", 1},
                    {"LFI", 1}, {"KIND", 10}, {"DTK", 3}}},
        ConfigCase{"GarbageIntegers", kGarbage, keysMissing()},
        ConfigCase{"SwitchesBelowOne", "[CONTROLVALUE]\nMONITORLOGO=-1\n[OTHER]\nJM=0\nAutoAgn=0\n",
                   keysMissing({{"MONITORLOGO", 0}, {"JM", 0}, {"AutoAgn", 0}})},
        ConfigCase{"SwitchesAnyOtherValue",
                   "[CONTROLVALUE]\nMONITORLOGO=7\n[OTHER]\nJM=2\nTESTSIGN=-1\nAutoAgn=-3\nHSL=$10\n",
                   keysMissing({{"TESTSIGN", 1}, {"HSL", 1}})},
        ConfigCase{"WideCaptureIsHeld", "[OTHER]\nWCW=2560\nDCW=1921\n",
                   keysMissing({{"WCW", 1440}, {"DCW", 1440}})},
        ConfigCase{"DesktopWideCaptureLeavesRoom", "[OTHER]\nWCW=1920\nDCW=1900\n",
                   keysMissing({{"WCW", 1620}, {"DCW", 1900}})},
        ConfigCase{"SmallCaptureStays", "[OTHER]\nWCW=800\nDCW=0\n",
                   keysMissing({{"WCW", 800}, {"DCW", 0}})},
        ConfigCase{"CaptureKindOnlyOne", "[OTHER]\nCK=2\n", keysMissing({{"CK", 0}})},
        ConfigCase{"NegativeCountIsUnsigned", "[CONTROLVALUE]\nHDC=-1\nQwVM=258\n",
                   keysMissing({{"HDC", 4294967295}, {"QwVM", 2}})},
        ConfigCase{"KindsKeepTheLowByte", "[LOCALKIND]\nKIND=300\nDTK=-1\n",
                   keysMissing({{"KIND", 44}, {"DTK", 255}})},
        ConfigCase{"ScreenPortOne", "[COM]\nSCREEN=1\n", keysMissing({{"SCREEN", 0}})},
        ConfigCase{"ScreenPortZero", "[COM]\nSCREEN=0\n", keysMissing({{"SCREEN", -1}})},
        ConfigCase{"ScreenPortNegative", "[COM]\nSCREEN=-4\n", keysMissing({{"SCREEN", -1}})},
        ConfigCase{"NamesIgnoreLetterCase", "[other]\njm=0\n[controlvalue]\nzoomkind=0\n",
                   keysMissing({{"JM", 0}, {"ZOOMKIND", 0}})}),
    [](const auto& info) { return std::string(info.param.name); });

struct ConfigDir {
    testsupport::ScratchDir dir;
    std::filesystem::path file = dir.path() / "Config" / "SysCfg.ini";
    explicit ConfigDir(std::optional<std::string_view> text) {
        if (!text) return;
        std::filesystem::create_directory(dir.path() / "Config");
        std::ofstream(file, std::ios::binary) << *text;
    }
    common::TKindConfigSet open() const { return common::TKindConfigSet{{dir.path(), kDesktopWidth}}; }
};

TEST(ConfigFile, WebEntriesEndAtTheFirstGap) {
    const ConfigDir d{"[WEB]\n"
                      "URL1=http://a/\nUserNameID1=u1\nPasswordID1=p1\nLoginID1=l1\n"
                      "URL2=http://b/\nUserNameID2=u2\nPasswordID2=p2\n"
                      "URL3=http://c/\nUserNameID3=u3\nPasswordID3=p3\nLoginID3=l3\n"};
    const auto config = d.open();
    ASSERT_EQ(config.List_WEBAutoLoginInfo_tp().size(), 1u);
    const auto& entry = config.List_WEBAutoLoginInfo_tp()[0];
    EXPECT_EQ(entry.URL_pc8, "http://a/");
    EXPECT_EQ(entry.UserNameID_pc8, "u1");
    EXPECT_EQ(entry.PasswordID_pc8, "p1");
    EXPECT_EQ(entry.LoginID_pc8, "l1");
}

struct AutoLoginCase {
    const char* name;
    const char* url;
    const char* user;
    const char* password;
    const char* expected;
};
void PrintTo(const AutoLoginCase& c, std::ostream* os) { *os << c.name; }
class AutoLogin : public ::testing::TestWithParam<AutoLoginCase> {};

TEST_P(AutoLogin, BuildsTheBlockOfTheFirstExactEntry) {
    const auto& c = GetParam();
    const ConfigDir d{"[WEB]\n"
                      "URL1=http://a/\nUserNameID1=u1\nPasswordID1=p1\nLoginID1=l1\n"
                      "URL2=http://b/\nUserNameID2=u2\nPasswordID2=p2\nLoginID2=l2\n"
                      "URL3=http://a/\nUserNameID3=u3\nPasswordID3=p3\nLoginID3=l3\n"};
    EXPECT_EQ(d.open().GetAutoLoginStr_Web(c.url, c.user, c.password), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoLogin,
    ::testing::Values(
        AutoLoginCase{"Match", "http://b/", "ann", "pw", "\r\nAutoLogon:ann\r\npw\r\nu2\r\np2\r\nl2\r\n"},
        AutoLoginCase{"FirstOfTwo", "http://a/", "ann", "", "\r\nAutoLogon:ann\r\n\r\nu1\r\np1\r\nl1\r\n"},
        AutoLoginCase{"OtherLetterCase", "HTTP://b/", "ann", "pw", ""},
        AutoLoginCase{"NoEntry", "http://z/", "ann", "pw", ""},
        AutoLoginCase{"NoUser", "http://b/", "", "pw", ""},
        AutoLoginCase{"NoUrl", "", "ann", "pw", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct Sent {
    uint16_t receiver;
    std::vector<uint8_t> bytes;
};

TEST(SplitLine, IsWrittenBackToldToBothPeersAndReadAgain) {
    const ConfigDir d{"; installation\n[OTHER]\nJM=1\n"};
    auto config = d.open();
    std::vector<Sent> sent;
    config.SetPeerSend([&](uint16_t receiver, std::span<const uint8_t> message) {
        sent.push_back({receiver, {message.begin(), message.end()}});
    });
    ASSERT_FALSE(config.HideSplitLine_b8p());

    config.SetHideSplitLine_b8p(true);
    EXPECT_TRUE(config.HideSplitLine_b8p());
    EXPECT_TRUE(d.open().HideSplitLine_b8p()) << "a new start reads the flag back";
    EXPECT_TRUE(d.open().JointMonitor_b8p()) << "other keys are kept";
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].receiver, kComponentSubController);
    EXPECT_EQ(sent[1].receiver, kComponentControlServer);
    for (const auto& s : sent) {
        auto expected = makeHead(kMainCommand, 535, kComponentHost, s.receiver);
        expected.Value_n16 = 1;
        EXPECT_EQ(s.bytes, expected.bytes());
    }

    config.SetHideSplitLine_b8p(false);
    EXPECT_FALSE(d.open().HideSplitLine_b8p());
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(RMessageHead_Head::read(sent[3].bytes)->Value_n16, 0);
}

TEST(SplitLine, WithoutAFileIsOnlyRemembered) {
    const ConfigDir d{std::nullopt};
    auto config = d.open();
    int sent = 0;
    config.SetPeerSend([&](uint16_t, std::span<const uint8_t>) { ++sent; });
    config.SetHideSplitLine_b8p(true);
    EXPECT_TRUE(config.HideSplitLine_b8p());
    EXPECT_FALSE(std::filesystem::exists(d.file));
    EXPECT_EQ(sent, 0);
}

struct AccountCase {
    const char* name;
    std::optional<std::string_view> file;
    std::u16string user;
    std::u16string password;
};
void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }
class BuiltInAccountSetting : public ::testing::TestWithParam<AccountCase> {};

TEST_P(BuiltInAccountSetting, ComesFromTheUserSection) {
    const auto& c = GetParam();
    const ConfigDir d{c.file};
    const auto config = d.open();
    EXPECT_EQ(config.BuiltInAccount_rp().name, c.user);
    EXPECT_EQ(config.BuiltInAccount_rp().password, c.password);
    const auto account = common::TKindConfigSet::ReadBuiltInAccount(d.file);
    EXPECT_EQ(account.name, c.user);
    EXPECT_EQ(account.password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInAccountSetting,
    ::testing::Values(AccountCase{"NoFile", std::nullopt, u"admin", u""},
                      AccountCase{"NoSection", "[OTHER]\nJM=1\n", u"admin", u""},
                      AccountCase{"Both", "[USER]\nDEFAULTNAME=wall\nDEFAULTPASSWORD=s3cret\n",
                                  u"wall", u"s3cret"},
                      AccountCase{"EmptyNameKeepsAdmin", "[USER]\nDEFAULTNAME=\nDEFAULTPASSWORD=x\n",
                                  u"admin", u"x"},
                      AccountCase{"Utf8", "[USER]\nDEFAULTNAME=B\xC3\xBChne\n", u"B\u00FChne", u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
