/*
 * Lists the stored cycle teams, shows the items of the selected one and lays an editor over the
 * page to make or change a team. Teams, sources and actions come through the callbacks in links_,
 * and a hidden id column ties each row to its team. AddTeam and ModifyTeam lead to openEditor,
 * which takes a snapshot of the sources; DropSource appends entries from that snapshot, and OK
 * builds a team from the entries, hands it to links_.addTeam, closes the editor and reads the list
 * again. editingId_ holds the id of a team being changed and is empty for a new one.
 */
#include "host/panel/pages/cycle_team_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

#include "host/panel/kit/language_text.h"
#include "platform/log.h"

namespace panel {

namespace {

constexpr uint64_t kNoTeam = ~0ULL;
constexpr int32_t kWebImageOther = 6, kWebImageDefault = 8, kDesktopImage = 5, kCameraImage = 9;
constexpr uint32_t kDefaultUpdateSeconds = 30;

// Zero and all bits set do not name a team: RefreshTeams leaves such teams out of the list, and OK
// does not store under such an id.
bool usableId(uint64_t id) { return id != 0 && id != kNoTeam; }

// Depot file types 0 .. 4 as the editor's entry kinds.
constexpr std::array<uint8_t, 5> kDepotEntryKinds{0, 1, 3, 4, 5};

// One row per source list, in ESource order: how many rows it has, the
// entry kind of a row and what the entry keeps of it.
struct SourceKind {
    // DropSource compares the row with this count before it calls the other two, which index their
    // list without a check of their own.
    size_t (*count)(const RCycleTeamSources&);
    // nullopt means that the row cannot become an entry; DropSource then adds nothing.
    std::optional<uint8_t> (*entryKind)(const RCycleTeamSources&, size_t);
    // Runs last on a new entry, after its kind, content and sound are set, and adds what
    // teamItemOf later stores as host, sub kind or channel.
    void (*fill)(TViewerCycleItem&, const RCycleTeamSources&, size_t);
};
constexpr std::array<SourceKind, 4> kSourceKinds{{
    {[](const RCycleTeamSources& s) { return s.depotFiles.size(); },
     [](const RCycleTeamSources& s, size_t i) -> std::optional<uint8_t> {
         const int32_t type = s.depotFiles[i].FileType_n32;
         // Type 2 gives entry kind 3, whose row in kCycleTeamKinds carries depot type 2 again, so
         // teamItemOf puts the folder of the same type before the file name. The two tables have
         // to agree on this for all five types.
         if (type < 0 || type >= static_cast<int32_t>(kDepotEntryKinds.size())) return std::nullopt;
         return kDepotEntryKinds[static_cast<size_t>(type)];
     },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) { e.SetContext_s16p(s.depotFiles[i].FileName_s16); }},
    {[](const RCycleTeamSources& s) { return s.desktops.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kDesktopItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) { e.SetContext_s16p(s.desktops[i].SharerID_s16); }},
    {[](const RCycleTeamSources& s) { return s.webSites.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kWebItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) {
         const auto& w = s.webSites[i];
         // Any text other than "0" counts as 1, the same test that picks the row's image in
         // FillViewerCycleTeamSources.
         e.SetItemSubKind_u8p(w.Browser_s16 != QStringLiteral("0") ? 1 : 0);
         e.SetTimedUpdate_b8p(w.TimedUpdate_s16 == QStringLiteral("1"));
         bool ok = false;
         const uint32_t seconds = w.UpdateTime_s16.toUInt(&ok);
         // Empty or non-numeric text gives 30, but "0" is a valid number and stays 0.
         e.SetUpdateTime_u32p(ok ? seconds : kDefaultUpdateSeconds);
         e.SetContext_s16p(w.Address_s16);
     }},
    {[](const RCycleTeamSources& s) { return s.cameras.size(); },
     [](const RCycleTeamSources&, size_t) -> std::optional<uint8_t> { return kCameraItemKind; },
     [](TViewerCycleItem& e, const RCycleTeamSources& s, size_t i) {
         const auto& c = s.cameras[i];
         e.SetItemSubKind_u8p(c.DeviceKind_u8);
         // teamItemOf writes this tag to the item's port field, and fillEntry reads it back from
         // there.
         e.Tag_n32c = c.Channel_u16;
         // The device id travels as decimal text, because the context is a string and becomes the
         // item's host.
         e.SetContext_s16p(QString::number(c.DeviceID_u64));
     }},
}};

// Joins the caption and the sub items, one to a line. For a web site this gives name, address,
// browser, timed update and update time; teamItemOf relies on the name being the first line.
QString contentOf(const TListView& list, int row) {
    QStringList lines{list.Caption(row)};
    lines += list.SubItems(row);
    return lines.join(QLatin1Char('\n'));
}

// Counted with the caption as column 0. SubItems leaves the caption out, so the same id is sub
// item 0 in selectedTeamId and rowOf.
constexpr int kIdColumn = 1;
constexpr int kGap = 6, kRowHeight = 32, kButtonWidth = 140, kTabHeight = 44, kNameLabelWidth = 110;
constexpr int32_t kTextAdd = 321, kTextModify = 586, kTextDelete = 12, kTextStopCycle = 185, kTextTeamName = 1758;
constexpr int32_t kTextName = 97, kTextDeleteAll = 385, kTextOK = 32, kTextCancel = 33;
constexpr int kTabPointsChinese = 22;

// The source tabs in ESource order: where each stands, its caption and font.
struct SourceTab {
    const char* tabName;
    const char* listName;
    // Separate from the row's index, which has to match ESource: the web tab has index 2 but
    // stands second from the left, at place 1.
    size_t place;  // from the left
    int32_t caption;
    int points;    // other than Chinese
};
constexpr std::array<SourceTab, 4> kTabs{{
    {"ViewerCycleTeam_MaterialDepot_Panel_tc", "ViewerCycleTeam_MaterialDepot_ListView_tc", 0, 1734, 18},
    {"ViewerCycleTeam_Desktops_Panel_tc", "ViewerCycleTeam_Desktops_ListView_tc", 2, 1812, 18},
    {"ViewerCycleTeam_WEB_Panel_tc", "ViewerCycleTeam_WEB_ListView_tc", 1, 1756, 18},
    {"ViewerCycleTeam_VideoDevices_Panel_tc", "ViewerCycleTeam_VideoDevices_ListView_tc", 3, 1822, 16},
}};
// The face and caption of the current tab, and of the others (0x00BBGGRR).
constexpr int32_t kTabCurrentColor = 0x00CCFF, kTabColor = 0xB48F7C;
constexpr int32_t kTabCurrentFont = 0x000000, kTabFont = 0xFFFFFF;

bool isChinese(uint32_t languageId) {
    // The low ten bits of a Windows language id are the primary language: 0x0804 and 0x0404 both
    // give 0x04.
    const uint32_t primary = languageId & 0x3FF;
    return primary == 0x04;  // simplified and traditional alike
}

TButton* flatButton(QWidget* parent, const char* name) {
    auto* b = new TButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetDrawKind_e8p(E_Button_DrawKind_Flat);
    b->SetOwnerDraw_b8p(true);
    return b;
}

// The drag sign between the source list and the team's items: a click on it
// drops the selected source row, for an operator who would rather not drag.
class TDragSign : public QWidget {
public:
    TDragSign(QWidget* parent, std::function<void()> clicked) : QWidget(parent), clicked_(std::move(clicked)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const double w = width(), h = height();
        // The corners are fractions of the widget's size, so the arrow scales with it; at 100 by
        // 100 its tip lies at (50, 88).
        const QPointF arrow[] = {{w * 0.38, h * 0.15}, {w * 0.62, h * 0.15}, {w * 0.62, h * 0.5},
                                 {w * 0.8, h * 0.5},   {w * 0.5, h * 0.88},  {w * 0.2, h * 0.5},
                                 {w * 0.38, h * 0.5}};
        // The same colour as kTabColor, 0xB48F7C: that constant puts blue first, QColor takes red
        // first.
        p.setBrush(QColor(0x7C, 0x8F, 0xB4));
        p.drawPolygon(arrow, static_cast<int>(std::size(arrow)));
    }
    // Assigned on every press, so pressing another button while the left one is down gives up the
    // click.
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Counts as a click only when the left button goes down and comes up with the pointer
        // still on the sign; moving off it before letting go cancels.
        const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click && clicked_) clicked_();
    }

