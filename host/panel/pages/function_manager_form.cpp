#include "host/panel/pages/function_manager_form.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cstdint>

#include "common/config/language_manager.h"
#include "common/base/window_messages.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/pages/cases_page.h"
#include "host/panel/pages/copy_progress.h"
#include "host/panel/pages/function_manager_geometry.h"
#include "host/panel/pages/page_bar.h"
#include "host/panel/pages/window_page.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/video_device_list_view.h"

namespace panel {

namespace {

constexpr int32_t kUnplaced = static_cast<int32_t>(0x80000001u);
constexpr int32_t kBarPanelHeight = 94;
constexpr int32_t kPageBarHeight = 40;
constexpr int32_t kGripHeight = 8;
constexpr int32_t kSystemImageSize = 40;
constexpr int32_t kPageColor = 0xD6CAB4;
constexpr int32_t kBarColor = 0xD2B499;
constexpr int32_t kTimerMs = 1000;

common::TRect rectOf(const QWidget& w) {
    return {w.x(), w.y(), w.x() + w.width(), w.y() + w.height()};
}

}  // namespace

TFunctionManagerForm::TFunctionManagerForm(Links links, QWidget* parent)
    : TForm(parent), links_(std::move(links)), messages_("panel"), Left_n32m(kUnplaced), Top_n32m(kUnplaced) {
    SetTitleVisible_b8p(false);
    createFrame();
    createBars();
    createSystemImages();
    createGrips();
    fillLanguageBox();
    const auto text = [language = links_.language](int32_t item) { return languageText(language, item); };
    if (links_.clockWeather) {
        links_.clockWeather->text = text;
        ClockWeather_Page_tc = new TClockWeatherPage(std::move(*links_.clockWeather), page(EPanelBar::SystemManager));
        ClockWeather_Page_tc->setGeometry(8, 300, kPageWidth - 16, 260);
        ClockWeather_Page_tc->show();
    }
    if (links_.system) {
        links_.system->text = text;
        System_Page_tc = new TSystemPage(std::move(*links_.system), page(EPanelBar::SystemManager));
        System_Page_tc->setGeometry(8, 570, kPageWidth - 16, 140);
        System_Page_tc->show();
    }
    if (links_.titles) {
        ScrollTitle_Page_tc = new TScrollTitlePage(std::move(*links_.titles), links_.language,
                                                   page(EPanelBar::ScrollTitle));
        ScrollTitle_Page_tc->setGeometry(0, 0, kPageWidth, 760);
        ScrollTitle_Page_tc->show();
    }
    routeMessages();
    layoutColumns();
    ClickBar(EPanelBar::ViewerManager);
    RefreshVideoDeviceList();
    SetRoundRect_b8p(true);
    ShowObjectCaption();
    Timer_tc.setInterval(kTimerMs);
    QObject::connect(&Timer_tc, &QTimer::timeout, this, [this] {
        KeepInsideBackground();
        for (const auto& step : timerSteps_) step();
    });
    Timer_tc.start();
    hide();
}

TFunctionManagerForm::~TFunctionManagerForm() = default;

void TFunctionManagerForm::createFrame() {
    // Kit panels start hidden; the frame's own are shown at once.
    auto make = [](QWidget* parent) {
        auto* p = new TPanel(parent);
        p->SetColor(kPageColor);
        p->show();
        return p;
    };
    FunctionGroup_Panel_tc = make(this);
    Bar_FunctionGroup_Panel_tc = make(FunctionGroup_Panel_tc);
    FunctionGroup_ScrollBox_tc = make(FunctionGroup_Panel_tc);
    FunctionPage_Panel_tc = make(this);
    Bar_FunctionPage_Panel_tc = make(FunctionPage_Panel_tc);
    PageTitle_Label_tc = new TLabel(Bar_FunctionPage_Panel_tc);
    Hint_Panel_tc = new TPanel(FunctionPage_Panel_tc);
    Hint_Label_tc = new TLabel(Hint_Panel_tc);
    Hint_Label_tc->setWordWrap(true);
    Language_ComboBox_tc = new TComboBox(this);
    wireDrag(*Bar_FunctionGroup_Panel_tc);
    wireDrag(*Bar_FunctionPage_Panel_tc);
}

void TFunctionManagerForm::createBars() {
    for (const auto& info : panelBarTable()) {
        auto& slot = bars_[index(info.bar)];
        slot.bar = new TPanel(FunctionGroup_ScrollBox_tc);
        slot.bar->SetColor(kBarColor);
        slot.label = new TLabel(slot.bar);
        slot.page = new TPanel(FunctionPage_Panel_tc);
        slot.page->SetColor(kPageColor);
        slot.page->hide();
        slot.bar->hide();
        const EPanelBar which = info.bar;
        slot.bar->OnClick = [this, which](TPanel&) { ClickBar(which); };
        wireBarMouse(which);
    }
    shown_ = panelBarsOfLayout(panelLayoutCode(links_.appKind, links_.dktKind));
    layoutBars();
    // The language box lives on the system page.
    Language_ComboBox_tc->setParent(page(EPanelBar::SystemManager));
    Language_ComboBox_tc->setGeometry(8, 8, 300, 32);
    QObject::connect(Language_ComboBox_tc, &QComboBox::activated, this, [this](int i) {
        SwitchLanguage(Language_ComboBox_tc->itemData(i).toUInt());
    });
}

void TFunctionManagerForm::layoutBars() {
    const auto tops = panelBarTops(shown_);
    CtrlBars_atm.clear();
    for (size_t i = 0; i < shown_.size(); ++i) {
        auto& slot = bars_[index(shown_[i])];
        slot.bar->setGeometry(kBarLeft, tops[i], kBarWidth, kBarHeight);
        slot.label->setGeometry(48, 0, kBarWidth - 56, kBarHeight);
        slot.bar->show();
        CtrlBars_atm.push_back(slot.bar);
        paintBar(shown_[i], false);
    }
}

// The bar's label stands for its bar: a click or hover on either is the bar's.
void TFunctionManagerForm::wireBarMouse(EPanelBar which) {
    auto& slot = bars_[index(which)];
    slot.bar->OnMouseEnter = [this, which](TPanel&) { paintBar(which, true); };
    slot.bar->OnMouseLeave = [this, which](TPanel&) { paintBar(which, false); };
    slot.label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TFunctionManagerForm::paintBar(EPanelBar which, bool hovered) {
    auto& slot = bars_[index(which)];
    const auto at = std::find(shown_.begin(), shown_.end(), which);
    if (at == shown_.end()) return;
    const EBarFace face = slot.bar == Bar_Current_Panel_tm ? EBarFace::Pressed
                          : hovered                        ? EBarFace::Hovered
                                                           : EBarFace::Normal;
    slot.bar->SetColor(barFaceColor(face, static_cast<size_t>(at - shown_.begin()), shown_.size(), links_.regDevKind));
    QPalette palette = slot.label->palette();
    const int32_t text = barTextColor(face);
    palette.setColor(QPalette::WindowText, QColor(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF));
    slot.label->setPalette(palette);
}

void TFunctionManagerForm::createSystemImages() {
    auto make = [this](QWidget* parent, const char* resource) {
        auto* image = new TImage(parent);
        image->LoadPNGFromResourceName(resource);
        image->resize(kSystemImageSize, kSystemImageSize);
        return image;
    };
    Sys_Exit_Image_tc = make(Bar_FunctionGroup_Panel_tc, "Sys_Exit_KWX_1");
    Sys_Minimize_Image_tc = make(Bar_FunctionGroup_Panel_tc, "Sys_Minimize_KWX_1");
    Sys_Stepback_Image_tc = make(Bar_FunctionGroup_Panel_tc, "Sys_Stepback_KWX_1");
    Sys_Stepforward_Image_tc = make(Bar_FunctionGroup_Panel_tc, "Sys_Stepforward_KWX_1");
    Close_Image_tc = make(Bar_FunctionPage_Panel_tc, "Form_Close_KWX_1");
    FunctionGroup_OnOff_Image_tc = make(Bar_FunctionPage_Panel_tc, "FunctionGroup_Hide_KWX_1");
    Sys_Exit_Image_tc->OnClick = [this](TImage&) { ExitSystem(QCursor::pos()); };
    Sys_Minimize_Image_tc->OnClick = [this](TImage&) { MinimiseSystem(); };
    Sys_Stepback_Image_tc->OnClick = [this](TImage&) {
        if (links_.stepBack) links_.stepBack();
    };
    Sys_Stepforward_Image_tc->OnClick = [this](TImage&) {
        if (links_.stepForward) links_.stepForward();
    };
    Close_Image_tc->OnClick = [this](TImage&) { close(); };
    FunctionGroup_OnOff_Image_tc->OnClick = [this](TImage&) { ToggleFunctionGroup(); };
}

void TFunctionManagerForm::createGrips() {
    auto make = [this](QWidget* parent, bool top) {
        auto* grip = new TImage(parent);
        grip->setCursor(Qt::SizeVerCursor);
        grip->OnMouseDown = [this](TImage&, QMouseEvent& e) {
            if (e.button() == Qt::LeftButton) MousePoint_rm = e.globalPosition().toPoint();
        };
        grip->OnMouseMove = [this, top](TImage&, QMouseEvent& e) {
            if (e.buttons() & Qt::LeftButton) gripMove(e.globalPosition().toPoint(), top);
        };
        return grip;
    };
    VSize_Top_Group_Image_tc = make(FunctionGroup_Panel_tc, true);
    VSize_Top_Page_Image_tc = make(FunctionPage_Panel_tc, true);
    VSize_Bottom_Group_Image_tc = make(FunctionGroup_Panel_tc, false);
    VSize_Bottom_Page_Image_tc = make(FunctionPage_Panel_tc, false);
}

void TFunctionManagerForm::fillLanguageBox() {
    auto* language = links_.language;
    if (language == nullptr) return;
    // Kind 0 and 1 walls offer their own Chinese only; kind 2 everything else.
    const int32_t kind = language->GetLanguageKind_n32p();
    const uint32_t gb = TLanguageManager::GetChineseID_GB_u32p();
    const uint32_t big = TLanguageManager::GetChineseID_Big_u32p();
    for (int32_t i = 0; i < language->GetLanguageCounts_n32p(); ++i) {
        const uint32_t id = language->GetLanguageID(i);
        const bool chinese = id == gb || id == big;
        const bool listed = (kind == 0 && id == gb) || (kind == 1 && id == big) || (kind == 2 && !chinese) ||
                            kind == 3;
        if (listed)
            Language_ComboBox_tc->addItem(QString::fromStdU16String(language->GetLanguageName(id)), id);
    }
    Language_ComboBox_tc->setCurrentIndex(Language_ComboBox_tc->findData(language->GetCurrentLanguageID_u32p()));
}

int32_t TFunctionManagerForm::GroupWidth() const { return kBarWidth + 2 + 8; }

int32_t TFunctionManagerForm::MinimumHeight() const {
    const int32_t lastBottom = CtrlBars_atm.empty() ? 0 : CtrlBars_atm.back()->y() + kBarHeight;
    return panelMinimumHeight(lastBottom, kBarPanelHeight);
}

void TFunctionManagerForm::layoutColumns() {
    const int32_t lastBottom = CtrlBars_atm.empty() ? 0 : CtrlBars_atm.back()->y() + kBarHeight;
    int32_t h = std::max(lastBottom + kBarPanelHeight + 13, 780);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && screen->geometry().height() > 900) h = std::max(h, 860);
    resize(GroupWidth() + kPageWidth + 4, h);
}

void TFunctionManagerForm::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    const int32_t h = height();
    const bool groupShown = FunctionGroupVisible();
    FunctionGroup_Panel_tc->setGeometry(0, 0, GroupWidth(), h);
    FunctionPage_Panel_tc->setGeometry(groupShown ? GroupWidth() + 4 : 0, 0, kPageWidth, h);
    Bar_FunctionGroup_Panel_tc->setGeometry(0, 0, GroupWidth(), kBarPanelHeight);
    FunctionGroup_ScrollBox_tc->setGeometry(4, kBarPanelHeight, kBarWidth + 2, h - kBarPanelHeight - 12);
    Bar_FunctionPage_Panel_tc->setGeometry(0, 0, kPageWidth, kPageBarHeight);
    PageTitle_Label_tc->setGeometry(kSystemImageSize + 8, 0, kPageWidth - 2 * kSystemImageSize - 16, kPageBarHeight);
    layOutCurrentPage();
    VSize_Top_Group_Image_tc->setGeometry(0, 0, GroupWidth(), kGripHeight);
    VSize_Top_Page_Image_tc->setGeometry(0, 0, kPageWidth, kGripHeight);
    VSize_Bottom_Group_Image_tc->setGeometry(0, h - kGripHeight, GroupWidth(), kGripHeight);
    VSize_Bottom_Page_Image_tc->setGeometry(0, h - kGripHeight, kPageWidth, kGripHeight);
    placeSystemImages();
}

