// The host's login body as the host writes it and its peers read it.
#include "common/config/host_login_facts.h"

#include <gtest/gtest.h>

namespace {

RHostLoginFacts sample() {
    RHostLoginFacts f;
    f.HostId = 0x0102030405060708;
    f.AppKind = 2;
    f.DktKind = 3;
    f.RegDevKind = 4;
    f.HideSplitLine = true;
    f.LanguageKind = -1;
    f.CurrentLanguageID = 2052;
    f.CaseCycling = true;
    f.CaseCycleKind = 1;
    f.ViewerColor = 0x00FF00;
    f.WallColor = 0x123456;
    f.Version = u"1.0.0.0";
    f.EXEFile = u"/opt/wall/wallhost";
    f.SystemPath = u"/opt/wall/System/";
    f.DepotPath = u"/opt/wall/MaterialFiles/";
    f.WEBListFile = u"/opt/wall/System/Web.ifm";
    f.CaseListFile = u"/opt/wall/System/VPCase/CaseInfo.ifm";
    f.ViewerCycleTeamsPath = u"/opt/wall/System/VCI/";
    return f;
}

TEST(HostLoginBody, TheControlServersFormCarriesEverything) {
    const auto body = encodeHostLoginBody(sample(), true);
    const auto back = parseHostLoginBody(body, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(encodeHostLoginBody(*back, true), body);
    EXPECT_EQ(back->HostId, 0x0102030405060708u);
    EXPECT_EQ(back->LanguageKind, -1);
    EXPECT_EQ(back->ViewerCycleTeamsPath, u"/opt/wall/System/VCI/");
}

TEST(HostLoginBody, TheSubControllersFormLeavesOutTheIdAndTheLastTexts) {
    const auto body = encodeHostLoginBody(sample(), false);
    EXPECT_LT(body.size(), encodeHostLoginBody(sample(), true).size());
    const auto back = parseHostLoginBody(body, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->HostId, 0u);
    EXPECT_EQ(back->DepotPath, u"/opt/wall/MaterialFiles/");
    EXPECT_TRUE(back->WEBListFile.empty());
}

TEST(HostLoginBody, EveryCutBodyIsRefused) {
    const auto body = encodeHostLoginBody(sample(), true);
    for (size_t cut = 0; cut < body.size(); ++cut)
        EXPECT_FALSE(parseHostLoginBody({body.data(), cut}, true)) << "cut at " << cut;
}

}  // namespace
