// The depot page and the camera set-up form as the panel offers them: the add
// buttons on their pages, the folder tree choosing the copy's sources, a copy
// landing in the depot, and the camera form telling the panel of its save.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/base/window_messages.h"
#include "host/contents/video_device_manager.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/pages/camera_setup_form.h"
#include "host/pages/panel_pages.h"
#include "host/panel/kit/panel.h"
#include "host/panel/pages/function_manager_form.h"
#include "platform/messages.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using panel::EPanelBar;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// vector, which fails a comparison with real content.
std::vector<char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the camera refreshes (44044) the panel is sent.
struct RefreshCounter : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is checked before the cast, because an event of another type need not be a
        // platform::MessageEvent. Returning false afterwards lets the form handle the event as
        // usual.
        if (event->type() == static_cast<QEvent::Type>(kMsgDeviceStates))
            lParams.push_back(static_cast<platform::MessageEvent*>(event)->lParam());
        return false;
    }
    std::vector<int64_t> lParams;
};

// Builds a depot, a device manager and a panel on scratch folders, then has addPanelPages put the
// pages into the panel. Whatever would reach the network or wait for an operator is replaced by a
// function that answers at once.
class PanelPages : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        depot = std::make_unique<TMaterialDepotManager>(TMaterialDepotManager::Settings{host.path()});
        contents::TVideoDeviceManager::Links d;
        // The three senders report the full length as sent, so the device manager sees success
        // although nothing leaves the process.
        d.sendTo = [](const sockaddr_in&, std::span<const uint8_t> m) { return static_cast<int32_t>(m.size()); };
        d.sendToQFW = [](std::span<const uint8_t> m) { return static_cast<int32_t>(m.size()); };
        d.sendToBXOG = [](std::span<const uint8_t> m) { return static_cast<int32_t>(m.size()); };
        d.controlServerLoggedIn = [] { return true; };
        devices = std::make_unique<contents::TVideoDeviceManager>(
            contents::TVideoDeviceManager::Settings{host.path(), host.path() / "System", host.path() / "k.key", false},
            std::move(d));
        panel::TFunctionManagerForm::Links l;
        l.maxBounds = [] { return common::TRect{0, 0, 4000, 3000}; };
        form = std::make_unique<panel::TFunctionManagerForm>(std::move(l));
        form->show();
        // Installed before the pages are added, so that a refresh sent during their set-up would
        // be recorded too.
        form->installEventFilter(&refreshes);

        pages::PanelPagesLinks p;
        p.panel = form.get();
        p.depot = depot.get();
        p.devices = devices.get();
        p.bounds = [] { return common::TRect{0, 0, 4000, 3000}; };
        p.ask = [](const QString&, const QString&) { return true; };
        // Stands in for running the dialog: the form is handed to onForm within the same call, so
        // a click on the add button returns after the form's work is done. A dialog of another
        // type would make the cast throw std::bad_cast.
        p.runModal = [this](QDialog& dialog) {
            ++formsRun;
            if (onForm) onForm(dynamic_cast<pages::TVideoDeviceSetForm&>(dialog));
        };
        // The second root lies inside the depot, which gives
        // DepotFolderChosenInTheTreeOffersNothing a depot folder to select.
        p.treeRoots = {sources.path(), depot->GetMaterialDepotPath(0)};
        made = pages::addPanelPages(std::move(p));
        ASSERT_NE(made, nullptr);
    }
    void TearDown() override {
        // The form goes first, because the pages added to it were given plain pointers to the
        // devices and the depot.
        form.reset();
        devices.reset();
        depot.reset();
    }

    testsupport::ScratchDir host;
    testsupport::ScratchDir sources;
    std::unique_ptr<TMaterialDepotManager> depot;
    std::unique_ptr<contents::TVideoDeviceManager> devices;
    std::unique_ptr<panel::TFunctionManagerForm> form;
    RefreshCounter refreshes;
    pages::TPanelPages* made = nullptr;
    int formsRun = 0;
    std::function<void(pages::TVideoDeviceSetForm&)> onForm;
};

TEST_F(PanelPages, AddButtonSitsOnTheSourcePagesAndTheCameraPageOnly) {
    // Goes through the whole bar table, so a button that turned up on an unexpected page would
    // fail as surely as a missing one.
    for (const auto& info : panel::panelBarTable()) {
        QPushButton* add = made->Add_Material_Image_tc(info.bar);
        const bool wanted = info.bar == EPanelBar::MediaFiles || info.bar == EPanelBar::ImageFiles ||
                            info.bar == EPanelBar::OfficeFiles || info.bar == EPanelBar::VideoDevices;
        ASSERT_EQ(add != nullptr, wanted) << int(info.bar);
        if (add) {
            EXPECT_EQ(add->parentWidget(), form->page(info.bar)) << int(info.bar);
        }
    }
    EXPECT_EQ(made->OfficeFiles_ListView_tc().parentWidget(), form->page(EPanelBar::OfficeFiles));
}

