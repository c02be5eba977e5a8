#include "console/multi/functions/function_bar.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <exception>

#include "common/base/arithmetic_function.h"
#include "console/multi/functions/function_property_form.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/language_text.h"

// Outside any namespace, as Q_INIT_RESOURCE needs; a static library's resource
// table is linked only when something names it.
static void registerFunctionBarPictures() { Q_INIT_RESOURCE(console_functions); }

namespace console::functions {
namespace {

constexpr int32_t kTextEditing = 1866;
constexpr int32_t kTextNotEditing = 1853;
constexpr int32_t kNewFunctionLeft = 16;
constexpr int32_t kNewFunctionTop = 16;
constexpr int32_t kNewFunctionHeight = 32;
constexpr uint32_t kFunctionCaptionBorder = 4;
constexpr int32_t kEditorRow = 36;

std::string bytesOf(const QString& text) { return text.toStdString(); }
QString captionOf(const std::string& bytes) { return QString::fromStdString(bytes); }

RRect32 boundsOf(const QWidget& w) { return {w.x(), w.y(), w.x() + w.width(), w.y() + w.height()}; }

void setBounds(QWidget& w, const RRect32& r) { w.setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

}  // namespace

TMulticonsole_FunctionBar::TMulticonsole_FunctionBar(TMulticonsole_FunctionManager& manager, FunctionBarPlaces places,
                                                     IFunctionSizeFrame* sizeFrame, const TLanguageManager* language)
    : manager_(manager), places_(places), language_(language), sizeFrame_(sizeFrame) {
    registerFunctionBarPictures();
    if (!sizeFrame_) {
        ownFrame_ = std::make_unique<TFunctionButtonFrame>();
        sizeFrame_ = ownFrame_.get();
    }
    makeParts();
    makeEditor();
    manager_.OnGroupsDropped_fm = [this](const GroupList& groups) { dropControls(groups); };
    ShowMessage_fm = [this](const QString& message) {
        QWidget* window = places_.barPanel->window();
        const QRect screen = window->screen() ? window->screen()->geometry() : window->geometry();
        TMessageBoxForm box(message, {}, language_, {screen.left(), screen.top(), screen.right() + 1, screen.bottom() + 1},
                            window);
        box.SetKind_u8p(TMessageBoxForm::KindOk);
        const QRect at = window->geometry();
        box.SetLeft(at.left() + (at.width() - box.width()) / 2);
        box.SetTop(at.top() + (at.height() - box.height()) / 2);
        box.ShowModal();
    };
    RunPropertyForm_fm = [](TMulticonsole_FunctionPropertyForm& form) { return form.ShowModal(); };
    ShowObjectCaption();
    PlaceParts();
    places_.barPanel->installEventFilter(this);
    places_.editorPanel->installEventFilter(this);
}

TMulticonsole_FunctionBar::~TMulticonsole_FunctionBar() {
    manager_.OnGroupsDropped_fm = nullptr;
    // The frame lives on a functions panel that may go first.
    if (ownFrame_) ownFrame_->setParent(nullptr);
}

void TMulticonsole_FunctionBar::makeParts() {
    groupBar_ = new panel::TPanel(places_.barPanel);
    strip_ = new panel::TPanel(groupBar_);
    leftArrow_ = new console::TButton(groupBar_);
    rightArrow_ = new console::TButton(groupBar_);
    for (auto* arrow : {leftArrow_, rightArrow_}) styleButton(*arrow, {});
    leftArrow_->setText(QStringLiteral("《   "));
    rightArrow_->setText(QStringLiteral("   》"));
    connect(leftArrow_, &QPushButton::clicked, this, [this] { Multiconsole_LeftMoveGroup_Button_tcClick(); });
    connect(rightArrow_, &QPushButton::clicked, this, [this] { Multiconsole_RightMoveGroup_Button_tcClick(); });
    strip_->installEventFilter(this);
    groupBar_->show();
    strip_->show();
    leftArrow_->show();
    rightArrow_->show();

    popup_ = new QMenu(places_.barPanel);
    connect(popup_->addAction(QStringLiteral("属性")), &QAction::triggered, this,
            [this] { Multiconsole_PropertyFunction_Button_tcClick(); });
    connect(popup_->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            [this] { Multiconsole_DeleteFunction_Button_tcClick(); });
}

void TMulticonsole_FunctionBar::makeEditor() {
    QWidget* editor = places_.editorPanel;
    groupName_ = new QLineEdit(editor);
    functionName_ = new QLineEdit(editor);
    groupNameLabel_ = new QLabel(editor);
    functionNameLabel_ = new QLabel(editor);
    for (QLabel* l : {groupNameLabel_, functionNameLabel_}) {
        l->setStyleSheet(QStringLiteral("color: #589cff"));
        l->show();
    }
    auto button = [&](void (TMulticonsole_FunctionBar::*handler)()) {
        auto* b = new console::TButton(editor);
        styleButton(*b, {});
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        b->show();
        return b;
    };
    createGroup_ = button(&TMulticonsole_FunctionBar::Multiconsole_CreateGroup_Button_tcClick);
    modifyGroup_ = button(&TMulticonsole_FunctionBar::Multiconsole_ModifyGroup_Button_tcClick);
    deleteGroup_ = button(&TMulticonsole_FunctionBar::Multiconsole_DeleteGroup_Button_tcClick);
    createFunction_ = button(&TMulticonsole_FunctionBar::Multiconsole_CreateFunction_Button_tcClick);
    deleteFunction_ = button(&TMulticonsole_FunctionBar::Multiconsole_DeleteFunction_Button_tcClick);
    propertyFunction_ = button(&TMulticonsole_FunctionBar::Multiconsole_PropertyFunction_Button_tcClick);
    groupName_->show();
    functionName_->show();

    cover_ = new panel::TPanel(editor);
    cover_->SetColor(0x3E2A1C);
    cover_->show();
    switchPanel_ = new panel::TPanel(editor);
    switchPanel_->SetColor(0x3E2A1C);
    editSwitch_ = new panel::TImage(switchPanel_);
    editSwitch_->SetAutoSize(true);
    editSwitch_->OnClick = [this](panel::TImage&) { Multiconsole_EditorCover_Image_tcClick(); };
    editSwitch_->OnMouseEnter = [this](panel::TImage& i) { showSwitchFaces(i, editing_ ? "Retract_V" : "Deploy_V", 2); };
    editSwitch_->OnMouseLeave = [this](panel::TImage& i) { showSwitchFaces(i, editing_ ? "Retract_V" : "Deploy_V", 1); };
    editSwitch_->OnMouseDown = [this](panel::TImage& i, QMouseEvent&) {
        showSwitchFaces(i, editing_ ? "Retract_V" : "Deploy_V", 3);
    };
    editSwitch_->OnMouseUp = [this](panel::TImage& i, QMouseEvent&) {
        showSwitchFaces(i, editing_ ? "Retract_V" : "Deploy_V", 1);
    };
    showSwitchFaces(*editSwitch_, "Deploy_V", 1);
    editSwitch_->show();
    switchLabel_ = new QLabel(switchPanel_);
    switchLabel_->setStyleSheet(QStringLiteral("color: #589cff"));
    switchLabel_->show();
    switchPanel_->show();

    QWidget* widenParent = places_.widenPanel ? places_.widenPanel : places_.barPanel;
    widenSwitch_ = new panel::TImage(widenParent);
    widenSwitch_->SetAutoSize(true);
    widenSwitch_->OnClick = [this](panel::TImage&) { Multiconsole_OnOffBar_Image_tcClick(); };
    auto widenStem = [this] { return widenTag_ != 0 ? "Retract_ToRight" : "Retract_ToLeft"; };
    widenSwitch_->OnMouseEnter = [this, widenStem](panel::TImage& i) { showSwitchFaces(i, widenStem(), 2); };
    widenSwitch_->OnMouseLeave = [this, widenStem](panel::TImage& i) { showSwitchFaces(i, widenStem(), 1); };
    widenSwitch_->OnMouseDown = [this, widenStem](panel::TImage& i, QMouseEvent&) { showSwitchFaces(i, widenStem(), 3); };
    widenSwitch_->OnMouseUp = [this, widenStem](panel::TImage& i, QMouseEvent&) { showSwitchFaces(i, widenStem(), 1); };
    showSwitchFaces(*widenSwitch_, widenStem(), 1);
    widenSwitch_->setVisible(places_.widenPanel != nullptr);
}

void TMulticonsole_FunctionBar::showSwitchFaces(panel::TImage& image, const QString& stem, int face) {
    image.LoadPNGFromResourceName(QStringLiteral("%1_%2").arg(stem).arg(face));
}

QString TMulticonsole_FunctionBar::text(int32_t number, const char* fallback) const {
    const QString t = panel::languageText(language_, number);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

void TMulticonsole_FunctionBar::ShowObjectCaption() {
    createGroup_->setText(text(14, "新建"));
    modifyGroup_->setText(text(586, "修改"));
    deleteGroup_->setText(text(12, "删除"));
    createFunction_->setText(text(14, "新建"));
    deleteFunction_->setText(text(12, "删除"));
    propertyFunction_->setText(text(1856, "属性"));
    groupNameLabel_->setText(text(1854, "分组名称"));
    functionNameLabel_->setText(text(1855, "功能名称"));
    switchLabel_->setText(text(editing_ ? kTextEditing : kTextNotEditing, editing_ ? "编辑状态" : "非编辑状态"));
}

void TMulticonsole_FunctionBar::PlaceParts() {
    QWidget* bar = places_.barPanel;
    groupBar_->setGeometry(0, 0, bar->width(), kGroupButtonHeight);
    leftArrow_->setGeometry(0, 0, kArrowWidth, kGroupButtonHeight);
    rightArrow_->setGeometry(groupBar_->width() - kArrowWidth, 0, kArrowWidth, kGroupButtonHeight);
    // The strip keeps its scroll position, within the limits, when the bar's size changes.
    strip_->move(stripPlaced_ ? std::min(strip_->x(), leftLimit()) : leftLimit(), 0);
    stripPlaced_ = true;
    strip_->resize(std::max(strip_->width(), 0), kGroupButtonHeight);
    leftArrow_->raise();
    rightArrow_->raise();
    for (const auto& g : manager_.List_Group_tp())
        if (g->Functions_Panel_t)
            g->Functions_Panel_t->setGeometry(groupBar_->x(), groupBar_->height(), bar->width() - groupBar_->x(),
                                              bar->height() - groupBar_->height());

    QWidget* editor = places_.editorPanel;
    const int w = editor->width();
    const int third = std::max(1, (w - 16) / 3);
    groupNameLabel_->setGeometry(8, kEditSwitchHeight + 4, 72, 28);
    groupName_->setGeometry(80, kEditSwitchHeight + 4, w - 88, 28);
    createGroup_->setGeometry(8, kEditSwitchHeight + kEditorRow, third, 28);
    modifyGroup_->setGeometry(8 + third, kEditSwitchHeight + kEditorRow, third, 28);
    deleteGroup_->setGeometry(8 + 2 * third, kEditSwitchHeight + kEditorRow, third, 28);
    functionNameLabel_->setGeometry(8, kEditSwitchHeight + 2 * kEditorRow + 4, 72, 28);
    functionName_->setGeometry(80, kEditSwitchHeight + 2 * kEditorRow + 4, w - 88, 28);
    createFunction_->setGeometry(8, kEditSwitchHeight + 3 * kEditorRow, third, 28);
    deleteFunction_->setGeometry(8 + third, kEditSwitchHeight + 3 * kEditorRow, third, 28);
    propertyFunction_->setGeometry(8 + 2 * third, kEditSwitchHeight + 3 * kEditorRow, third, 28);
    cover_->setGeometry(0, 0, w, editor->height());
    switchPanel_->setGeometry(0, 0, w, editing_ ? kEditSwitchHeight : editor->height() - 36);
    editSwitch_->move((w - editSwitch_->width()) / 2, switchPanel_->height() - editSwitch_->height() - 4);
    switchLabel_->setGeometry(8, 4, w - 16, 20);
    if (!editing_) cover_->raise();
    switchPanel_->raise();
}

void TMulticonsole_FunctionBar::styleButton(console::TButton& button, const QString& caption) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    button.setFont(font);
    button.setText(caption);
}

void TMulticonsole_FunctionBar::applyCorners(console::TButton& button, const RButtonCorner& corner) {
    button.CutCorner_X_n32m = corner.XRadius_u8;
    button.CutCorner_Y_n32m = corner.YRadius_u8;
    button.CutCorner_TopLeft_b8m = corner.LeftTop_b8;
    button.CutCorner_TopRight_b8m = corner.RightTop_b8;
    button.CutCorner_BottomLeft_b8m = corner.LeftBottom_b8;
    button.CutCorner_BottomRight_b8m = corner.RightBottom_b8;
    button.SetCutCorner_b8p(true);
    button.update();
}

console::TButton* TMulticonsole_FunctionBar::makeGroupButton(const PGroup& group) {
    auto* b = new console::TButton(strip_);
    b->hide();
    styleButton(*b, captionOf(group->Info_r.Name_pc8));
    b->CutCorner_X_n32m = 20;
    b->CutCorner_Y_n32m = 20;
    b->Use_PrevRegion(1);
    b->setGeometry(0, 0, b->width(), kGroupButtonHeight);
    b->ResizeByCaption();
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, b] { Multiconsole_GroupButton_OnClick(*b); });
    group->Button_t = b;
    b->show();
    b->lower();
    return b;
}