void TFunctionManagerForm::placeSystemImages() {
    Sys_Exit_Image_tc->move(0, kGripHeight);
    Sys_Minimize_Image_tc->move(Sys_Exit_Image_tc->x() + Sys_Exit_Image_tc->width() + 2, kGripHeight);
    Sys_Stepback_Image_tc->move(Sys_Minimize_Image_tc->x() + kSystemImageSize + 2, kGripHeight);
    Sys_Stepforward_Image_tc->move(Sys_Stepback_Image_tc->x() + kSystemImageSize + 2, kGripHeight);
    Close_Image_tc->move(kPageWidth - Close_Image_tc->width(), 0);
    FunctionGroup_OnOff_Image_tc->move(0, 0);
    for (QWidget* w : {static_cast<QWidget*>(Sys_Exit_Image_tc), static_cast<QWidget*>(Sys_Minimize_Image_tc),
                       static_cast<QWidget*>(VSize_Top_Group_Image_tc), static_cast<QWidget*>(VSize_Top_Page_Image_tc),
                       static_cast<QWidget*>(VSize_Bottom_Group_Image_tc),
                       static_cast<QWidget*>(VSize_Bottom_Page_Image_tc)})
        w->raise();
}

common::TRect TFunctionManagerForm::bounds() const {
    if (links_.maxBounds) return links_.maxBounds();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen != nullptr ? screen->virtualGeometry() : QRect(0, 0, 1920, 1080);
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TFunctionManagerForm::SetLeft(int32_t value) {
    const auto b = bounds();
    Left_n32m = clampPanelEdge(value, b.Left, b.Right, width());
    move(Left_n32m, y());
}

void TFunctionManagerForm::SetTop(int32_t value) {
    const auto b = bounds();
    Top_n32m = clampPanelEdge(value, b.Top, b.Bottom, height());
    move(x(), Top_n32m);
}

void TFunctionManagerForm::ClickBar(EPanelBar which) {
    auto& slot = bars_[index(which)];
    if (!slot.bar->Visible()) return;
    // An edit in progress keeps its page; only a click on it lays it out again.
    if (Modify_b8m) {
        if (slot.bar == Bar_Current_Panel_tm) layOutCurrentPage();
        return;
    }
    TPanel* previous = Bar_Current_Panel_tm;
    for (auto& other : bars_)
        if (&other != &slot) other.page->hide();
    Bar_Current_Panel_tm = slot.bar;
    for (auto& other : bars_)
        if (other.bar == previous) paintBar(static_cast<EPanelBar>(&other - bars_.data()), false);
    paintBar(which, false);
    PageTitle_Label_tc->setText(slot.label->text());
    layOutCurrentPage();
    slot.page->show();
    slot.page->lower();
}

// The page under its title, 4 pixels in from the sides, down to the hint or
// 12 pixels above the bottom.
void TFunctionManagerForm::layOutCurrentPage() {
    const int32_t h = FunctionPage_Panel_tc->height();
    int32_t bottom = h - kHintBottomGap;
    EPanelBar current = EPanelBar::ViewerManager;
    bool found = false;
    for (auto& slot : bars_)
        if (slot.bar == Bar_Current_Panel_tm) {
            current = static_cast<EPanelBar>(&slot - bars_.data());
            found = true;
        }
    const auto hint = found ? pageHintItem(current) : std::nullopt;
    if (hint) {
        Hint_Panel_tc->setGeometry(kHintSideGap, h - kHintBottomGap - kHintHeight, kPageWidth - 2 * kHintSideGap,
                                   kHintHeight);
        Hint_Label_tc->setGeometry(4, 0, Hint_Panel_tc->width() - 8, kHintHeight);
        Hint_Label_tc->setText(languageText(links_.language, *hint));
        Hint_Label_tc->show();
        Hint_Panel_tc->show();
        bottom = Hint_Panel_tc->y();
    } else {
        Hint_Panel_tc->hide();
    }
    for (auto& slot : bars_)
        slot.page->setGeometry(kHintSideGap, kPageBarHeight, kPageWidth - 2 * kHintSideGap,
                               std::max(0, bottom - kPageBarHeight));
}

QString TFunctionManagerForm::PageTitle() const { return PageTitle_Label_tc->text(); }

void TFunctionManagerForm::SetPageTitle(const QString& title) {
    if (!title.isEmpty()) {
        PageTitle_Label_tc->setText(title);
        return;
    }
    for (const auto& slot : bars_)
        if (slot.bar == Bar_Current_Panel_tm) PageTitle_Label_tc->setText(slot.label->text());
}

bool TFunctionManagerForm::FunctionGroupVisible() const { return !FunctionGroup_Panel_tc->isHidden(); }

void TFunctionManagerForm::ToggleFunctionGroup() {
    // The page keeps its place on screen: the frame grows or shrinks on its left.
    const int32_t shift = GroupWidth() + 4;
    const bool wasShown = FunctionGroupVisible();
    FunctionGroup_Panel_tc->setVisible(!wasShown);
    FunctionGroup_OnOff_Image_tc->LoadPNGFromResourceName(wasShown ? "FunctionGroup_Show_KWX_1"
                                                                   : "FunctionGroup_Hide_KWX_1");
    FunctionGroup_OnOff_Image_tc->resize(kSystemImageSize, kSystemImageSize);
    if (wasShown)
        setGeometry(x() + shift, y(), kPageWidth, height());
    else
        setGeometry(x() - shift, y(), GroupWidth() + kPageWidth + 4, height());
    FunctionGroup_Panel_tc->raise();
}

void TFunctionManagerForm::wireDrag(TPanel& handle) {
    handle.OnMouseDown = [this](TPanel&, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) dragBegin(e.globalPosition().toPoint());
    };
    handle.OnMouseMove = [this](TPanel&, QMouseEvent& e) {
        if (dragging_ && (e.buttons() & Qt::LeftButton)) dragMove(e.globalPosition().toPoint());
    };
    handle.OnMouseUp = [this](TPanel&, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) {
            dragging_ = false;
            FormMoving_b8m = false;
        }
    };
}