private:
    std::function<void()> clicked_;
    bool pressed_ = false;
};

const platform::Log& pageLog() {
    static const platform::Log log("cycle-team-page");
    return log;
}

}  // namespace

// Makes the widgets first and calls the layout, caption and refresh methods last, since those use
// the member pointers without checking them. The links are already in place by then, because
// RefreshTeams calls them.
TViewerCycleTeamPage::TViewerCycleTeamPage(Links links, QWidget* parent, const TLanguageManager* language)
    : QWidget(parent), links_(std::move(links)), language_(language) {
    ViewerCycle_Add_Button_tc = flatButton(this, "ViewerCycle_Add_Button_tc");
    ViewerCycle_Modify_Button_tc = flatButton(this, "ViewerCycle_Modify_Button_tc");
    ViewerCycle_Del_Button_tc = flatButton(this, "ViewerCycle_Del_Button_tc");
    ViewerCycle_StopCycle_Button_tc = flatButton(this, "ViewerCycle_StopCycle_Button_tc");
    connect(ViewerCycle_Add_Button_tc, &QPushButton::clicked, this, [this] { AddTeam(); });
    connect(ViewerCycle_Modify_Button_tc, &QPushButton::clicked, this, [this] { ModifyTeam(); });
    connect(ViewerCycle_Del_Button_tc, &QPushButton::clicked, this, [this] { DeleteTeam(); });
    connect(ViewerCycle_StopCycle_Button_tc, &QPushButton::clicked, this, [this] { StopTeam(); });
    ViewerCycle_Teams_ListView_tc = new TListView(this);
    ViewerCycle_Teams_ListView_tc->setObjectName(QStringLiteral("ViewerCycle_Teams_ListView_tc"));
    ViewerCycle_Teams_ListView_tc->AddColumn(QString(), 260);
    ViewerCycle_Teams_ListView_tc->AddColumn(QString(), 0);
    ViewerCycle_Teams_ListView_tc->setColumnHidden(kIdColumn, true);  // the id is the program's, not the operator's
    ViewerCycle_Teams_ListView_tc->OnSelectItem = [this](TListView&) { showItemsOf(selectedTeamId()); };
    ViewerCycle_Teams_ListView_tc->OnDblClick = [this](TListView&) { TeamDoubleClick(); };
    ViewerCycle_Items_ViewerCycleListView_tc = new TViewerCycleListView(this, language);
    // Starts the team selected in the upper list, whichever of its items was clicked.
    ViewerCycle_Items_ViewerCycleListView_tc->OnItemDblClick = [this](QWidget&) { TeamDoubleClick(); };

    Editor_Panel_tc = new QWidget(this);
    Editor_Panel_tc->setObjectName(QStringLiteral("ViewerCycleTeam_Panel_tc"));
    Editor_Panel_tc->setAutoFillBackground(true);
    ViewerCycleTeam_Name_Label_tc = new TLabel(Editor_Panel_tc);
    Name_Edit_tc = new TEdit(Editor_Panel_tc);
    Name_Edit_tc->setObjectName(QStringLiteral("ViewerCycleTeam_Name_Edit_tc"));
    for (size_t k = 0; k < Sources_tc.size(); ++k) {
        Tabs_tc[k] = flatButton(Editor_Panel_tc, kTabs[k].tabName);
        // k is captured by value, so each tab keeps its own index after the loop has moved on.
        connect(Tabs_tc[k], &QPushButton::clicked, this, [this, k] { ShowSource(static_cast<ESource>(k)); });
        TListView* list = new TListView(Editor_Panel_tc);
        list->setObjectName(QString::fromLatin1(kTabs[k].listName));
        list->AddColumn(QString(), 300);
        list->setHeaderHidden(true);
        list->hide();
        Sources_tc[k] = list;
    }
    DragSign_Panel_tc = new TDragSign(Editor_Panel_tc, [this] { DragSignClick(); });
    DragSign_Panel_tc->setObjectName(QStringLiteral("DragSign_Panel_tc"));
    ViewerCycleTeam_Items_ViewerCycleListView_tc = new TViewerCycleListView(Editor_Panel_tc, language);
    // The drop reports the widget the drag came from, not a row, so the row is that list's current
    // selection. A drag from any other widget matches no source list and adds nothing.
    ViewerCycleTeam_Items_ViewerCycleListView_tc->SetOnDragDrop([this](QWidget&, QWidget* source) {
        for (size_t k = 0; k < Sources_tc.size(); ++k)
            if (source == Sources_tc[k]) DropSource(static_cast<ESource>(k), Sources_tc[k]->ItemIndex());
    });
    ViewerCycleTeam_DelItem_Button_tc = flatButton(Editor_Panel_tc, "ViewerCycleTeam_DelItem_Button_tc");
    ViewerCycleTeam_DelAllItem_Button_tc = flatButton(Editor_Panel_tc, "ViewerCycleTeam_DelAllItem_Button_tc");
    ViewerCycleTeam_OK_Button_tc = flatButton(Editor_Panel_tc, "ViewerCycleTeam_OK_Button_tc");
    ViewerCycleTeam_Cancel_Button_tc = flatButton(Editor_Panel_tc, "ViewerCycleTeam_Cancel_Button_tc");
    connect(ViewerCycleTeam_DelItem_Button_tc, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(ViewerCycleTeam_DelAllItem_Button_tc, &QPushButton::clicked, this, [this] { DeleteAllItems(); });
    connect(ViewerCycleTeam_OK_Button_tc, &QPushButton::clicked, this, [this] { OK(); });
    connect(ViewerCycleTeam_Cancel_Button_tc, &QPushButton::clicked, this, [this] { Cancel(); });
    // Goes through all the tabs and lists, so it has to come after the loop that makes them.
    ShowSource(ESource::Depot);
    Editor_Panel_tc->installEventFilter(this);
    Editor_Panel_tc->hide();
    resize(748, 760);
    layOut();
    // Qt holds back the resize event of a hidden widget until it is shown, so eventFilter cannot
    // be counted on yet to place the editor's parts.
    layOutEditor();
    ShowObjectCaption();
    RefreshTeams();
}

QString TViewerCycleTeamPage::text(int32_t item) const { return languageText(language_, item); }

void TViewerCycleTeamPage::ShowObjectCaption() {
    ViewerCycle_Add_Button_tc->setText(text(kTextAdd));
    ViewerCycle_Modify_Button_tc->setText(text(kTextModify));
    ViewerCycle_Del_Button_tc->setText(text(kTextDelete));
    ViewerCycle_StopCycle_Button_tc->setText(text(kTextStopCycle));
    ViewerCycle_Teams_ListView_tc->setHeaderLabels({text(kTextTeamName), QString()});
    ViewerCycleTeam_Name_Label_tc->setText(text(kTextName) + QStringLiteral(": "));
    // Without a language manager the tabs use the sizes for other languages: 18 points, and 16 for
    // the cameras.
    const bool chinese = language_ != nullptr && isChinese(language_->GetCurrentLanguageID_u32p());
    for (size_t k = 0; k < Tabs_tc.size(); ++k) {
        Tabs_tc[k]->setText(text(kTabs[k].caption));
        QFont font = Tabs_tc[k]->font();
        font.setPointSize(chinese ? kTabPointsChinese : kTabs[k].points);
        Tabs_tc[k]->setFont(font);
    }
    ViewerCycleTeam_DelItem_Button_tc->setText(text(kTextDelete));
    ViewerCycleTeam_DelAllItem_Button_tc->setText(text(kTextDeleteAll));
    ViewerCycleTeam_OK_Button_tc->setText(text(kTextOK));
    ViewerCycleTeam_Cancel_Button_tc->setText(text(kTextCancel));
}

void TViewerCycleTeamPage::layOut() {
    const int w = width();
    int left = kGap;
    for (TButton* b : {ViewerCycle_Add_Button_tc, ViewerCycle_Modify_Button_tc, ViewerCycle_Del_Button_tc,
                       ViewerCycle_StopCycle_Button_tc}) {
        b->setGeometry(left, kGap, kButtonWidth, kRowHeight);
        left += kButtonWidth + kGap;
    }
    const int listTop = 2 * kGap + kRowHeight;
    // At the first size, 748 by 760, the lists start at 44 and 716 remain: the teams get 286, and
    // the items start at 336 with a height of 424.
    const int rest = std::max(0, height() - listTop);
    ViewerCycle_Teams_ListView_tc->setGeometry(0, listTop, w, rest * 2 / 5);
    ViewerCycle_Teams_ListView_tc->setColumnWidth(0, std::max(0, w - 4));
    const int itemsTop = listTop + rest * 2 / 5 + kGap;
    ViewerCycle_Items_ViewerCycleListView_tc->setGeometry(0, itemsTop, w, std::max(0, height() - itemsTop));
    // The editor takes the page's bounds, over it; a resize lays out its parts.
    Editor_Panel_tc->setGeometry(rect());
}

void TViewerCycleTeamPage::layOutEditor() {
    const int w = Editor_Panel_tc->width(), h = Editor_Panel_tc->height();
    ViewerCycleTeam_Name_Label_tc->setGeometry(kGap, kGap, kNameLabelWidth, kRowHeight);
    Name_Edit_tc->setGeometry(kNameLabelWidth + 2 * kGap, kGap, std::max(0, w - kNameLabelWidth - 3 * kGap), kRowHeight);
    const int tabTop = 2 * kGap + kRowHeight;
    // With a width of 748 each tab is 742 / 4 - 6 = 179 wide, and the tabs start at 6, 191, 376
    // and 561. The lower limit of 1 keeps the width positive in a very narrow panel.
    const int tabWidth = std::max(1, (w - kGap) / static_cast<int>(Tabs_tc.size()) - kGap);
    for (size_t k = 0; k < Tabs_tc.size(); ++k)
        Tabs_tc[k]->setGeometry(kGap + static_cast<int>(kTabs[k].place) * (tabWidth + kGap), tabTop, tabWidth, kTabHeight);
    const int sourceTop = tabTop + kTabHeight;
    const int buttonsTop = h - kRowHeight - kGap;
    // The room between the tabs and the bottom buttons. At a height of 760 it is 722 - 6 - 88 =
    // 628, of which the source list takes 251; the drag sign and the team's items share the rest.
    const int body = std::max(0, buttonsTop - kGap - sourceTop);
    const int sourceHeight = body * 2 / 5;
    // The four lists lie on the same rectangle; ShowSource lets one of them show.
    for (TListView* list : Sources_tc) list->setGeometry(kGap, sourceTop, std::max(0, w - 2 * kGap), sourceHeight);
    const int signTop = sourceTop + sourceHeight;
    DragSign_Panel_tc->setGeometry((w - kDragSignSize.width()) / 2, signTop, kDragSignSize.width(),
                                   kDragSignSize.height());
    const int itemsTop = signTop + kDragSignSize.height();
    ViewerCycleTeam_Items_ViewerCycleListView_tc->setGeometry(kGap, itemsTop, std::max(0, w - 2 * kGap),
                                                              std::max(0, buttonsTop - kGap - itemsTop));
    int left = kGap;
    for (TButton* b : {ViewerCycleTeam_DelItem_Button_tc, ViewerCycleTeam_DelAllItem_Button_tc}) {
        b->setGeometry(left, buttonsTop, kButtonWidth, kRowHeight);
        left += kButtonWidth + kGap;
    }
    // Placed from the right edge inwards, Cancel first, so OK stands to its left: at a width of
    // 748 they start at 602 and 456.
    int right = w - kGap;
    for (TButton* b : {ViewerCycleTeam_Cancel_Button_tc, ViewerCycleTeam_OK_Button_tc}) {
        right -= kButtonWidth;
        b->setGeometry(right, buttonsTop, kButtonWidth, kRowHeight);
        right -= kGap;
    }
}

void TViewerCycleTeamPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

bool TViewerCycleTeamPage::eventFilter(QObject* watched, QEvent* event) {
    // The editor follows the page (the panel's collapse resizes it), its parts with it.
    if (watched == Editor_Panel_tc && event->type() == QEvent::Resize) layOutEditor();
    // Closing the panel cancels the editor, as its Cancel button does.
    if (watched == watchedWindow_ && event->type() == QEvent::Close && EditorOpen()) Cancel();
    // The base class does not swallow the event, so the window still gets its close and the editor
    // its resize.
    return QWidget::eventFilter(watched, event);
}

void TViewerCycleTeamPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Looked up on each show rather than in the constructor, because the page may be placed in
    // another window after it is made.
    QWidget* top = window();
    // A page that is its own window needs no filter, and a window already watched is not given the
    // filter again.
    if (top == this || top == watchedWindow_) return;
    // Lets go of the former window first, so that closing it no longer cancels an editor that now
    // lives elsewhere.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
}

