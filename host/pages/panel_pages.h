#pragma once
// The panel's pages that work on the host's core: the material depot page
// opened by the add button of the video, picture and office pages, the office
// page's list of the depot's office files, and the camera set-up form opened
// by the add button of the camera page. The wallhost program hands
// addPanelPages to its host, which keeps the core free of this library.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/base/folder_reader.h"
#include "common/base/rect.h"
#include "host/pages/depot_browser.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/pages/panel_layout.h"

class TLanguageManager;
class TMaterialDepotManager;
class WallHost;
namespace contents {
class TVideoDeviceManager;
}
namespace panel {
class TFunctionManagerForm;
}
namespace viewers {
class TWindowViewerFace;
}

namespace pages {

class TOfficeFilesList;

struct PanelPagesLinks {
    panel::TFunctionManagerForm* panel = nullptr;  // required
    TMaterialDepotManager* depot = nullptr;        // required; outlives the panel
    const TLanguageManager* language = nullptr;
    contents::TVideoDeviceManager* devices = nullptr;  // none: the camera page's add does nothing
    viewers::TWindowViewerFace* face = nullptr;        // none: the office list opens nothing
    std::function<common::TRect()> bounds;             // the desktop the camera form stays in
    TMaterialDepotPage::FAsk ask;
    TMaterialDepotPage::FTell tell;
    // Runs the camera form modally; unset: exec().
    std::function<void(QDialog&)> runModal;
    std::vector<std::filesystem::path> treeRoots = dirtree::defaultRoots();
};

// Owned by the panel (a child of it): goes with it.
class TPanelPages : public QObject {
public:
    explicit TPanelPages(PanelPagesLinks links);
    ~TPanelPages() override;

    // The add button of the bar's page; nullptr for bars without one.
    QPushButton* Add_Material_Image_tc(panel::EPanelBar bar) const;
    void Add_Material_Image_tcClick(panel::EPanelBar bar);
    TMaterialDepotBrowser& DepotBrowser() { return *browser_; }
    panel::TListView& OfficeFiles_ListView_tc() { return *officeList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AddButton {
        panel::EPanelBar bar;
        QPointer<QPushButton> button;
    };
    void openCameraForm();
    void placeAddButton(const AddButton& add) const;
    void placeBrowser();

    PanelPagesLinks links_;
    QPointer<TMaterialDepotBrowser> browser_;
    QPointer<panel::TListView> officeList_;
    std::unique_ptr<TOfficeFilesList> officeFiles_;
    std::vector<AddButton> adds_;
    panel::EPanelBar openedFrom_ = panel::EPanelBar::MediaFiles;
};

TPanelPages* addPanelPages(PanelPagesLinks links);
// The host's own links: its depot, cameras, language, face and message boxes.
void addPanelPages(WallHost& host);

}  // namespace pages
