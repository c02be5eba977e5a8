#include "console/multi/mirror/mirror_forms.h"

#include "host/panel/kit/list_view.h"

namespace console {

TMirrorForms::TMirrorForms(TWindowViewerFace& face, const TMirrorLink& link, Settings settings)
    : face_(face), link_(link), settings_(std::move(settings)) {
    TWindowSpliterForm::Links l;
    l.form = formLinks();
    l.currentViewerID = [this]() -> std::optional<uint64_t> {
        auto* v = face_.CurrentWindowViewer_tp();
        return v ? std::optional(v->ID_u64p()) : std::nullopt;
    };
    l.splitViewer = [this](uint64_t id, int32_t rows, int32_t columns) { face_.SplitViewer_QDMX(id, rows, columns); };
    l.splitArea = [this](int32_t rows, int32_t columns) { face_.SplitViewer_QDMX(rows, columns); };
    l.splitLinesHidden = [this] {
        const auto h = link_.CurrentHost();
        return h && h->HideSplitLine_b8;
    };
    l.toggleSplitLines = [this] { face_.DoVisible_SplitLine_QDMX(); };
    l.viewerColour = [this] {
        const auto h = link_.CurrentHost();
        return h ? h->ViewerColor_n32.load() : 0;
    };
    l.setViewerColour = [this](int32_t colour) { face_.SetViewerColor_QDMX(colour); };
    l.closeAllViewers = [this] { face_.CloseAllViewer_QDMX(); };
    l.hideActiveMark = [this] { face_.HideActiveViewerSign(); };
    l.closeViewer = [this] { face_.CloseViewer_QDMX(); };
    l.createManualViewer = [this] { face_.CreateManualViewer_QDMX(); };
    l.zOrder = [this](uint64_t id, int16_t z) { face_.ResetWindowZOrder(id, z); };
    l.resetBounds = [this](uint64_t id, const common::TRect& r) { face_.ResetViewerBounds_QDMX(id, r); };
    l.hideMainMark = settings_.hideMainMark;
    split_ = std::make_unique<TWindowSpliterForm>(std::move(l), settings_.mainForm);

    auto s = face_.Surroundings();
    s.openViewerInViewerForm = [this](QPoint at) { openViewerInViewer(at); };
    s.openSplitFormArea = [this](QPoint at) { openSplitForm(TWindowSpliterForm::kAreaMode, at, true); };
    s.openSplitFormViewer = [this](QPoint at) { openSplitForm(TWindowSpliterForm::kViewerMode, at, false); };
    s.splitFormVisible = [this] { return split_ && split_->isVisible(); };
    s.showCurrentBounds = [this](const std::optional<common::TRect>& r) {
        if (r)
            split_->SetCurrentViewerBounds(r->Left, r->Top, r->Width(), r->Height());
        else
            split_->SetCurrentViewerBounds(0, 0, 0, 0);
    };
    s.templateDoubleClick = [](QWidget*) {
        if (auto* form = TViewerSplitsTemplatesForm::Current()) form->ViewerSplitsTemplatesBoxDblClick();
    };
    face_.SetSurroundings(std::move(s));
}

TMirrorForms::~TMirrorForms() {
    auto s = face_.Surroundings();
    s.openViewerInViewerForm = {};
    s.openSplitFormArea = {};
    s.openSplitFormViewer = {};
    s.splitFormVisible = {};
    s.showCurrentBounds = {};
    s.templateDoubleClick = {};
    face_.SetSurroundings(std::move(s));
    delete TCreateViewerInViewerForm::Current();
    delete TViewerSplitsTemplatesForm::Current();
}

TMirrorFormLinks TMirrorForms::formLinks() const {
    TMirrorFormLinks l = settings_.form;
    l.caseCycling = [this] {
        const auto h = link_.CurrentHost();
        return h && h->CaseCycling_b8;
    };
    l.endSplitJoint = [this] { face_.End_SplitJoint(); };
    return l;
}

void TMirrorForms::openViewerInViewer(QPoint at) {
    delete TCreateViewerInViewerForm::Current();
    TCreateViewerInViewerForm::Links l;
    l.form = formLinks();
    l.createViewerInViewer = [this] { face_.CreateViewerInViewer_QDMX(face_.CurrentWindowViewer_tp()); };
    auto* form = new TCreateViewerInViewerForm(std::move(l), settings_.mainForm);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->move(at);  // the form keeps itself inside the main form as it shows
    form->setModal(true);
    form->show();
}

void TMirrorForms::openSplitForm(int32_t mode, QPoint at, bool modal) {
    split_->Tag = mode;
    split_->move(at);
    split_->setModal(modal);
    split_->show();
    split_->raise();
}

TViewerSplitsTemplatesForm& TMirrorForms::ShowTemplates() {
    if (auto* open = TViewerSplitsTemplatesForm::Current()) {
        open->LoadTemplates();
        open->show();
        open->raise();
        return *open;
    }
    TViewerSplitsTemplatesForm::Links l;
    l.form = formLinks();
    l.templateFile = settings_.templateFile ? settings_.templateFile : [this]() -> std::filesystem::path {
        const auto h = link_.CurrentHost();
        return h ? link_.Hosts().GetSplitTemplatesFile(h->Head_r.ID_u64) : std::filesystem::path();
    };
    l.hostLoggedIn = [this] { return link_.LoggedInCurrentHost() != nullptr; };
    l.showTemplate = [this](int32_t index) { face_.ApplySplitTemplate_QDMX(index); };
    auto* form = new TViewerSplitsTemplatesForm(std::move(l), settings_.mainForm);
    form->setAttribute(Qt::WA_DeleteOnClose);
    face_.RegisterDragSource(form->ViewerSplitsTemplatesBox_tc(), EDragSourceKind::Template);
    form->show();
    return *form;
}

void TMirrorForms::CurrentHostChanged() {
    if (auto* open = TViewerSplitsTemplatesForm::Current()) open->LoadTemplates();
}

}  // namespace console