void TViewerCycleTeamPage::RefreshTeams() {
    // The selection is remembered by id, because the rows are about to be cleared and the team may
    // come back in a different row.
    const auto keep = selectedTeamId();
    TListView& rows = *ViewerCycle_Teams_ListView_tc;
    rows.Clear();
    if (links_.teams)
        for (const auto& team : links_.teams()) {
            if (!usableId(team.TeamID_u64)) continue;
            const int row = rows.AddItem(QString::fromStdU16String(team.TeamName_pc16));
            rows.SetSubItems(row, {QString::number(team.TeamID_u64)});
        }
    RefreshCycleImages();
    if (keep) SelectTeam(rowOf(*keep));
    // Covers the case without a remembered team, where SelectTeam is not called and old items
    // could still be on show.
    showItemsOf(selectedTeamId());
}

void TViewerCycleTeamPage::RefreshCycleImages() {
    TListView& rows = *ViewerCycle_Teams_ListView_tc;
    for (int row = 0; row < rows.Count(); ++row) {
        const uint64_t id = rows.SubItems(row).value(0).toULongLong();
        // Without an isCycling link no team counts as cycling, and the mark is taken off every
        // row.
        const bool cycling = links_.isCycling && links_.isCycling(id);
        rows.SetImageIndex(row, cycling ? kCyclingImage : -1);
    }
}

