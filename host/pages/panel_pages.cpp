/*
 * Adds the host-side parts to the function panel's pages: a depot browser, the office file list
 * and a round add button on the pages named in one table. The constructor builds them and installs
 * this object as event filter on the panel, its function page and each slot with a button, so
 * later resizes put browser and buttons back in place. A click on an add button either runs the
 * camera form modally or lays the browser over the slot it came from and hides the buttons until
 * the browser reports that it closed. The WallHost overload at the end fills the links from the
 * running host.
 */
#include "host/pages/panel_pages.h"

#include <QCursor>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "host/core/start/message_box_form.h"
#include "host/core/start/wall_host.h"
#include "host/pages/camera_setup_form.h"
#include "host/pages/office_files_list.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/geometry/background.h"
#include "platform/messages.h"

namespace pages {
namespace {
using panel::EPanelBar;

constexpr int32_t kAddHint = 321;
constexpr int kAddSize = 40;
constexpr int kAddMargin = 6;

// The pages that carry an add button, and what it opens there.
struct AddRow {
    EPanelBar bar;
    bool camera;
    EDepotPageKind kind;
};
// The camera row's kind is not read: the click handler returns for camera before it gets to it.
constexpr AddRow kAddRows[] = {
    {EPanelBar::MediaFiles, false, kDepotVideo},
    {EPanelBar::ImageFiles, false, kDepotPicture},
    {EPanelBar::OfficeFiles, false, kDepotOffice},
    {EPanelBar::VideoDevices, true, kDepotVideo},
};
// A bar outside the table gives nullptr, which the click handler takes as nothing to do.
const AddRow* addRowOf(EPanelBar bar) {
    for (const auto& row : kAddRows)
        if (row.bar == bar) return &row;
    return nullptr;
}
}  // namespace

// The QObject base is initialised before links_, so links.panel is still read from the intact
// argument and not from the moved one. The panel and depot pointers are used without a check here;
// addPanelPages makes sure of them.
TPanelPages::TPanelPages(PanelPagesLinks links) : QObject(links.panel), links_(std::move(links)) {
    auto& form = *links_.panel;
    auto* functionPage = form.FunctionPage_Panel();
    browser_ = new TMaterialDepotBrowser(*links_.depot, links_.language, functionPage, links_.treeRoots);
    browser_->Page().Ask = links_.ask;
    browser_->Page().Tell = links_.tell;
    browser_->OnPageTitle = [this](const QString& title) {
        if (links_.panel) links_.panel->SetPageTitle(title);
    };
    // Brings back the buttons that Add_Material_Image_tcClick hid, on all pages at once.
    browser_->OnClosed = [this] {
        for (const auto& add : adds_)
            if (add.button) add.button->show();
    };
    functionPage->installEventFilter(this);

    // The office page: the depot's office files, opened in the current viewer.
    if (auto* slot = form.page(EPanelBar::OfficeFiles)) {
        officeList_ = new panel::TListView(slot);
        officeList_->setObjectName(QStringLiteral("OfficeFiles_ListView_tc"));
        officeList_->AddColumn({}, 0);
        officeList_->AddColumn({}, 400);
        officeList_->AddColumn({}, 0);
        officeList_->SetGroupView(true);
        // A widget takes one layout, so a slot that already has one keeps it and the list is added
        // there.
        auto* layout = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(officeList_);
        officeFiles_ = std::make_unique<TOfficeFilesList>(*links_.depot, *officeList_);
        // The list goes with its slot, which may be before this object.
        connect(officeList_.data(), &QObject::destroyed, this, [this] { officeFiles_.reset(); });
        // Without a face there is no viewer to open the file in, and the double-click does
        // nothing.
        officeList_->OnDblClick = [this](panel::TListView&) {
            if (officeFiles_ && links_.face)
                officeFiles_->OfficeFiles_ListView_tcDblClick(links_.face->CurrentWindowViewer_tp(), *links_.face);
        };
        // Fills the list at once, ahead of the timer's first tick.
        officeFiles_->Update();
    }

    for (const auto& row : kAddRows) {
        auto* slot = form.page(row.bar);
        if (!slot) continue;
        auto* button = new QPushButton(QStringLiteral("+"), slot);
        button->setObjectName(QStringLiteral("Add_Material_Image_tc"));
        button->setToolTip(panel::languageText(links_.language, kAddHint));
        button->setFlat(true);
        // The click comes long after this loop, so the lambda keeps the bar by value.
        const EPanelBar bar = row.bar;
        connect(button, &QPushButton::clicked, this, [this, bar] { Add_Material_Image_tcClick(bar); });
        adds_.push_back({row.bar, button});
        // The button is in no layout; the filter on its slot is what moves it when the slot
        // changes size.
        slot->installEventFilter(this);
        placeAddButton(adds_.back());
    }
    // Closing the panel closes an open depot page through its button.
    form.installEventFilter(this);
    form.AddCaptionStep([this] {
        for (const auto& add : adds_)
            if (add.button) add.button->setToolTip(panel::languageText(links_.language, kAddHint));
    });
}

// Defined here because the header only declares TOfficeFilesList, and the unique_ptr needs the
// whole type to delete it.
TPanelPages::~TPanelPages() = default;

QPushButton* TPanelPages::Add_Material_Image_tc(EPanelBar bar) const {
    for (const auto& add : adds_)
        if (add.bar == bar) return add.button.data();
    return nullptr;
}

void TPanelPages::placeAddButton(const AddButton& add) const {
    if (!add.button) return;
    auto* slot = add.button->parentWidget();
    // Bottom right corner, a margin of 6 off both edges: in a slot of 600 by 400 the button of 40
    // stands at 554, 354. raise() keeps it above siblings such as the office list, which fills its
    // slot.
    add.button->setGeometry(slot->width() - kAddSize - kAddMargin, slot->height() - kAddSize - kAddMargin, kAddSize,
                            kAddSize);
    add.button->raise();
}

// Takes the slot's geometry unchanged, which is relative to the slot's parent, so it fits only
// while the browser has the same parent.
void TPanelPages::placeBrowser() {
    if (!browser_ || !links_.panel) return;
    if (auto* slot = links_.panel->page(openedFrom_)) browser_->setGeometry(slot->geometry());
}

// Only looks on: what it returns comes from the base class, so the watched widgets still get their
// events. On a resize the slot already has its new size here.
bool TPanelPages::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Close, not Hide: a panel being destroyed hides too, past its own parts.
    if (links_.panel && watched == links_.panel && type == QEvent::Close) {
        if (browser_) browser_->MaterialDepot_Close_Button_tcClick();
    } else if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest) {
        for (const auto& add : adds_)
            if (add.button && watched == add.button->parentWidget()) placeAddButton(add);
        if (links_.panel && watched == links_.panel->FunctionPage_Panel()) placeBrowser();
    }
    return QObject::eventFilter(watched, event);
}