void TMulticonsole_FunctionBar::makeFunctionsPanel(const PGroup& group) {
    QWidget* bar = places_.barPanel;
    auto* p = new panel::TPanel(bar);
    p->hide();
    p->Tag = 0;
    p->SetColor(0x2A1C12);
    p->setGeometry(groupBar_->x(), groupBar_->height(), bar->width() - groupBar_->x(),
                   bar->height() - groupBar_->height());
    p->lower();
    p->OnClick = [this](panel::TPanel&) { Multiconsole_FunctionsPanel_OnClick(); };
    group->Functions_Panel_t = p;
}

console::TButton* TMulticonsole_FunctionBar::makeFunctionButton(const PGroup& group, const PFunction& function) {
    auto* b = new console::TButton(group->Functions_Panel_t);
    b->hide();
    styleButton(*b, captionOf(function->Info_r.Name_pc8));
    b->SetCaptionBorderWidth_u32p(kFunctionCaptionBorder);
    setBounds(*b, function->Info_r.Head_r.BoundsRect_r);
    b->SetWordWrap_b8p(true);
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, b] { Multiconsole_FunctionButton_OnClick(*b); });
    applyCorners(*b, function->Info_r.Head_r.ButtonCorner_r);
    function->Button_t = b;
    b->show();
    return b;
}