void TViewerCycleTeamPage::SelectTeam(int row) {
    ViewerCycle_Teams_ListView_tc->SetItemIndex(row);
    showItemsOf(selectedTeamId());
}

// Gives nullopt when no row is selected or its id cannot be used. ModifyTeam, DeleteTeam, StopTeam
// and TeamDoubleClick then return false without a message.
std::optional<uint64_t> TViewerCycleTeamPage::selectedTeamId() const {
    const int row = ViewerCycle_Teams_ListView_tc->ItemIndex();
    if (row < 0) return std::nullopt;
    bool ok = false;
    const uint64_t id = ViewerCycle_Teams_ListView_tc->SubItems(row).value(0).toULongLong(&ok);
    if (!ok || !usableId(id)) return std::nullopt;
    return id;
}

// Compares text, so the number has to be formatted exactly as RefreshTeams writes it into the id
// column.
int TViewerCycleTeamPage::rowOf(uint64_t teamId) const {
    return ViewerCycle_Teams_ListView_tc->FindBySubItem(0, QString::number(teamId));
}

void TViewerCycleTeamPage::showItemsOf(std::optional<uint64_t> teamId) {
    TViewerCycleListView& items = *ViewerCycle_Items_ViewerCycleListView_tc;
    // Cleared before the checks, so that losing the selection empties the list instead of leaving
    // the former team's items.
    items.Clear_ViewItem();
    if (!teamId || !links_.teams) return;
    for (const auto& team : links_.teams()) {
        if (team.TeamID_u64 != *teamId) continue;
        for (const auto& item : team.Items_t) {
            TViewerCycleItem* entry = items.Add_ViewItem(items.width() - 20, kEntryHeight);
            // The entry is in the list before its kind is known, so one that fillEntry refuses has
            // to be taken out again.
            if (entry && !fillEntry(*entry, item, links_.depotFolder)) items.Del_ViewItem(entry->Index_n32p());
        }
    }
}

