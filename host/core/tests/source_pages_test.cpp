// The web-site page as the host wires it: a site with automatic login,
// double-clicked, reaches the stand-in webplayer with the login values of the
// host's settings in its owner-only file, and never in a datagram.
#include <gtest/gtest.h>

#include <fstream>

#include "common/config/kind_config_set.h"
#include "host/contents/tests/web_viewer_rig.h"
#include "host/core/start/source_page_links.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/web_site_page.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "platform/text.h"

namespace webtest {
namespace {

struct SourcePages : ::testing::Test {
    WebRig rig;
    testsupport::ScratchDir settings;
    platform::SecretStore store{settings.path() / "secret.key"};

    std::unique_ptr<common::TKindConfigSet> configWithLogin(const std::string& url) {
        fs::create_directories(settings.path() / "Config");
        std::ofstream(settings.path() / "Config" / "SysCfg.ini")
            << "[WEB]\nURL1=" << url << "\nUserNameID1=uid\nPasswordID1=pid\nLoginID1=go\n";
        return std::make_unique<common::TKindConfigSet>(common::KindConfigSettings{settings.path()});
    }
};

TEST_F(SourcePages, AutoLoginSiteDoubleClickedHandsThePlayerItsValues) {
    const std::string url = "http://127.0.0.1:8/login";
    auto config = configWithLogin(url);
    panel::TWebsiteListView list(nullptr, {settings.path() / "ti.ifm", &store, {}, {}});
    auto& face = rig.wall.face();
    panel::TWebSitePage::Links links;
    links.autoLoginText = [&](const std::u16string& a, const std::u16string& u, const std::u16string& p) {
        return webAutoLoginText(*config, a, u, p);
    };
    links.showInCurrentViewer = [&](const std::u16string& text, uint8_t browser, uint32_t s, bool timed) {
        return showWebSiteInCurrentViewer(face, text, browser, s, timed);
    };
    panel::TWebSitePage page(std::move(links), list);
    auto* item = list.Add_ViewItem(u"in", platform::toUtf16(url), 0, 730, 140, false);
    panel::RWebsiteSite site = item->Site();
    site.AutoLogon_b8 = true;
    site.UserName_s16 = u"ann";
    site.Password_s16 = u"pä;ss";
    item->SetSite(site);
    face.ActiveViewer(rig.viewer, false, -1);

    ASSERT_TRUE(page.WebsiteListView_OnItemDblClick(*item));
    ASSERT_TRUE(rig.waitStarts(1));
    EXPECT_EQ(rig.starts().at(0).find("ann"), std::string::npos) << "no login value on the command line";
    ASSERT_TRUE(rig.send(rig.player, readyMessage(kPanelWindow + 1, rig.viewer->ID_u64p())));
    const auto got = pumpReceive(rig.player, 1, 3s);
    ASSERT_EQ(got.size(), 1u);
    common::ByteReader r(std::span<const uint8_t>(got[0]).subspan(24));
    const std::u16string sent = readCountedString(r).value_or(u"");
    const std::u16string marker = u"\r\nAutoLogonFile:";
    ASSERT_NE(sent.find(marker), std::u16string::npos) << platform::toUtf8(sent);
    EXPECT_EQ(sent.substr(0, sent.find(marker)), platform::toUtf16(url));
    const fs::path file = platform::toUtf8(sent.substr(sent.find(marker) + marker.size()));
    EXPECT_EQ(platform::fileMode(file), 0600);
    const auto bytes = platform::readFile(file, 4096).bytes;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ann\r\np\xC3\xA4;ss\r\nuid\r\npid\r\ngo\r\n");
}

// A site whose address the settings know no login page for opens plainly.
TEST_F(SourcePages, LoginWithoutSettingsEntryOpensTheAddressAlone) {
    auto config = configWithLogin("http://127.0.0.1:8/other");
    EXPECT_EQ(webAutoLoginText(*config, u"http://127.0.0.1:8/login", u"ann", u"pw"), u"");
    EXPECT_EQ(webAutoLoginText(*config, u"http://127.0.0.1:8/other", u"", u"pw"), u"") << "no user, no login";
    EXPECT_EQ(webAutoLoginText(*config, u"http://127.0.0.1:8/other", u"ann", u"pw"),
              u"\r\nAutoLogon:ann\r\npw\r\nuid\r\npid\r\ngo\r\n");
}

}  // namespace
}  // namespace webtest