void TMulticonsole_FunctionBar::BuildFunctionGroupBar() {
    const auto& groups = manager_.List_Group_tp();
    if (groups.empty()) return;
    try {
        int32_t left = 0;
        for (const auto& g : groups) {
            console::TButton* b = g->Button_t.data();
            if (!b) {
                b = makeGroupButton(g);
                b->move(left, 0);
            }
            left = b->x() + b->width() - kGroupOverlap;
            if (!g->Functions_Panel_t) makeFunctionsPanel(g);
            for (const auto& f : g->List_Functions_t)
                if (!f->Button_t) makeFunctionButton(g, f);
        }
        const auto& last = groups.back()->Button_t;
        strip_->resize(last->x() + last->width(), kGroupButtonHeight);
        if (groups.front()->Button_t) Multiconsole_GroupButton_OnClick(*groups.front()->Button_t);
    } catch (const std::exception&) {
    }
}

void TMulticonsole_FunctionBar::PlaceGroupButtons(size_t from) {
    const auto& groups = manager_.List_Group_tp();
    int32_t left = 0;
    if (from > 0 && from <= groups.size() && groups[from - 1]->Button_t) {
        const auto& prev = groups[from - 1]->Button_t;
        left = prev->x() + prev->width() - kGroupOverlap;
    }
    for (size_t i = from; i < groups.size(); ++i) {
        auto& b = groups[i]->Button_t;
        if (!b) continue;
        b->move(left, 0);
        left = b->x() + b->width() - kGroupOverlap;
    }
    if (!groups.empty() && groups.back()->Button_t)
        strip_->resize(groups.back()->Button_t->x() + groups.back()->Button_t->width(), kGroupButtonHeight);
}

