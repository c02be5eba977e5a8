/*
 * Pages through a presentation and keeps three things in step: the page view, the list in the
 * functions panel and the list of the controller embedded in a console window. Mouse, wheel,
 * buttons, both lists and the manager thread's messages end in GotoPage(), which moves the view
 * and then calls selectInList() to update both lists from the page the view really shows. Setting
 * a list from code raises the same signal as a user's pick, so each list has a tag that silences
 * its handler meanwhile. Pages are 1-based in GotoPage() and 0-based in the view and the lists.
 */
#include "players/office/docplayer/ppt_player.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "platform/window_painter.h"
#include "players/office/docplayer/doc_main_form.h"
#include "players/office/docplayer/office_messages.h"
#include "players/office/docplayer/page_view.h"
#include "players/office/docplayer/slide_titles.h"

namespace docplayer {

namespace {

QString text(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

TPPTPlayer::TPPTPlayer(TMainForm& form, TPageView& view, TLanguageManager& language)
    : form_(form), view_(view), language_(language) {
    Functions_Panel_tm = new QWidget(&form_);
    Functions_Panel_tm->setAutoFillBackground(true);
    QPalette p = Functions_Panel_tm->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));  // cream
    Functions_Panel_tm->setPalette(p);
    NextSlide_Buttom_tm = new console::TButton(Functions_Panel_tm);
    PreviousSlide_Buttom_tm = new console::TButton(Functions_Panel_tm);
    NextSlide_Buttom_tm->setGeometry(8, 24, 200, 56);
    PreviousSlide_Buttom_tm->setGeometry(8 + 200 + 8, 24, 200, 56);
    List_Slide_ComboBox_tm = new console::TComboBox(Functions_Panel_tm);
    List_Slide_ComboBox_tm->setGeometry(8, 24 + 56 + 8, 408, 56);
    List_Slide_ComboBox_tm->setMaxVisibleItems(8);
    // Two buttons of 200 with a gap of 8 make the 408 of the list below them; with the margins the
    // panel is 424 by 152.
    Functions_Panel_tm->resize(8 + 408 + 8, 24 + 56 + 8 + 56 + 8);
    Functions_Panel_tm->hide();
    connect(NextSlide_Buttom_tm, &QPushButton::clicked, this, [this] { NextPage(); });
    connect(PreviousSlide_Buttom_tm, &QPushButton::clicked, this, [this] { PrevPage(); });
    connect(List_Slide_ComboBox_tm, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A change made by code uses up the tag and does not page.
        if (listTag_ < 0) {
            listTag_ = 0;
            return;
        }
        if (i >= 0) GotoPage(i + 1);
    });
    ShowObjectCaption();
    view_.installEventFilter(this);
    Functions_Panel_tm->installEventFilter(this);
}

TPPTPlayer::~TPPTPlayer() {
    Stop();
    view_.removeEventFilter(this);
}

// The view must hold its document before this call, as the list is built from its page count.
void TPPTPlayer::Play(const std::vector<std::u16string>& titles) {
    titles_ = titles;
    view_.setFit(TPageView::EFit::Page);
    view_.showPage(0);
    Refresh_SlideList();
}

// Started once the form has published the slide list: the first
// registration with the control server carries it.
void TPPTPlayer::StartManager() {
    TThread_PPTManager::Settings s;
    s.form = form_.formHandle();
    s.viewer = form_.viewerId();
    s.caption = form_.windowTitle().toStdU16String();
    // The old thread is joined before the new one is built. Assigning alone would build the new
    // one first, and two threads would then write the same grant.
    Thread_PPTManager_tc.reset();
    Thread_PPTManager_tc = std::make_unique<TThread_PPTManager>(&form_, s, form_.sharedSlides(), grant_);
}

void TPPTPlayer::Stop() {
    // Ends the thread first, so it can no longer change the grant while the controller is closed.
    Thread_PPTManager_tc.reset();
    CloseControler();
    entries_.clear();
}

void TPPTPlayer::Resize() {
    Functions_Panel_tm->raise();
}

// The view's page is 0-based, so the next one is current + 2 when counted from 1. With 5 pages,
// index 3 gives page 5, and index 4 gives 6, past the end, so the show starts again at 1.
void TPPTPlayer::NextPage() { GotoPage(view_.currentPage() + 2 > view_.pageCount() ? 1 : view_.currentPage() + 2); }

// The 0-based index is already the 1-based number of the page before: index 3 goes to page 3.
// Index 0 wraps to the last page; without pages that is 0, which GotoPage() ignores.
void TPPTPlayer::PrevPage() { GotoPage(view_.currentPage() < 1 ? view_.pageCount() : view_.currentPage()); }

void TPPTPlayer::GotoPage(int32_t page) {
    if (page < 1 || view_.pageCount() == 0) return;
    view_.showPage(page - 1);
    // Takes the index from the view, not from page, since showPage() may have wrapped it.
    selectInList(view_.currentPage());
}

int32_t TPPTPlayer::CurrentSlideIndex() const { return view_.pageCount() > 0 ? view_.currentPage() : -2; }

