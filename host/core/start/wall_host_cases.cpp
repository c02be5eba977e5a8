// The cases page and its list, and the cycle-team page: the tiles follow the
// case set, their edits go back into it, and the whole list goes to the
// control server after each change and after each login. Both pages sit in
// their bar's slot of the operator panel and follow its timer and captions.
#include "host/core/start/wall_host.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/start/case_caller_messages.h"
#include "host/core/start/case_pages.h"
#include "host/core/start/main_form.h"
#include "host/core/start/message_box_form.h"
#include "host/core/depot/material_depot_manager.h"
#include "host/core/port/panel_list_routes.h"
#include "host/contents/scroll_titler.h"
#include "host/contents/video_device_manager.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/cases/week_plan.h"
#include "host/viewers/face/viewer_engine.h"

namespace {

constexpr int32_t kPlanTooCloseItem = 1838;
constexpr int32_t kSystemCaptionItem = 119;

QString qtext(const std::u16string& s) { return QString::fromStdU16String(s); }

// What the team editor offers: the depot's files by type, the web sites and
// the camera channels. No shared-desktop list exists in the host yet.
panel::RCycleTeamSources teamSources(const TMaterialDepotManager& depot, const panel::TWebsiteListView* sites,
                                     const contents::TVideoDeviceManager& cameras) {
    panel::RCycleTeamSources s;
    for (uint8_t type = 0; type <= 4; ++type)
        if (const auto files = depot.GetMaterialFileList(type))
            for (const auto& f : *files)
                s.depotFiles.push_back({type, QString::fromStdU16String(f.filename().u16string())});
    if (sites)
        for (const auto& w : sites->Sites())
            s.webSites.push_back({qtext(w.Name_s16), qtext(w.Site_s16), QString::number(w.Browser_u8),
                                  w.TimedUpdate_b8 ? QStringLiteral("1") : QStringLiteral("0"),
                                  QString::number(w.UpdateTime_u32)});
    for (const auto& d : cameras.List_VideoDevice_tp())
        for (const auto& c : d->Channels_pr)
            s.cameras.push_back({qtext(d->Name_pc16), qtext(d->Host_pc16), c->Head_r.Channel_u16,
                                 d->Head_r.DeviceID_u64, static_cast<uint8_t>(d->Head_r.DeviceKind_e16)});
    return s;
}

}  // namespace