PGroup TMulticonsole_FunctionBar::groupOf(const QObject* button) const {
    for (const auto& g : manager_.List_Group_tp())
        if (g->Button_t == button) return g;
    return nullptr;
}

TMulticonsole_FunctionBar::FunctionRecords TMulticonsole_FunctionBar::recordsOf(const QObject* button) const {
    if (!button) return {};
    for (const auto& g : manager_.List_Group_tp())
        for (const auto& f : g->List_Functions_t)
            if (f->Button_t == button) return {g, f};
    return {};
}

TMulticonsole_FunctionBar::FunctionRecords TMulticonsole_FunctionBar::framedRecords() const {
    if (!editing_ || !sizeFrame_->FrameVisible()) return {};
    return recordsOf(sizeFrame_->FramedButton());
}

// The records may outlive their controls: a button still pressed stays
// until the loop is back.
void TMulticonsole_FunctionBar::dropControls(const GroupList& groups) {
    for (const auto& g : groups) {
        for (const auto& f : g->List_Functions_t)
            if (f->Button_t) {
                if (sizeFrame_->FramedButton() == f->Button_t) {
                    sizeFrame_->HideFrame();
                    sizeFrame_->Empty();
                }
                f->Button_t->hide();
                f->Button_t->deleteLater();
            }
        // The bar's own frame stands on a functions panel: it must not go with it.
        if (ownFrame_ && g->Functions_Panel_t && ownFrame_->parentWidget() == g->Functions_Panel_t) {
            ownFrame_->hide();
            ownFrame_->setParent(nullptr);
        }
        for (QWidget* w : {static_cast<QWidget*>(g->Button_t.data()), static_cast<QWidget*>(g->Functions_Panel_t.data())})
            if (w) {
                w->hide();
                w->deleteLater();
            }
    }
}