void TPPTPlayer::Refresh_SlideList() {
    entries_.clear();
    // The page count decides the number of entries: with 3 pages and 2 titles the third entry is
    // "3  Slide_3", and surplus titles are left out.
    for (int i = 1; i <= view_.pageCount(); ++i)
        entries_.push_back(slideEntry(i, i <= static_cast<int>(titles_.size()) ? titles_[i - 1] : std::u16string()));
    listTag_ = -1;
    List_Slide_ComboBox_tm->clear();
    for (const auto& e : entries_) List_Slide_ComboBox_tm->addItem(text(e));
    // Set again because the handler clears the tag at the first change it swallows while the list
    // is filled.
    listTag_ = -1;
    List_Slide_ComboBox_tm->setCurrentIndex(view_.currentPage());
    // Needed when the index was already right: no signal comes then, and a tag left at -1 would
    // swallow the user's next pick.
    listTag_ = 0;
    Refresh_ControlerSliteList();
}

std::u16string TPPTPlayer::slideListText() const {
    std::u16string out;
    for (const auto& e : entries_) out += e + u"\r\n";
    return out;
}

// After a pick in the panel's own list the index already matches, so only the controller is
// updated.
void TPPTPlayer::selectInList(int index) {
    if (List_Slide_ComboBox_tm->currentIndex() != index) {
        listTag_ = -1;
        List_Slide_ComboBox_tm->setCurrentIndex(index);
        listTag_ = 0;
    }
    Refresh_ControlerCurrentSlite();
}

// Moves the two lists only; the view stays on its page.
void TPPTPlayer::Update_Slide_CurrentIndex(int32_t index) { selectInList(index); }

bool TPPTPlayer::functionsPanelVisible() const { return Functions_Panel_tm->isVisible(); }

// At the point, kept inside the form; centred when larger than the form.
void TPPTPlayer::Show_FunctionsPanel(QPoint at) {
    const QSize size = Functions_Panel_tm->size();
    const QRect parent = form_.rect();
    QPoint p = at;
    // std::clamp needs its lower bound not above its upper one, so a form smaller than the panel
    // must take this branch. In an 800 by 600 form the other branch moves a click at 700,580 to
    // 376,448.
    if (size.width() > parent.width() || size.height() > parent.height()) {
        p = {(parent.width() - size.width()) / 2, (parent.height() - size.height()) / 2};
    } else {
        p.setX(std::clamp(p.x(), 0, parent.width() - size.width()));
        p.setY(std::clamp(p.y(), 0, parent.height() - size.height()));
    }
    Functions_Panel_tm->move(p);
    Functions_Panel_tm->show();
    Functions_Panel_tm->raise();
}

// Tells whether the panel was open, so that a click on the view can close it without paging as
// well.
bool TPPTPlayer::Hide_FunctionsPanel() {
    const bool was = Functions_Panel_tm->isVisible();
    Functions_Panel_tm->hide();
    return was;
}

void TPPTPlayer::ShowObjectCaption() {
    NextSlide_Buttom_tm->setText(text(language_.GetItemName(1795)));
    PreviousSlide_Buttom_tm->setText(text(language_.GetItemName(1794)));
}

void TPPTPlayer::SetControlerParent() {
    uint32_t window;
    {
        std::lock_guard lock(grant_.mutex);
        // The grant may have been withdrawn between the posting of the message and its handling; a
        // controller already there then stays.
        if (grant_.id == 0 || grant_.window == 0) return;
        window = grant_.window;
    }
    // Removes the old controller before the new one enters the console window, so the two never
    // exist together.
    controler_.reset();
    controler_ = std::make_unique<TPPTPageControler>(*this, window);
}

void TPPTPlayer::CloseControler() { controler_.reset(); }

void TPPTPlayer::Refresh_ControlerSliteList() {
    if (controler_) controler_->Refresh_ControlerSliteList(entries_, view_.currentPage());
}

void TPPTPlayer::Refresh_ControlerCurrentSlite() {
    if (controler_) controler_->Refresh_ControlerCurrentSlite(view_.currentPage());
}

void TPPTPlayer::control(long lParam, long wParam) {
    switch (lParam) {
        case kSlideControlerParent:
            SetControlerParent();
            // A new controller starts with an empty list.
            Refresh_ControlerSliteList();
            break;
        case kSlideControlerList: Refresh_ControlerSliteList(); break;
        case kSlideControlerCurrent: Refresh_ControlerCurrentSlite(); break;
        case kSlideControlerClose: CloseControler(); break;
        case kSlidePrevious: PrevPage(); break;
        case kSlideNext: NextPage(); break;
        // The message carries a 0-based slide, so 0 becomes page 1; a negative value ends below 1
        // and is ignored.
        case kSlideGoto: GotoPage(static_cast<int32_t>(wParam) + 1); break;
        default: break;
    }
}