bool TViewerCycleTeamPage::AddTeam() {
    openEditor(std::nullopt);
    return true;
}

bool TViewerCycleTeamPage::ModifyTeam() {
    const auto id = selectedTeamId();
    if (!id || !links_.teams) return false;
    // A running team is not opened: the operator gets a message and has to stop the cycle first.
    // DeleteTeam holds to the same rule.
    if (links_.isCycling && links_.isCycling(*id)) {
        if (links_.tell) links_.tell(kTextModifyCycling);
        return false;
    }
    for (const auto& team : links_.teams())
        if (team.TeamID_u64 == *id) {
            // Passed by value, so the editor works on a copy and Cancel has nothing to restore.
            openEditor(team);
            return true;
        }
    return false;
}

void TViewerCycleTeamPage::openEditor(std::optional<viewers::RViewerCycleTeam> team) {
    // Clears the entries, name and id of an earlier edit, so opening the editor while it is
    // already open does not mix two teams. It also resets Modified_b8m, which is why that is set
    // further down.
    closeEditor();
    // Read again at each opening; the lists then stay as they are until the editor is next opened.
    FillViewerCycleTeamSources();
    ShowSource(ESource::Depot);
    Modified_b8m = true;
    TViewerCycleListView& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    if (team) {
        // Makes OK store under the same id. For a new team it stays empty, and OK asks createId
        // for one.
        editingId_ = team->TeamID_u64;
        Name_Edit_tc->setText(QString::fromStdU16String(team->TeamName_pc16));
        for (const auto& item : team->Items_t) {
            TViewerCycleItem* entry = newEntry();
            if (entry && !fillEntry(*entry, item, links_.depotFolder)) items.Del_ViewItem(entry->Index_n32p());
        }
    }
    Editor_Panel_tc->show();
    // The editor covers the same area as the page's own lists and buttons, so it has to stand
    // above them.
    Editor_Panel_tc->raise();
    Name_Edit_tc->setFocus();
}