TEST_F(PanelPages, VideoAddOpensTheDepotPageWhoseCopyLandsInTheDepot) {
    // 3,145,745 bytes, 17 more than three mebibytes, so a copy made in round blocks has to handle
    // a short last one.
    std::vector<char> bytes(3 * 1024 * 1024 + 17);
    // Gives 0, 131, 6 and so on, repeating every 256 bytes, so a stretch left as zeros would show
    // in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131);
    std::ofstream(sources.path() / "clip.mp4", std::ios::binary).write(bytes.data(), bytes.size());
    // Must be left out of the source list, which is expected to hold one file.
    std::ofstream(sources.path() / "note.txt") << "not a video";

    form->ClickBar(EPanelBar::MediaFiles);
    const QString barTitle = form->PageTitle();
    auto& browser = made->DepotBrowser();
    ASSERT_TRUE(browser.ShellTreeView_tm().SelectPath(sources.path()));
    made->Add_Material_Image_tc(EPanelBar::MediaFiles)->click();
    ASSERT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.geometry(), form->page(EPanelBar::MediaFiles)->geometry());
    EXPECT_FALSE(made->Add_Material_Image_tc(EPanelBar::MediaFiles)->isVisible());
    auto& page = browser.Page();
    ASSERT_EQ(page.Kind(), pages::kDepotVideo);
    auto& src = page.SourceList();
    ASSERT_EQ(src.Count(), 1);
    src.SetItemIndex(0);
    // Calls the double-click handler directly on the selected row. The copy may finish later,
    // hence the wait below.
    page.MaterialFiles_VI_ListView_tcDblClick();
    const fs::path landed = depot->GetMaterialDepotPath(0) / "clip.mp4";
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] {
            // Finding the name is not enough: the wait ends when the row also has both of its
            // sub-items, and the file's bytes are compared after that.
            const int row = page.DepotList().FindBySubItem(0, "clip.mp4");
            return row >= 0 && page.DepotList().SubItems(row).size() == 2;
        },
        20s));
    EXPECT_EQ(readFile(landed), bytes);

    browser.MaterialDepot_Close_Button_tc().click();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(form->PageTitle(), barTitle);
    EXPECT_TRUE(made->Add_Material_Image_tc(EPanelBar::MediaFiles)->isVisible());
}

TEST_F(PanelPages, DepotFolderChosenInTheTreeOffersNothing) {
    std::ofstream(depot->GetMaterialDepotPath(0) / "in.mp4") << "already in";
    form->ClickBar(EPanelBar::MediaFiles);
    made->Add_Material_Image_tc(EPanelBar::MediaFiles)->click();
    auto& browser = made->DepotBrowser();
    ASSERT_TRUE(browser.ShellTreeView_tm().SelectPath(depot->GetMaterialDepotPath(0)));
    // The condition is never true, so this spends the full 50 ms delivering events, and a list
    // filled late would still be caught by the next check.
    testsupport::waitDelivering([] { return false; }, 50ms);
    EXPECT_EQ(browser.Page().SourceList().Count(), 0);
    // Another folder of the tree fills it again.
    std::ofstream(sources.path() / "b.mp4") << "b";
    ASSERT_TRUE(browser.ShellTreeView_tm().SelectPath(sources.path()));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return browser.Page().SourceList().Count() == 1; }, 5s));
}

TEST_F(PanelPages, ClosingThePanelClosesTheDepotPage) {
    form->ClickBar(EPanelBar::ImageFiles);
    made->Add_Material_Image_tc(EPanelBar::ImageFiles)->click();
    ASSERT_TRUE(made->DepotBrowser().isVisible());
    EXPECT_EQ(made->DepotBrowser().Page().Kind(), pages::kDepotPicture);
    form->close();
    // Asks about the browser's own state relative to its panel. Plain isVisible would be false for
    // every child of a closed window, even if the browser had not been closed itself.
    EXPECT_FALSE(made->DepotBrowser().isVisibleTo(form->FunctionPage_Panel()));
}

TEST_F(PanelPages, CameraAddRunsTheSetUpFormWhoseSaveRefreshesThePanel) {
    // Set before the click, because runModal calls it during the click. A failed ASSERT_TRUE in
    // here leaves just this lambda, and the checks after the click still run.
    onForm = [](pages::TVideoDeviceSetForm& f) {
        f.Name_Edit_tc().setText("gate");
        f.IP_Edit_tc().setText("192.168.1.5");
        f.Port_Edit_tc().setText("8000");
        ASSERT_TRUE(f.AddDevice());
        // Selects the new device before the two channels are added, so that they have a device to
        // go under.
        f.Device_TreeView_tc().setCurrentItem(f.Device_TreeView_tc().topLevelItem(0));
        for (const char* name : {"left", "right"}) {
            f.ChannelName_Edit_tc().setText(name);
            f.MainURL_Edit_tc().setText(QString("rtsp://cam/") + name);
            ASSERT_TRUE(f.AddChannel());
        }
        ASSERT_TRUE(f.OK_Button_tcClick());
    };
    form->ClickBar(EPanelBar::VideoDevices);
    made->Add_Material_Image_tc(EPanelBar::VideoDevices)->click();
    EXPECT_EQ(formsRun, 1);
    EXPECT_FALSE(made->DepotBrowser().isVisible());
    EXPECT_TRUE(fs::exists(devices->LocalSetFile_s16p()));
    // The saved file is checked straight away, but the refresh reaches the panel as an event and
    // has to be waited for.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !refreshes.lParams.empty(); }, 5s));
    EXPECT_EQ(refreshes.lParams.front(), 1);
}

}  // namespace