bool TPPTPlayer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Functions_Panel_tm) {
        // Dragged with the left button, kept inside the form.
        if (e->type() == QEvent::MouseButtonPress) dragFrom_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)) {
            const QPoint now = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            QPoint p = Functions_Panel_tm->pos() + (now - dragFrom_);
            // The inner max keeps the upper bound at 0 when the form is smaller than the panel,
            // which then stays at the edge.
            p.setX(std::clamp(p.x(), 0, std::max(0, form_.width() - Functions_Panel_tm->width())));
            p.setY(std::clamp(p.y(), 0, std::max(0, form_.height() - Functions_Panel_tm->height())));
            Functions_Panel_tm->move(p);
            // Moving the start point along makes each step add only the distance since the last
            // one.
            dragFrom_ = now;
        }
        return false;
    }
    if (watched != &view_) return false;
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        if (Hide_FunctionsPanel()) return true;
        if (m->modifiers() & Qt::ShiftModifier) PrevPage();
        else NextPage();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        Show_FunctionsPanel(static_cast<QMouseEvent*>(e)->position().toPoint());
        NextPage();
        return true;
    }
    if (e->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta < 0) NextPage();
        else if (delta > 0) PrevPage();
        // Consumed even when the vertical delta is 0, though nothing pages then.
        return true;
    }
    return false;
}

TPPTPageControler::TPPTPageControler(TPPTPlayer& player, uint32_t parentWindow)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), ParentHandle_u32m(parentWindow), player_(player) {
    // This size stays when the console window can't be opened or gives no size.
    QSize size(400, 230);
    if (auto painter = platform::WindowPainter::open(parentWindow))
        if (auto s = painter->clientSize()) size = QSize(s->width, s->height);
    resize(size);
    PreviousSlide_Button_tc = new console::TButton(this);
    NextSlide_Button_tc = new console::TButton(this);
    PreviousSlide_Button_tc->SetICONImage_PNGResName_s16p(QStringLiteral("WEB_UpArrow"));
    NextSlide_Button_tc->SetICONImage_PNGResName_s16p(QStringLiteral("WEB_DownArrow"));
    // Next stands left of previous: at width 400 the list ends at 244, next covers 252 to 292 and
    // previous 300 to 340.
    PreviousSlide_Button_tc->setGeometry(size.width() - 100, 12, 40, 30);
    NextSlide_Button_tc->setGeometry(size.width() - 148, 12, 40, 30);
    SlideList_ComboBox_tc = new console::TComboBox(this);
    SlideList_ComboBox_tc->setGeometry(12, 12, 232, 30);
    SlideList_ComboBox_tc->setMaxVisibleItems(4);
    SlideList_ComboBox_tc->SetDrawBorder_b8p(true);
    SlideView_Panel_tc = new QWidget(this);
    SlideView_Panel_tc->setGeometry(12, 44, size.width() - 24, size.height() - 56);
    SlideView_Panel_tc->installEventFilter(this);
    connect(PreviousSlide_Button_tc, &QPushButton::clicked, this, [this] { player_.PrevPage(); });
    connect(NextSlide_Button_tc, &QPushButton::clicked, this, [this] { player_.NextPage(); });
    connect(SlideList_ComboBox_tc, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Unlike the panel's handler this one leaves the tag alone, so a whole refill with its
        // several signals stays silent. An index of -1 means no entry is selected.
        if (tag_ < 0 || i < 0) return;
        player_.GotoPage(i + 1);
    });
    // Embedding by window id is done on X11 only; on other platforms the controller is built but
    // not shown here.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        parentWindow_ = QWindow::fromWinId(static_cast<WId>(parentWindow));
        // Forces the native window into being; windowHandle() would be null before that.
        winId();
        if (parentWindow_) windowHandle()->setParent(parentWindow_);
        move(0, 0);
        show();
    }
}

TPPTPageControler::~TPPTPageControler() {
    // Detached first, because deleting parentWindow_ would delete this widget's window along with
    // it as a child.
    if (parentWindow_ && windowHandle()) windowHandle()->setParent(nullptr);
    hide();
    delete parentWindow_;
}

void TPPTPageControler::Refresh_ControlerSliteList(const std::vector<std::u16string>& entries, int index) {
    tag_ = -1;
    SlideList_ComboBox_tc->clear();
    for (const auto& e : entries) SlideList_ComboBox_tc->addItem(text(e));
    SlideList_ComboBox_tc->setCurrentIndex(index);
    tag_ = 0;
}

void TPPTPageControler::Refresh_ControlerCurrentSlite(int index) {
    tag_ = -1;
    SlideList_ComboBox_tc->setCurrentIndex(index);
    tag_ = 0;
}

bool TPPTPageControler::eventFilter(QObject* watched, QEvent* e) {
    if (watched != SlideView_Panel_tc) return false;
    // Any mouse button pages here, while the page view takes only the left one.
    if (e->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier) player_.PrevPage();
        else player_.NextPage();
        return true;
    }
    if (e->type() == QEvent::Wheel) {
        if (static_cast<QWheelEvent*>(e)->angleDelta().y() < 0) player_.NextPage();
        else player_.PrevPage();
        return true;
    }
    return false;
}

}  // namespace docplayer