// Drops the edit without storing anything. Cancel is just this call, OK makes it after addTeam,
// and openEditor makes it to start empty.
void TViewerCycleTeamPage::closeEditor() {
    Editor_Panel_tc->hide();
    ViewerCycleTeam_Items_ViewerCycleListView_tc->Clear_ViewItem();
    Name_Edit_tc->clear();
    editingId_.reset();
    Modified_b8m = false;
}

// Fills sources_ and the four lists together and in the same order, because DropSource uses a
// list's row number as the index into sources_. Sorting or removing rows in a list alone would
// make it pick the wrong source.
void TViewerCycleTeamPage::FillViewerCycleTeamSources() {
    sources_ = links_.sources ? links_.sources() : RCycleTeamSources{};
    for (TListView* list : Sources_tc) list->Clear();
    TListView& depot = SourceList(ESource::Depot);
    for (const auto& f : sources_.depotFiles) {
        const int row = depot.AddItem(f.FileName_s16);
        depot.SetGroupID(row, f.FileType_n32);
        // The file type doubles as the image number.
        depot.SetImageIndex(row, f.FileType_n32);
    }
    TListView& desktops = SourceList(ESource::Desktop);
    for (const auto& d : sources_.desktops) desktops.SetImageIndex(desktops.AddItem(d.Name_s16), kDesktopImage);
    TListView& web = SourceList(ESource::Web);
    for (const auto& w : sources_.webSites) {
        const int row = web.AddItem(w.Name_s16);
        web.SetSubItems(row, {w.Address_s16, w.Browser_s16, w.TimedUpdate_s16, w.UpdateTime_s16});
        web.SetImageIndex(row, w.Browser_s16 != QStringLiteral("0") ? kWebImageOther : kWebImageDefault);
    }
    TListView& cameras = SourceList(ESource::Camera);
    for (const auto& c : sources_.cameras) {
        const int row = cameras.AddItem(c.DeviceName_s16);
        // A host "cam" with channel 3 shows as "cam [3]".
        cameras.SetSubItems(row, {QStringLiteral("%1 [%2]").arg(c.Host_s16).arg(c.Channel_u16)});
        cameras.SetImageIndex(row, kCameraImage);
    }
}