void TMulticonsole_FunctionBar::hideFrame() { sizeFrame_->HideFrame(); }

void TMulticonsole_FunctionBar::Multiconsole_CreateGroup_Button_tcClick() {
    const std::string name = bytesOf(groupName_->text());
    if (name.empty()) return;
    if (manager_.GetGroup(name)) {
        if (ShowMessage_fm) ShowMessage_fm(QStringLiteral("分组名已存在！"));
        return;
    }
    auto g = std::make_shared<RMulticonsole_Group_Extend>();
    g->Info_r.Head_r.ID_u64 = TArithmeticFunction::CreateID();
    g->Info_r.Name_pc8 = name;
    const auto& groups = manager_.List_Group_tp();
    int32_t left = 0;
    if (!groups.empty() && groups.back()->Button_t)
        left = groups.back()->Button_t->x() + groups.back()->Button_t->width() - kGroupOverlap;
    auto* b = makeGroupButton(g);
    b->move(left, 0);
    makeFunctionsPanel(g);
    strip_->resize(b->x() + b->width(), kGroupButtonHeight);
    g->Info_r.Head_r.Index_n32 = static_cast<int32_t>(groups.size());
    manager_.AddGroup(g);
}

void TMulticonsole_FunctionBar::Multiconsole_ModifyGroup_Button_tcClick() {
    const auto g = manager_.SelectedGroup_prp();
    const std::string name = bytesOf(groupName_->text());
    if (!g || name.empty()) return;
    if (g->Info_r.Name_pc8 != name) g->Info_r.Name_pc8 = name;
    manager_.Save();
    if (!g->Button_t) return;
    g->Button_t->setText(captionOf(name));
    g->Button_t->ResizeByCaption();
    PlaceGroupButtons(static_cast<size_t>(manager_.SelectedIndex_n32p()) + 1);
}

void TMulticonsole_FunctionBar::Multiconsole_DeleteGroup_Button_tcClick() {
    const int32_t index = manager_.SelectedIndex_n32p();
    if (index < 0) return;
    manager_.DeleteGroup(index);
    manager_.Save();
    if (static_cast<size_t>(index) < manager_.List_Group_tp().size()) PlaceGroupButtons(static_cast<size_t>(index));
}