void TFunctionManagerForm::dragBegin(QPoint globalAt) {
    BeginPoint_rm = globalAt;
    MousePoint_rm = globalAt;
    dragging_ = true;
}

void TFunctionManagerForm::dragMove(QPoint globalAt) {
    if (panelDragMoved({BeginPoint_rm.x(), BeginPoint_rm.y()}, {globalAt.x(), globalAt.y()})) FormMoving_b8m = true;
    const QPoint delta = globalAt - MousePoint_rm;
    MousePoint_rm = globalAt;
    SetLeft(x() + delta.x());
    SetTop(y() + delta.y());
}

void TFunctionManagerForm::gripMove(QPoint globalAt, bool top) {
    const int32_t dy = globalAt.y() - MousePoint_rm.y();
    MousePoint_rm = globalAt;
    const auto b = bounds();
    const PanelSpan now{y(), height()};
    const PanelSpan next = top ? dragTopGrip(now, dy, b.Top, MinimumHeight())
                               : dragBottomGrip(now, dy, b.Bottom, MinimumHeight());
    setGeometry(x(), next.top, width(), next.height);
    Top_n32m = next.top;
}

void TFunctionManagerForm::KeepInsideBackground() {
    if (!isVisible()) return;
    const auto inside = keepPanelInside(rectOf(*this), bounds());
    if (inside == rectOf(*this)) return;
    setGeometry(inside.Left, inside.Top, inside.Width(), inside.Height());
    Left_n32m = inside.Left;
    Top_n32m = inside.Top;
}