void TViewerCycleTeamPage::ShowSource(ESource source) {
    // Kept for DragSignClick, which has no drag source to tell it which list is meant.
    shownSource_ = source;
    for (size_t k = 0; k < Sources_tc.size(); ++k) {
        const bool shown = k == static_cast<size_t>(source);
        Sources_tc[k]->setVisible(shown);
        Sources_tc[k]->setEnabled(shown);
        Tabs_tc[k]->Color_Normal_n32p = shown ? kTabCurrentColor : kTabColor;
        Tabs_tc[k]->Color_Font_Normal_n32p = shown ? kTabCurrentFont : kTabFont;
        Tabs_tc[k]->update();
    }
}

// Adds an entry with the editor's defaults, or returns null when the list does not give one. For a
// stored item fillEntry then replaces the play time and the sound switch; for a dropped source
// DropSource switches the sound on where it applies.
TViewerCycleItem* TViewerCycleTeamPage::newEntry() {
    TViewerCycleListView& items = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    TViewerCycleItem* entry = items.Add_ViewItem(items.width() - 20, kEntryHeight);
    if (entry == nullptr) return nullptr;
    entry->SetCanModify_b8p(true);
    entry->SetCanDrop_b8p(true);
    entry->SetPlayTime_u32p(kDefaultPlaySeconds);
    entry->SetCanSound_b8p(false);  // media entries switch it on
    return entry;
}

bool TViewerCycleTeamPage::DropSource(ESource source, int row) {
    TListView& list = SourceList(source);
    // Indexed by ESource, so the rows of kSourceKinds have to stay in that order.
    const SourceKind& rows = kSourceKinds[static_cast<size_t>(source)];
    // Refuses a negative row, which stands for no selection, and checks the upper bound against
    // both the visible list and the snapshot, since the row number is used for both.
    if (row < 0 || row >= list.Count() || static_cast<size_t>(row) >= rows.count(sources_)) return false;
    const auto index = static_cast<size_t>(row);
    const auto kind = rows.entryKind(sources_, index);
    // Decided before newEntry, so a refused row leaves no blank entry behind.
    if (!kind) return false;
    TViewerCycleItem* entry = newEntry();
    if (entry == nullptr) return false;
    entry->SetItemKind_u8p(*kind);
    // The content is the text on show; the context that fill sets below is what teamItemOf stores
    // as the host. A web site needs both, as its name is taken from the content.
    entry->SetContent_s16p(contentOf(list, row));
    if (*kind == kMediaItemKind) {
        entry->SetCanSound_b8p(true);
        entry->SetSound_b8p(true);
        entry->SetVolume_u8p(TViewerCycleItem::kSoundVolume);
    }
    rows.fill(*entry, sources_, index);
    return true;
}

// Takes the same path as a drag from the visible list, so the same checks apply.
bool TViewerCycleTeamPage::DragSignClick() { return DropSource(shownSource_, SourceList(shownSource_).ItemIndex()); }