void TMulticonsole_FunctionBar::Multiconsole_GroupButton_OnClick(console::TButton& button) {
    const auto g = groupOf(&button);
    if (!g) return;
    groupName_->setText(captionOf(g->Info_r.Name_pc8));
    if (button.Selected_b8p()) return;
    if (g->Functions_Panel_t) g->Functions_Panel_t->show();
    for (const auto& other : manager_.List_Group_tp()) {
        if (other == g || !other->Button_t || !other->Button_t->Selected_b8p()) continue;
        other->Button_t->SetSelected_b8p(false);
        if (other->Functions_Panel_t) other->Functions_Panel_t->hide();
    }
    button.SetSelected_b8p(true);
    hideFrame();
}

int32_t TMulticonsole_FunctionBar::leftLimit() const { return leftArrow_->x() + leftArrow_->width() - kGroupOverlap; }
int32_t TMulticonsole_FunctionBar::rightLimit() const { return rightArrow_->x() + kGroupOverlap; }

int32_t TMulticonsole_FunctionBar::groupLeft(size_t i) const {
    return strip_->x() + manager_.List_Group_tp()[i]->Button_t->x();
}
int32_t TMulticonsole_FunctionBar::groupRight(size_t i) const {
    return groupLeft(i) + manager_.List_Group_tp()[i]->Button_t->width();
}

void TMulticonsole_FunctionBar::moveStripBy(int32_t dx) { strip_->move(strip_->x() + dx, strip_->y()); }

void TMulticonsole_FunctionBar::Multiconsole_RightMoveGroup_Button_tcClick() {
    const auto& groups = manager_.List_Group_tp();
    if (groups.empty() || std::any_of(groups.begin(), groups.end(), [](const PGroup& g) { return !g->Button_t; }))
        return;
    const int32_t limit = rightLimit();
    if (groupRight(groups.size() - 1) == limit) return;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!(groupLeft(i) < limit && groupRight(i) >= limit)) continue;
        size_t target = i;
        if (groupRight(i) == limit) {
            if (i + 1 >= groups.size()) return;
            target = i + 1;
        }
        moveStripBy(limit - groupRight(target));
        return;
    }
}

void TMulticonsole_FunctionBar::Multiconsole_LeftMoveGroup_Button_tcClick() {
    const auto& groups = manager_.List_Group_tp();
    if (groups.empty() || std::any_of(groups.begin(), groups.end(), [](const PGroup& g) { return !g->Button_t; }))
        return;
    const int32_t limit = leftLimit();
    if (groupLeft(0) == limit) return;
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groupRight(i) <= limit) continue;
        if (groupLeft(i) < limit) moveStripBy(limit - groupLeft(i));
        else if (i > 0) moveStripBy(limit - groupLeft(i - 1));
        return;
    }
}

void TMulticonsole_FunctionBar::stripPress(QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) stripPoint_ = event.globalPosition().toPoint();
}

void TMulticonsole_FunctionBar::stripMove(QMouseEvent& event) {
    if (!(event.buttons() & Qt::LeftButton)) return;
    const QPoint at = event.globalPosition().toPoint();
    const int32_t dx = at.x() - stripPoint_.x();
    stripPoint_ = at;
    if (strip_->width() <= groupBar_->width() - 2 * kArrowWidth + 36) return;
    int32_t x = strip_->x() + dx;
    x = std::min(x, leftLimit());
    x = std::max(x, rightLimit() - strip_->width());
    strip_->move(x, strip_->y());
}