void TPanelPages::Add_Material_Image_tcClick(EPanelBar bar) {
    const AddRow* row = addRowOf(bar);
    if (!row) return;
    if (row->camera) {
        openCameraForm();
        return;
    }
    // Must be set before placeBrowser(), which looks up the slot to cover through it.
    openedFrom_ = bar;
    placeBrowser();
    for (const auto& add : adds_)
        if (add.button) add.button->hide();
    browser_->Open(row->kind);
}

void TPanelPages::openCameraForm() {
    if (!links_.devices || !links_.panel) return;
    // The form's messages go through a QPointer, so one sent after the panel is gone is dropped.
    QPointer<panel::TFunctionManagerForm> target(links_.panel);
    TVideoDeviceSetForm form(
        *links_.devices,
        [target](int message, int64_t wParam, int64_t lParam) {
            if (target) platform::postMessage(target.data(), message, wParam, lParam);
        },
        links_.panel, links_.language);
    // Comes first, as the width and height it settles are used for centring below.
    form.adjustSize();
    // Centred on the panel, kept inside the desktop.
    const QRect panelRect = links_.panel->frameGeometry();
    int left = panelRect.center().x() - form.width() / 2;
    int top = panelRect.center().y() - form.height() / 2;
    if (links_.bounds) {
        const common::TRect b = links_.bounds();
        // With a desktop from 0 to 1920 and a form 800 wide, a wanted left of 1500 becomes 1120. A
        // form wider than the desktop gets the left edge, since max is applied last; the same goes
        // for the top.
        left = std::max<int>(b.Left, std::min<int>(left, b.Right - form.width()));
        top = std::max<int>(b.Top, std::min<int>(top, b.Bottom - form.height()));
    }
    form.move(left, top);
    if (links_.runModal)
        links_.runModal(form);
    else
        form.exec();
}

TPanelPages* addPanelPages(PanelPagesLinks links) {
    if (!links.panel || !links.depot) return nullptr;
    return new TPanelPages(std::move(links));
}

// The lambdas keep the engine by reference and the language by pointer, so both must outlive the
// pages. A host without an operator panel gets no pages.
void addPanelPages(WallHost& host) {
    PanelPagesLinks l;
    l.panel = host.operatorPanel();
    l.depot = &host.depot();
    l.language = &host.language();
    l.devices = &host.videoDevices();
    auto& engine = host.viewerEngine();
    l.face = &engine.face();
    // Material comes from the operator's home and from plugged-in drives; a
    // tree rooted at / reads /proc and the like on the main thread and stalls the host.
    l.treeRoots.clear();
    for (const auto& root : dirtree::defaultRoots())
        if (root != "/") l.treeRoots.push_back(root);
    for (const char* media : {"/media", "/mnt", "/run/media"}) {
        // The error code form does not throw for a folder that is missing. The check is made once,
        // so a folder that appears later is not among the roots.
        std::error_code ec;
        if (std::filesystem::is_directory(media, ec)) l.treeRoots.emplace_back(media);
    }
    l.bounds = [&engine] { return engine.background().MaxBoundsRect_rp(); };
    TLanguageManager* language = &host.language();
    // The box runs modally at the mouse pointer; any result but mrOk counts as a no.
    l.ask = [language, &engine](const QString& caption, const QString& text) {
        TMessageBoxForm box(text, caption, language, engine.background().MaxBoundsRect_rp());
        const QPoint at = QCursor::pos();
        box.SetLeft(at.x());
        box.SetTop(at.y());
        return box.ShowModal() == TMessageBoxForm::mrOk;
    };
    l.tell = [language, &engine](const QString& caption, const QString& text) {
        TMessageBoxForm box(text, caption, language, engine.background().MaxBoundsRect_rp());
        box.SetKind_u8p(TMessageBoxForm::KindOk);
        const QPoint at = QCursor::pos();
        box.SetLeft(at.x());
        box.SetTop(at.y());
        box.ShowModal();
    };
    addPanelPages(std::move(l));
}

}  // namespace pages