void WallHost::createCaseList() {
    panel::TPreviewCaseListView::Links l;
    l.cases = [this] { return cases_->CaseInfoList(); };
    l.replaceCase = [this](viewers::RPreviewCaseInfo c) { return cases_->ReplaceCaseInfo(std::move(c)); };
    l.thumbnailFile = [this](uint64_t id) { return cases_->ThumbnailFile(id); };
    l.planConflicts = [this](uint64_t id, size_t day) {
        return viewers::weekPlanConflicts(cases_->CaseInfoList(), id, day);
    };
    l.cycleKind = [this]() -> std::optional<uint8_t> {
        if (!caseCycler_ || !caseCycler_->Cycling_b8p()) return std::nullopt;
        return caseCycler_->CycleKind_u8p();
    };
    l.loggedIn = [this] { return commandPort_->Logined_BXOG_b8p(); };
    l.send = [this](std::span<const uint8_t> m) {
        commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    // Opened, not run: a console's plan row must not wait on the operator.
    l.refusePlan = [this](QWidget& over) {
        auto* box = new TMessageBoxForm(panel::languageText(language_.get(), kPlanTooCloseItem), QString(),
                                        language_.get(), viewerEngine_->background().MaxBoundsRect_rp());
        box->SetKind_u8p(1);
        box->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint centre = over.mapToGlobal(over.rect().center());
        box->SetLeft(centre.x() - box->width() / 2);
        box->SetTop(centre.y() - box->height() / 2);
        box->open();
    };
    l.text = [this](int32_t item) { return panel::languageText(language_.get(), item); };
    caseList_ = std::make_unique<panel::TPreviewCaseListView>(nullptr, std::move(l));

    QPointer<panel::TPreviewCaseListView> list(caseList_.get());
    cases_->OnPreviewcaseSetRefreshEvent_fm = [list] {
        if (list) QCoreApplication::postEvent(list.data(), new QEvent(static_cast<QEvent::Type>(panel::kMsgCaseListRefresh)));
    };
    caseList_->Refresh();
    createCasePages();
    // The HTTP case caller's heartbeats and calls, by copy-data to the main window.
    routeCaseCaller(mainForm_->messages(), [this] { return cases_->CaseInfoList(); }, [this](uint64_t id) {
        return casesPage_ && casesPage_->SelectCase(id) &&
               casesPage_->PreviewCasesView_OnItemDblClick(casesPage_->Cases().ItemIndex_n32p());
    });
    // The push runs on the port's own thread; the list is the main thread's.
    commandPort_->RegisterLoginPush(ELoginPush::PreviewCaseList, [list] {
        QMetaObject::invokeMethod(list.data(), [list] {
            if (list) list->Do_ItemChange_ToBXOG();
        }, Qt::QueuedConnection);
    });
}

void WallHost::createCasePages() {
    auto box = [this](const QString& text, const QString& caption, std::optional<QPoint> at) {
        TMessageBoxForm message(text, caption, language_.get(), viewerEngine_->background().MaxBoundsRect_rp());
        if (at) {
            message.SetLeft(at->x());
            message.SetTop(at->y());
        }
        return message.ShowModal() == TMessageBoxForm::mrOk;
    };
    CasePageParts cases;
    cases.engine = viewerEngine_.get();
    cases.cases = cases_.get();
    cases.cycler = caseCycler_.get();
    cases.titleIds = [this] { return titler_->TitleIdsInUse(); };
    cases.confirm = [this, box](int32_t textItem, int32_t captionItem, QPoint at) {
        return box(panel::languageText(language_.get(), textItem), panel::languageText(language_.get(), captionItem), at);
    };
    casesPage_ = new panel::TCasesPage(casesPageLinks(std::move(cases)), *caseList_, language_.get(),
                                       panel_->page(panel::EPanelBar::Cases));

    TeamPageParts teams;
    teams.engine = viewerEngine_.get();
    teams.teams = teams_.get();
    teams.ask = [this, box](int32_t textItem) {
        return box(panel::languageText(language_.get(), textItem) + QString::fromUtf16(u"？"),
                   panel::languageText(language_.get(), kSystemCaptionItem), QCursor::pos());
    };
    teams.tell = [this, box](int32_t textItem) {
        box(panel::languageText(language_.get(), textItem), panel::languageText(language_.get(), kSystemCaptionItem),
            std::nullopt);
    };
    teams.depotFolder = [this](int32_t type) {
        const auto folder = type < 0 ? std::filesystem::path() : depot_->GetMaterialDepotPath(static_cast<uint8_t>(type));
        return folder.empty() ? QString() : QString::fromStdU16String(folder.u16string()) + QLatin1Char('/');
    };
    // The source lists are made after the pages: read at each opening of the editor.
    teams.sources = [this] {
        return teamSources(*depot_, panelLists_ ? panelLists_->websites.get() : nullptr, *videoDevices_);
    };
    teamPage_ = new panel::TViewerCycleTeamPage(teamPageLinks(std::move(teams)),
                                                panel_->page(panel::EPanelBar::ViewerCycle), language_.get());

    // Each fills its slot alone, so the slot's layout keeps it at the page's size.
    for (QWidget* page : {static_cast<QWidget*>(casesPage_), static_cast<QWidget*>(teamPage_)}) {
        auto* fill = new QVBoxLayout(page->parentWidget());
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(page);
        page->show();
    }
    panel_->AddTimerStep([this] {
        casesPage_->FollowCycler();
        if (panel_->isVisible() && !panel_->page(panel::EPanelBar::ViewerCycle)->isHidden())
            teamPage_->RefreshCycleImages();
    });
    panel_->AddCaptionStep([this] {
        casesPage_->ShowObjectCaption();
        teamPage_->ShowObjectCaption();
    });
    // The viewer face names the team of a clicked viewer; the id travels with the event.
    panel_->messages().route(kMsgCycleTeamClicked, [this](platform::MessageEvent& m) {
        const auto* id = m.payloadAs<uint64_t>();
        if (id && panel_->Bar_Current_Panel_tp() == panel_->bar(panel::EPanelBar::ViewerCycle))
            teamPage_->SelectTeamByID(*id);
    });
}