void TMulticonsole_FunctionBar::Multiconsole_CreateFunction_Button_tcClick() {
    const std::string name = bytesOf(functionName_->text());
    if (name.empty()) return;
    const auto g = manager_.SelectedGroup_prp();
    if (!g || !g->Functions_Panel_t) return;
    if (TMulticonsole_FunctionManager::GetFunction(g, name)) {
        if (ShowMessage_fm) ShowMessage_fm(QStringLiteral("功能名已存在！"));
        return;
    }
    auto f = std::make_shared<RMulticonsole_Function_Extend>();
    auto& h = f->Info_r.Head_r;
    auto* b = new console::TButton(g->Functions_Panel_t);
    b->hide();
    styleButton(*b, captionOf(name));
    b->SetCaptionBorderWidth_u32p(kFunctionCaptionBorder);
    b->SetWordWrap_b8p(true);
    b->setGeometry(kNewFunctionLeft, kNewFunctionTop, b->width(), kNewFunctionHeight);
    b->ResizeByCaption();
    h.ID_u64 = TArithmeticFunction::CreateID();
    h.GroupID_u64 = g->Info_r.Head_r.ID_u64;
    h.BoundsRect_r = boundsOf(*b);
    h.COM_r = RCOMInfo{0, 0, 8, 0, 9600};
    h.ButtonCorner_r.XRadius_u8 = static_cast<uint8_t>(std::clamp(b->CutCorner_X_n32m, 0, 99));
    h.ButtonCorner_r.YRadius_u8 = static_cast<uint8_t>(std::clamp(b->CutCorner_Y_n32m, 0, 99));
    h.ButtonCorner_r.LeftTop_b8 = b->CutCorner_TopLeft_b8m;
    h.ButtonCorner_r.RightTop_b8 = b->CutCorner_TopRight_b8m;
    h.ButtonCorner_r.LeftBottom_b8 = b->CutCorner_BottomLeft_b8m;
    h.ButtonCorner_r.RightBottom_b8 = b->CutCorner_BottomRight_b8m;
    h.CommandKind_u8 = 0;
    h.SendKind_u8 = kSendTcp;
    h.SocketPort_u16 = 0;
    f->Info_r.Name_pc8 = name;
    f->Button_t = b;
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, b] { Multiconsole_FunctionButton_OnClick(*b); });
    applyCorners(*b, h.ButtonCorner_r);
    b->show();
    g->List_Functions_t.push_back(f);
    manager_.Save();
    sizeFrame_->FrameButton(*b);
}

void TMulticonsole_FunctionBar::functionPress(console::TButton&, QMouseEvent& event) {
    hideFrame();
    if (!editing_) return;
    MousePoint_rm = event.globalPosition().toPoint();
    FunctionButtonDowned_b8m = true;
}

void TMulticonsole_FunctionBar::functionMove(console::TButton& button, QMouseEvent& event) {
    if (!editing_ || !FunctionButtonDowned_b8m || !(event.buttons() & Qt::LeftButton)) return;
    QWidget* panel = button.parentWidget();
    if (!panel) return;
    const QPoint at = event.globalPosition().toPoint();
    const QPoint d = at - MousePoint_rm;
    MousePoint_rm = at;
    const int x = std::clamp(button.x() + d.x(), 0, std::max(0, panel->width() - button.width()));
    const int y = std::clamp(button.y() + d.y(), 0, std::max(0, panel->height() - button.height()));
    button.move(x, y);
}

void TMulticonsole_FunctionBar::functionRelease(console::TButton& button, QMouseEvent& event) {
    if (!editing_) {
        hideFrame();
        return;
    }
    FunctionButtonDowned_b8m = false;
    const auto records = recordsOf(&button);
    if (!records.function) return;
    if (boundsOf(button) != records.function->Info_r.Head_r.BoundsRect_r) {
        records.function->Info_r.Head_r.BoundsRect_r = boundsOf(button);
        manager_.Save();
    }
    sizeFrame_->FrameButton(button);
    functionName_->setText(button.text());
    if (event.button() == Qt::RightButton) popup_->popup(event.globalPosition().toPoint());
}

void TMulticonsole_FunctionBar::Multiconsole_FunctionButton_OnClick(console::TButton& button) {
    const auto records = recordsOf(&button);
    if (records.function) manager_.SendCommand(records.function);
}

void TMulticonsole_FunctionBar::Multiconsole_FunctionsPanel_OnClick() { hideFrame(); }

