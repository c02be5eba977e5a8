// The cases page's list: its tiles follow the case set, its edits go back
// into it, and the whole list goes to the control server after each change
// and after each login.
#include "host/core/start/wall_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>

#include "common/config/language_manager.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/lists/preview_case_list_view.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "host/viewers/cases/week_plan.h"
#include "host/viewers/face/viewer_engine.h"

namespace {
constexpr int32_t kPlanTooCloseItem = 1838;
}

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
    // The push runs on the port's own thread; the list is the main thread's.
    commandPort_->RegisterLoginPush(ELoginPush::PreviewCaseList, [list] {
        QMetaObject::invokeMethod(list.data(), [list] {
            if (list) list->Do_ItemChange_ToBXOG();
        }, Qt::QueuedConnection);
    });
}