void TFunctionManagerForm::ShowObjectCaption() {
    const TLanguageManager* language = links_.language;
    for (const auto& info : panelBarTable())
        bars_[index(info.bar)].label->setText(languageText(language, info.captionItem));
    if (ScrollTitle_Page_tc != nullptr) ScrollTitle_Page_tc->ShowObjectCaption();
    if (ClockWeather_Page_tc != nullptr) ClockWeather_Page_tc->ShowObjectCaption();
    if (System_Page_tc != nullptr) System_Page_tc->ShowObjectCaption();
    Sys_Exit_Image_tc->setToolTip(languageText(language, 247));
    Sys_Minimize_Image_tc->setToolTip(languageText(language, 1733));
    Sys_Stepback_Image_tc->setToolTip(languageText(language, 1780));
    Sys_Stepforward_Image_tc->setToolTip(languageText(language, 1779));
    Close_Image_tc->setToolTip(languageText(language, 1737));
    if (Bar_Current_Panel_tm != nullptr)
        for (const auto& slot : bars_)
            if (slot.bar == Bar_Current_Panel_tm) PageTitle_Label_tc->setText(slot.label->text());
    layOutCurrentPage();  // the hint's text
    for (const auto& step : captionSteps_) step();
}

void TFunctionManagerForm::RefreshVideoDeviceList() {
    auto* list = page(EPanelBar::VideoDevices)->findChild<TVideoDeviceListView*>();
    if (list == nullptr || !links_.videoDevices) return;
    if (const auto devices = links_.videoDevices()) panel::RefreshVideoDeviceList(*list, *devices);
}