bool TViewerCycleTeamPage::OK() {
    TViewerCycleListView& entries = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    const QString name = Name_Edit_tc->text();
    // These refusals leave the editor open with its entries, so the operator can add a name or an
    // item and press OK again.
    if (name.isEmpty() || entries.ItemCount_n32p() == 0 || !links_.addTeam) return false;
    viewers::RViewerCycleTeam team;
    // A changed team keeps its id. A new one gets its id from createId; without that link the id
    // is 0, which the next line refuses.
    team.TeamID_u64 = editingId_ ? *editingId_ : (links_.createId ? links_.createId() : 0);
    if (!usableId(team.TeamID_u64)) return false;
    team.TeamName_pc16 = name.toStdU16String();
    // An entry whose kind has no row in kCycleTeamKinds yields no item and is left out of the
    // team.
    for (int32_t k = 0; k < entries.ItemCount_n32p(); ++k)
        if (auto item = teamItemOf(*entries.Get_ViewItem(k), links_.depotFolder)) team.Items_t.push_back(*item);
    // Copied out now, because the team is moved away below while its id is still needed for the
    // log and for finding the row.
    const uint64_t id = team.TeamID_u64;
    // The manager stores the team before it replaces the old one, so a team
    // that cannot be saved stays as it was, in its row and on disk.
    const bool stored = links_.addTeam(std::move(team));
    if (!stored) pageLog().warn("team %llu: not stored, the team before is kept", static_cast<unsigned long long>(id));
    closeEditor();
    // Rebuilds the rows before rowOf searches them, since a new team has no row until then.
    RefreshTeams();
    SelectTeam(rowOf(id));
    // A new team that was not stored has no row to scroll to.
    if (const int row = rowOf(id); row >= 0)
        if (auto* item = ViewerCycle_Teams_ListView_tc->topLevelItem(row)) ViewerCycle_Teams_ListView_tc->scrollToItem(item);
    return stored;
}

void TViewerCycleTeamPage::Cancel() { closeEditor(); }

// Changes only the editor's entries, as DeleteAllItems does; the stored team stays as it is until
// OK.
bool TViewerCycleTeamPage::DeleteItem() {
    TViewerCycleListView& entries = *ViewerCycleTeam_Items_ViewerCycleListView_tc;
    const int32_t index = entries.ItemIndex_n32p();
    return index >= 0 && entries.Del_ViewItem(index);
}

void TViewerCycleTeamPage::DeleteAllItems() { ViewerCycleTeam_Items_ViewerCycleListView_tc->Clear_ViewItem(); }

bool TViewerCycleTeamPage::DeleteTeam() {
    const auto id = selectedTeamId();
    if (!id) return false;
    // Checked before asking, so the operator is not asked to confirm a deletion that would then be
    // refused.
    if (links_.isCycling && links_.isCycling(*id)) {
        if (links_.tell) links_.tell(kTextDeleteCycling);
        return false;
    }
    // A missing ask link counts as a no: nothing is deleted without a confirmation.
    if (!links_.ask || !links_.ask(kTextDeleteAsk)) return false;
    if (!links_.deleteTeam || !links_.deleteTeam(*id)) return false;
    // The row goes only after the link reports success, so a team that could not be deleted stays
    // in the list. The items below are then shown for whatever is selected now.
    ViewerCycle_Teams_ListView_tc->DeleteItem(rowOf(*id));
    showItemsOf(selectedTeamId());
    return true;
}

bool TViewerCycleTeamPage::StopTeam() {
    const auto id = selectedTeamId();
    if (!id || !links_.stopTeam) return false;
    links_.stopTeam(*id);
    // Takes the mark off this row directly, without asking isCycling, whereas StopViewerCycleTeam
    // reads the state of every row again.
    ViewerCycle_Teams_ListView_tc->SetImageIndex(rowOf(*id), -1);
    return true;
}

// Stops a team by its id, whatever is selected, and works for a team that has no row in the list
// too.
void TViewerCycleTeamPage::StopViewerCycleTeam(uint64_t teamId) {
    if (!usableId(teamId) || !links_.stopTeam) return;
    links_.stopTeam(teamId);
    RefreshCycleImages();
}

// The id is not used: the whole list is read again, and the selection is kept.
void TViewerCycleTeamPage::Add_ViewerCycleTeam(uint64_t) { RefreshTeams(); }

bool TViewerCycleTeamPage::SelectTeamByID(uint64_t teamId) {
    // Zero is refused at once; any other id without a row fails at the check below and leaves the
    // selection alone.
    if (teamId == 0) return false;
    const int row = rowOf(teamId);
    if (row < 0) return false;
    SelectTeam(row);
    ViewerCycle_Teams_ListView_tc->setFocus();
    // Centred, so the row stands well clear of the list's bottom edge.
    if (auto* item = ViewerCycle_Teams_ListView_tc->topLevelItem(row))
        ViewerCycle_Teams_ListView_tc->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

// Serves both lists and starts the team selected in the upper one; without a selection nothing
// starts.
bool TViewerCycleTeamPage::TeamDoubleClick() {
    const auto id = selectedTeamId();
    if (!id || !links_.startInActiveViewer) return false;
    links_.startInActiveViewer(*id);
    // Asks for the state of every row again instead of marking just this one, so the marks follow
    // what isCycling reports.
    RefreshCycleImages();
    return true;
}

}  // namespace panel