void TMulticonsole_FunctionBar::Multiconsole_DeleteFunction_Button_tcClick() {
    const auto records = framedRecords();
    if (!records.function) return;
    auto& list = records.group->List_Functions_t;
    list.erase(std::remove(list.begin(), list.end(), records.function), list.end());
    sizeFrame_->HideFrame();
    sizeFrame_->Empty();
    if (records.function->Button_t) records.function->Button_t->deleteLater();
    records.function->Button_t = nullptr;
    manager_.Save();
}

void TMulticonsole_FunctionBar::Multiconsole_PropertyFunction_Button_tcClick() {
    const auto records = framedRecords();
    if (!records.function || !records.function->Button_t) return;
    QPointer<console::TButton> button = records.function->Button_t;
    sizeFrame_->HideFrame();
    button->SetSelected_b8p(true);
    TMulticonsole_FunctionPropertyForm form(records.group, records.function, manager_, sizeFrame_, language_,
                                            places_.barPanel->window());
    const int result = RunPropertyForm_fm ? RunPropertyForm_fm(form) : 0;
    if (result == TMulticonsole_FunctionPropertyForm::mrOk) manager_.Save();
    if (!button) return;
    button->SetSelected_b8p(false);
    sizeFrame_->FrameButton(*button);
}

void TMulticonsole_FunctionBar::FramedButtonResized() {
    const auto records = recordsOf(sizeFrame_->FramedButton());
    if (!records.function || !records.function->Button_t) return;
    const RRect32 bounds = boundsOf(*records.function->Button_t);
    if (bounds == records.function->Info_r.Head_r.BoundsRect_r) return;
    records.function->Info_r.Head_r.BoundsRect_r = bounds;
    manager_.Save();
}

void TMulticonsole_FunctionBar::Multiconsole_EditorCover_Image_tcClick() {
    editing_ = !editing_;
    if (!editing_ && sizeFrame_->FrameVisible()) hideFrame();
    cover_->setVisible(!editing_);
    showSwitchFaces(*editSwitch_, editing_ ? "Retract_V" : "Deploy_V", 1);
    ShowObjectCaption();
    PlaceParts();
    places_.barPanel->installEventFilter(this);
    places_.editorPanel->installEventFilter(this);
}

void TMulticonsole_FunctionBar::Multiconsole_OnOffBar_Image_tcClick() {
    QWidget* bar = places_.widenPanel;
    if (!bar) return;
    bar->raise();
    QWidget* bottom = bar->parentWidget();
    const int imageWidth = widenSwitch_->width();
    if (widenTag_ != 0) {
        if (bottom) bar->setGeometry(bottom->width() - (imageWidth + 8), bar->y(), imageWidth + 8, bar->height());
        widenSwitch_->move(8, 0);
        if (places_.leftFrame) places_.leftFrame->show();
        if (places_.background) places_.background->hide();
        widenTag_ = 0;
    } else {
        if (places_.leftFrame) places_.leftFrame->hide();
        if (bottom) bar->setGeometry(0, bar->y(), bottom->width(), bar->height());
        widenSwitch_->move(0, 0);
        if (places_.background) places_.background->show();
        widenTag_ = 1;
    }
    showSwitchFaces(*widenSwitch_, widenTag_ != 0 ? "Retract_ToRight" : "Retract_ToLeft", 1);
    const int height = places_.hostListPanel ? places_.hostListPanel->height() : widenSwitch_->height();
    widenSwitch_->setGeometry(widenSwitch_->x(), 0, widenSwitch_->width(), height);
    widenSwitch_->raise();
}

bool TMulticonsole_FunctionBar::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Resize && (watched == places_.barPanel || watched == places_.editorPanel)) {
        PlaceParts();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto& mouse = static_cast<QMouseEvent&>(*event);
    if (watched == strip_ || groupOf(watched)) {
        if (type == QEvent::MouseButtonPress) stripPress(mouse);
        if (type == QEvent::MouseMove) stripMove(mouse);
        return false;
    }
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !recordsOf(watched).function) return false;
    auto& b = static_cast<console::TButton&>(*button);
    if (type == QEvent::MouseButtonPress) functionPress(b, mouse);
    if (type == QEvent::MouseMove) functionMove(b, mouse);
    if (type == QEvent::MouseButtonRelease) functionRelease(b, mouse);
    return false;
}

}  // namespace console::functions