bool TFunctionManagerForm::SwitchLanguage(uint32_t languageId) {
    auto* language = links_.language;
    if (language == nullptr || languageId == 0 || languageId == language->GetCurrentLanguageID_u32p()) return false;
    language->SetCurrentLanguageID_u32p(languageId);
    ShowObjectCaption();
    if (links_.languageSwitched) links_.languageSwitched(languageId);
    return true;
}

void TFunctionManagerForm::ExitSystem(QPoint at) {
    close();
    if (links_.confirm && links_.confirm(1753, 119, at) && links_.endHost) links_.endHost();
}

void TFunctionManagerForm::MinimiseSystem() {
    hide();
    if (links_.minimise) links_.minimise();
}

void TFunctionManagerForm::routeMessages() {
    // The cycle page has no team list yet: the id is freed with the event.
    messages_.route(kMsgCycleTeamClicked, [](platform::MessageEvent&) {});
    messages_.route(kMsgClockWeather, [this](platform::MessageEvent& m) {
        if (ClockWeather_Page_tc != nullptr)
            ClockWeather_Page_tc->UpdateFromMessage(m.wParam(), m.lParam(), m.payloadAs<std::u16string>());
    });
    // Nothing in the host posts $AC03 or $AC06: their payloads go with the event.
    messages_.route(kMsgStopTeamViewers, [](platform::MessageEvent&) {});
    messages_.route(kMsgCaseChecked, [](platform::MessageEvent&) {});
    // The window and cases pages are put in their slots by the host; before
    // that, these notices have nothing to refresh.
    messages_.route(kMsgCurrentViewerChanged, [this](platform::MessageEvent&) {
        if (auto* page = windowPage()) page->RefreshCurrentWindow();
    });
    messages_.route(kMsgViewerVolume, [this](platform::MessageEvent& m) {
        if (auto* page = windowPage()) page->ViewerVolumeChanged(m.wParam());
    });
    messages_.route(kMsgShowSplitLines, [this](platform::MessageEvent& m) {
        if (links_.showSplitLines) links_.showSplitLines(m.wParam() != 0);
        if (auto* page = windowPage()) page->RefreshSplitLineCaption();
    });
    messages_.route(kMsgCaseShown, [this](platform::MessageEvent& m) {
        auto* page = this->page(EPanelBar::Cases)->findChild<TCasesPage*>();
        if (page == nullptr || m.lParam() < 0 || m.lParam() > INT32_MAX) return;
        page->SelectCaseAt(static_cast<int>(m.lParam()));
    });
    messages_.route(kMsgDeviceStates, [this](platform::MessageEvent& m) {
        // The grid is plugged into the cameras' slot by its page; before that, and
        // without a manager, there is nothing to refresh.
        auto* list = page(EPanelBar::VideoDevices)->findChild<TVideoDeviceListView*>();
        if (list == nullptr || !links_.videoDevices) return;
        const auto devices = links_.videoDevices();
        if (!devices) return;
        if (m.lParam() == 1) panel::RefreshVideoDeviceList(*list, *devices);
        else if (m.lParam() == 0) RefreshVideoDeviceOnline(*list, *devices);
    });
    messages_.route(kMsgFillInputList, [this](platform::MessageEvent&) {
        if (links_.fillInputList) links_.fillInputList();
    });
    messages_.route(kMsgTitlesInUse, [this](platform::MessageEvent&) {
        if (ScrollTitle_Page_tc != nullptr) ScrollTitle_Page_tc->TitlesInUseChanged();
    });
    messages_.route(kMsgTitleFromConsole, [this](platform::MessageEvent& m) {
        if (ScrollTitle_Page_tc != nullptr)
            ScrollTitle_Page_tc->UpdateFromConsole(m.wParam(), m.lParam(), m.payloadAs<common::RScrollTitle_Info>());
    });
    messages_.route(kMsgCopyProgress, [this](platform::MessageEvent& m) {
        auto* step = m.payloadAs<RCopyStep>();
        if (step == nullptr) return;
        // Answered whatever the lists make of it, so the copy thread never waits for ever.
        struct Answer {
            TCopyStepReply* reply;
            ~Answer() {
                if (reply) reply->finish();
            }
        } answer{step->reply.get()};
        if (links_.copyStep) links_.copyStep(step->info);
    });
    messages_.route(kMsgLanguageChanged, [this](platform::MessageEvent&) {
        if (links_.language == nullptr) return;
        const uint32_t id = links_.language->GetCurrentLanguageID_u32p();
        const int i = Language_ComboBox_tc->findData(id);
        if (i >= 0) Language_ComboBox_tc->setCurrentIndex(i);
        ShowObjectCaption();
        if (links_.languageSwitched) links_.languageSwitched(id);
    });
}

TWindowPage* TFunctionManagerForm::windowPage() const {
    return page(EPanelBar::ViewerManager)->findChild<TWindowPage*>();
}

bool TFunctionManagerForm::event(QEvent* event) {
    if (messages_.dispatch(event)) return true;
    return TForm::event(event);
}

void TFunctionManagerForm::showEvent(QShowEvent* event) {
    if (Left_n32m != kUnplaced && Top_n32m != kUnplaced) move(Left_n32m, Top_n32m);
    if (!Modify_b8m) {
        if (height() < MinimumHeight()) resize(width(), MinimumHeight());
        if (FunctionGroupVisible()) resize(GroupWidth() + kPageWidth + 4, height());
        placeSystemImages();
    }
    TForm::showEvent(event);
}

void TFunctionManagerForm::closeEvent(QCloseEvent* event) {
    dragging_ = false;
    FormMoving_b8m = false;
    hide();
    event->ignore();  // close hides; the panel lives until the host ends
}

}  // namespace panel
