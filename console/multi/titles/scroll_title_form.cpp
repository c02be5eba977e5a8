/*
 * Edits the scroll titles of the current host: a list of titles on the left, the controls of the
 * selected one on the right. A user's change runs from a control through ControlChanged, gathered
 * and commit, which updates the host manager's list and sends a command to the host. Notices come
 * back through TitleChanged and are read from that same list. selected_ holds the title as last
 * committed and selectedRow_ its row; the two are set and cleared together. While marks_ holds a
 * mark for the form, control callbacks send nothing, so code that fills controls takes one first.
 */
#include "console/multi/titles/scroll_title_form.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "common/base/arithmetic_function.h"
#include "common/config/language_manager.h"
#include "console/controls/combo_box.h"
#include "console/controls/memo.h"
#include "console/controls/number_box.h"
#include "console/controls/track_ctrl_bar.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/settings/wall_setting_command.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "platform/log.h"

namespace console {
namespace {

const platform::Log gLog("console.titles");

constexpr int32_t kFormColor = 0x00302820;
constexpr int32_t kStripColor = 0x00504030;
constexpr int kStrip = 32;
constexpr int kListWidth = 300;
// The list begins at x 16 and ends at 316; 300 + 32 leaves a gap of 16 before the controls.
constexpr int kLeft = kListWidth + 32;
constexpr int kRow = 40;

// A new title, until the operator changes it.
constexpr uint8_t kNewSpeed = 3;
constexpr int32_t kNewHeight = 200;
constexpr int32_t kNewFontColor = 255;
constexpr uint16_t kNewFontSize = 150;
constexpr uint8_t kNewBGAlpha = 150;
// The controls without a title.
constexpr uint16_t kNeutralFontSize = 200;
constexpr int32_t kNeutralFontColor = 255;

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

// The body of the commands 542 and 543, which carry a whole title; 544 carries an id alone.
std::vector<uint8_t> titleCommandBody(const common::RScrollTitle_Info& title) {
    common::ByteWriter w;
    common::writeTitleRecord(w, title);
    return w.take();
}

// Swaps width and height when the area clearly runs the wrong way for the orientation, by more
// than 2 to 1. In a work area of 1920x1080 at 0, 0, a 1000x200 area turned vertical becomes
// 200x1000, while 1920x200 becomes 200x1080, cut at the lower edge. An area of exactly 2 to 1
// stays as it is.
common::TRect orientedArea(const common::TRect& area, uint8_t toword, const common::TRect& workArea) {
    const int32_t w = extentOf(area.Left, area.Right);
    const int32_t h = extentOf(area.Top, area.Bottom);
    // Doubling is done in 64 bits, since twice a large 32-bit extent would overflow.
    const bool swap = (toword == 1 && int64_t(w) > 2 * int64_t(h)) || (toword == 0 && int64_t(h) > 2 * int64_t(w));
    if (!swap) return area;
    common::TRect r = area;
    // The outer max keeps the right edge from falling left of the left one when the area starts
    // beyond the work area; the width is then 0.
    r.Right = std::max(r.Left, std::min(edgeOf(r.Left, h), workArea.Right));
    r.Bottom = std::max(r.Top, std::min(edgeOf(r.Top, w), workArea.Bottom));
    return r;
}

// The base class is initialised first, so mainForm is read before settings is moved from. The
// controls have to exist before the list is filled and the neutral values are set.
TScrollTitleForm::TScrollTitleForm(Settings settings)
    : QWidget(settings.mainForm, Qt::Tool | Qt::FramelessWindowHint), settings_(std::move(settings)) {
    // Closing deletes the form, so it has to be made with new and watched through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kWidth, kHeight);
    createControls();
    fillList();
    showNeutral();
    ShowObjectCaption();
}

// The bars belong to bars_ and the two named pointers only refer to them. They go here, while the
// form they were attached to still exists.
TScrollTitleForm::~TScrollTitleForm() {
    ScrollSpeed_TrackBar_tc = BGAlphaBlend_TrackBar_tc = nullptr;
    bars_.clear();
}

QString TScrollTitleForm::text(int32_t number) const {
    return settings_.language ? q(settings_.language->GetItemName(number)) : QString();
}

// Applies the caption numbers that createControls collected. The title strip is drawn in
// paintEvent and has no label, hence the update.
void TScrollTitleForm::ShowObjectCaption() {
    captions_.apply([this](int32_t n) { return text(n); });
    update();
}

// Asked anew at each use, because the current host can change while the form is open. A host that
// isn't null also proves that settings_.hosts is set, and other methods rely on that.
PZRPWInfo TScrollTitleForm::currentHost() const {
    return settings_.hosts ? settings_.hosts->ZRPWInfo_Current_prp() : nullptr;
}

// False when there is no host, the host is logged out, there is no way to send, or fewer bytes
// went out than the message has. Callers have already changed the manager's list by then.
bool TScrollTitleForm::send(uint16_t subType, const std::vector<uint8_t>& body) {
    const PZRPWInfo host = currentHost();
    if (!host || !host->Logined_b8 || (!settings_.links && !settings_.send)) return false;
    const auto message = wallSettingCommand(subType, host->LoginID_u64, body, 0, 0, 0, settings_.sender);
    // A send function in the settings takes the place of the message manager.
    const int64_t sent =
        settings_.send ? settings_.send(host, message)
                       : settings_.links->SendDataToBXOG(host, message.data(), static_cast<uint32_t>(message.size()), true);
    if (sent == static_cast<int64_t>(message.size())) return true;
    gLog.warn("title command %u to host %llu not sent whole", unsigned(subType),
              static_cast<unsigned long long>(host->Head_r.ID_u64));
    return false;
}

void TScrollTitleForm::createControls() {
    auto* list = new panel::TFDListView(this);
    ScrollTitle_Titles_ListView_tc = list;
    list->setGeometry(16, kStrip + 8, kListWidth, kHeight - kStrip - 64);
    panel::TFDColumn name;
    name.AutoSize = true;
    list->AddColumn(name);
    list->SetCheckBoxes(true);
    list->SetShowColumnHeaders(false);
    list->SetRowHeight(34);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setFont(QFont(q(kCjkFace), 14));
    // Called before the list takes the new mark, so the value has to be passed on and can't be
    // read from the row.
    list->OnRowChecked = [this](panel::TFDListView&, int row, bool& checked) { rowChecked(row, checked); };
    list->OnColumnEdited = [this](panel::TFDListView&, int row, int, const QString&) {
        // The selected title's name goes out as it is left; another row's at once.
        if (marks_.has(this) || row == selectedRow_) return;
        // The stored title is the base here, because the controls show another title or none; only
        // the name is replaced.
        if (auto t = titleOf(idOf(row))) {
            t->Name_pc16 = ScrollTitle_Titles_ListView_tc->CellText(row, 0).toStdU16String();
            if (settings_.hosts && currentHost()) settings_.hosts->ModifyTitle(*currentHost(), *t);
            send(543, titleCommandBody(*t));
        }
    };
    // Handles the user's selection. An empty selection becomes row -1, which leaves the form
    // without a title.
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (marks_.has(this)) return;
        const auto items = ScrollTitle_Titles_ListView_tc->selectedItems();
        SelectRow(items.isEmpty() ? -1 : ScrollTitle_Titles_ListView_tc->indexOfTopLevelItem(items.front()));
    });

    const auto button = [this](int x, int y, int32_t caption, void (TScrollTitleForm::*click)()) {
        auto* b = new panel::TButton(this);
        b->setGeometry(x, y, 140, 30);
        captions_.add(b, caption);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    Add_Button_tc = button(16, kHeight - 48, 321, &TScrollTitleForm::Add_Button_tcClick);
    Del_Button_tc = button(16 + 160, kHeight - 48, 12, &TScrollTitleForm::Del_Button_tcClick);

    const auto label = [this](int x, int y, int32_t caption, int w = 100) {
        auto* l = new panel::TLabel(this);
        l->setGeometry(x, y, w, 28);
        l->setStyleSheet(QStringLiteral("color: white"));
        captions_.add(l, caption);
    };
    // Commits when the box is left and not at each keystroke, so a half-typed number isn't sent.
    const auto number = [this](int x, int y, int minimum, int maximum) {
        auto* box = new TNumberBox(this);
        box->SetParent(this);
        box->setRange(minimum, maximum);
        box->SetBoundsRect(QRect(x, y, 130, 28));
        box->OnExit_fm = [this](TNumberBox&) { ControlChanged(); };
        return box;
    };
    // A bar calls ControlChanged at each change of position, also when code moves it; showTitle
    // and showNeutral therefore hold a mark.
    const auto bar = [this](int x, int y, int minimum, int maximum) {
        bars_.push_back(std::make_unique<TTrackCtrlBar>());
        TTrackCtrlBar* b = bars_.back().get();
        b->SetParent(this);
        b->SetLeft(x);
        b->SetTop(y + 4);
        b->SetWidth(240);
        b->SetMin_n32p(minimum);
        b->SetMax_n32p(maximum);
        b->OnPositionChange = [this](TTrackCtrlBar&, int32_t) { ControlChanged(); };
        return b;
    };
    const auto radio = [this](int x, int y, int32_t caption, std::function<void()> click) {
        auto* r = new panel::TRadioButton(this);
        r->setGeometry(x, y, 110, 28);
        r->setAutoExclusive(false);  // "none checked" is a state of its own
        captions_.add(r, caption);
        connect(r, &QAbstractButton::clicked, this, std::move(click));
        return r;
    };

    int y = kStrip + 8;
    const int right = kLeft + 330;
    label(kLeft, y, 1684);
    ScrollSpeed_TrackBar_tc = bar(kLeft + 110, y, 1, 12);
    y += kRow;
    // Two rows of two boxes: left and top, then width and height. The first two may be negative,
    // the extents may not.
    for (int i = 0; i < 4; ++i) {
        const int x = kLeft + (i % 2) * 150;
        const int top = y + (i / 2) * kRow;
        Area_NumberBox_tc[size_t(i)] = number(x, top, i < 2 ? -kBoxMax : 0, kBoxMax);
    }
    y += 2 * kRow;
    TitleToword_H_RadioButton_tc = radio(kLeft, y, 1830, [this] { OrientationClick(0); });
    TitleToword_V_RadioButton_tc = radio(kLeft + 120, y, 1831, [this] { OrientationClick(1); });
    y += kRow;
    // The captions stand in the order of the direction numbers: the button at index i stands for
    // TowordKind_u8 == i.
    const std::array<int32_t, 5> directions = {179, 1575, 1576, 1573, 1574};
    for (size_t i = 0; i < directions.size(); ++i) {
        ScrollToword_RadioButton_tc[i] = radio(kLeft + int(i) * 115, y, directions[i], [this, i] {
            // The buttons aren't exclusive by themselves, so the click sets the clicked one and
            // clears the other four.
            ControlMarks::Scope mark(marks_, this);
            for (size_t k = 0; k < ScrollToword_RadioButton_tc.size(); ++k)
                ScrollToword_RadioButton_tc[k]->setChecked(k == i);
        });
        // Connected after the handler above, and Qt calls slots in the order of connection, so
        // gathered finds exactly one button checked.
        connect(ScrollToword_RadioButton_tc[i], &QAbstractButton::clicked, this, [this] { ControlChanged(); });
    }
    y += kRow;
    label(kLeft, y, 181);
    TitleFontName_ComboBox_tc = new TComboBox(this);
    TitleFontName_ComboBox_tc->setGeometry(kLeft + 110, y, 300, 28);
    QStringList families = settings_.families ? settings_.families() : QFontDatabase::families();
    // Removed before it is put in front, so the default name appears once and is item 0, whether
    // or not the family list had it.
    families.removeAll(q(kTitleDefaultFont));
    families.prepend(q(kTitleDefaultFont));
    TitleFontName_ComboBox_tc->addItems(families);
    // The default name is no installed family: its item shows in the CJK face.
    TitleFontName_ComboBox_tc->setItemData(0, QFont(q(kCjkFace)), Qt::FontRole);
    connect(TitleFontName_ComboBox_tc, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    y += kRow;
    label(kLeft, y, 182);
    TitleFontSize_NumberBox_tc = number(kLeft + 110, y, 1, 800);
    label(right, y, 90, 80);
    TitleFontColor_Panel_tc = new panel::TPanel(this);
    TitleFontColor_Panel_tc->setGeometry(right + 90, y, 60, 28);
    TitleFontColor_Panel_tc->OnClick = [this](panel::TPanel& p) {
        openColourGrid(p, &TScrollTitleForm::FontColorChosen);
    };
    y += kRow;
    label(kLeft, y, 180);
    TitleContext_Memo_tc = new TMemo(this);
    TitleContext_Memo_tc->setGeometry(kLeft + 110, y, 540, 110);
    TitleContext_Memo_tc->OnExit_fm = [this](TMemo&) { ControlChanged(); };
    y += 120;
    UseBG_CheckBox_tc = new panel::TCheckBox(this);
    UseBG_CheckBox_tc->setGeometry(kLeft, y, 200, 28);
    captions_.add(UseBG_CheckBox_tc, 1814);
    UseBG_CheckBox_tc->OnChecked = [this](panel::TCheckBox&, bool&) { ControlChanged(); };
    label(right, y, 90, 80);
    BGColor_Panel_tc = new panel::TPanel(this);
    BGColor_Panel_tc->setGeometry(right + 90, y, 60, 28);
    BGColor_Panel_tc->OnClick = [this](panel::TPanel& p) { openColourGrid(p, &TScrollTitleForm::BGColorChosen); };
    y += kRow;
    label(kLeft, y, 1815);
    // The bar runs against the stored alpha value: position 0 is alpha 255 and position 255 is
    // alpha 0.
    BGAlphaBlend_TrackBar_tc = bar(kLeft + 110, y, 0, 255);
}

// Offers the standard colours below the clicked panel and hands the chosen one to the given
// method. Without a selected title there is nothing to colour and no grid opens.
void TScrollTitleForm::openColourGrid(panel::TPanel& from, void (TScrollTitleForm::*chosen)(int32_t)) {
    if (!selected_) return;
    // At most one grid exists; deleting null is harmless when none is open.
    delete ColourGrid_tc.data();
    auto* grid = new QWidget(this, Qt::Popup);
    ColourGrid_tc = grid;
    grid->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(2, 2, 2, 2);
    int i = 0;
    for (const int32_t colour : kStandardColours) {
        auto* swatch = new QPushButton(grid);
        swatch->setFixedSize(24, 24);
        swatch->setStyleSheet(QStringLiteral("background: %1").arg(panel::qColorFromTColor(colour).name()));
        connect(swatch, &QPushButton::clicked, this, [this, grid, chosen, colour] {
            // Closing only schedules the grid's deletion, so the captured values can still be used
            // on the next line.
            grid->close();
            (this->*chosen)(colour);
        });
        // Four swatches to a row: number 5 goes to row 1, column 1.
        layout->addWidget(swatch, i / 4, i % 4);
        ++i;
    }
    // A popup is placed in screen coordinates, hence the mapping from the panel.
    grid->move(from.mapToGlobal(QPoint(0, from.height())));
    grid->show();
}

void TScrollTitleForm::FontColorChosen(int32_t colour) {
    TitleFontColor_Panel_tc->SetColor(colour);
    ControlChanged();
}

void TScrollTitleForm::BGColorChosen(int32_t colour) {
    BGColor_Panel_tc->SetColor(colour);
    ControlChanged();
}

// The row's data pointer carries the title id as a plain number and is not an address; it must not
// be dereferenced.
uint32_t TScrollTitleForm::idOf(int row) const {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ScrollTitle_Titles_ListView_tc->Data(row)));
}

int TScrollTitleForm::rowOf(uint32_t id) const {
    for (int row = 0; row < ScrollTitle_Titles_ListView_tc->Count(); ++row)
        if (idOf(row) == id) return row;
    return -1;
}

// Gives a copy from the manager's list, so changing it has no effect until it goes back through
// ModifyTitle. Empty without a current host or when the id isn't in that host's list.
std::optional<common::RScrollTitle_Info> TScrollTitleForm::titleOf(uint32_t id) const {
    const PZRPWInfo host = currentHost();
    if (!host) return std::nullopt;
    for (auto& t : settings_.hosts->ScrollTitles(*host))
        if (t.Act_r.ID_u32 == id) return t;
    return std::nullopt;
}

void TScrollTitleForm::addRow(const common::RScrollTitle_Info& title) {
    // Setting the text and the check mark would otherwise look like the user's edits and be sent
    // back.
    ControlMarks::Scope mark(marks_, this);
    auto& list = *ScrollTitle_Titles_ListView_tc;
    const int row = list.AddRow(q(title.Name_pc16));
    list.SetData(row, reinterpret_cast<void*>(uintptr_t(title.Act_r.ID_u32)));
    list.SetChecked(row, title.Act_r.Used_b8 != 0);
}

// Rebuilds the rows from the current host and drops the selection without committing it. The
// controls keep their old values, so the callers show neutral values afterwards.
void TScrollTitleForm::fillList() {
    {
        ControlMarks::Scope mark(marks_, this);
        ScrollTitle_Titles_ListView_tc->Clear();
    }
    selectedRow_ = -1;
    selected_.reset();
    const PZRPWInfo host = currentHost();
    if (!host) return;
    for (const auto& t : settings_.hosts->ScrollTitles(*host)) addRow(t);
}

// Starts from the number of rows plus one and counts up while the name is taken: with three rows,
// one of them named Title_4, the result is Title_5.
QString TScrollTitleForm::uniqueName() const {
    const auto& list = *ScrollTitle_Titles_ListView_tc;
    const auto taken = [&list](const QString& name) {
        for (int row = 0; row < list.Count(); ++row)
            if (list.CellText(row, 0) == name) return true;
        return false;
    };
    int n = list.Count() + 1;
    while (taken(QStringLiteral("Title_%1").arg(n))) ++n;
    return QStringLiteral("Title_%1").arg(n);
}

void TScrollTitleForm::Add_Button_tcClick() {
    const PZRPWInfo host = currentHost();
    if (!host || !settings_.hosts) return;
    // Commits the edits of the title shown so far before the controls are taken over by the new
    // one.
    leaveSelected();
    common::RScrollTitle_Info t;
    t.Act_r.ID_u32 = settings_.newId ? settings_.newId() : TArithmeticFunction::CreateID32();
    t.Act_r.Used_b8 = 0;
    t.Act_r.Speed_u8 = kNewSpeed;
    t.Act_r.TowordKind_u8 = 0;
    {
        // The work area is read under the records' lock; the copy is used after the lock is
        // released.
        auto lock = settings_.hosts->LockRecords();
        t.Act_r.Area_r = host->Head_r.WorkArea_r;
    }
    // The new title spans the width of the work area and is 200 high: a work area from 0, 0 to
    // 1920, 1080 gives 0, 0 to 1920, 200.
    t.Act_r.Area_r.Bottom = edgeOf(t.Act_r.Area_r.Top, kNewHeight);
    t.Font_r.Head_r.Color_n32 = kNewFontColor;
    t.Font_r.Head_r.Size_u16 = kNewFontSize;
    t.Font_r.Head_r.Toword_u8 = 0;
    t.Font_r.Name_pc16 = kTitleDefaultFont;
    t.BGPanel_r.Show_b8 = 1;
    t.BGPanel_r.AlphaBlendValue_u8 = kNewBGAlpha;
    t.BGPanel_r.Color_n32 = 0;
    t.Name_pc16 = uniqueName().toStdU16String();
    t.Title_pc16 = t.Name_pc16;
    // Has to come before SelectRow, which looks the title up in the manager's list and would
    // select nothing if it weren't there.
    settings_.hosts->AddTitle(*host, t);
    addRow(t);
    const int row = ScrollTitle_Titles_ListView_tc->Count() - 1;
    {
        // Marked so that the change of selection doesn't call SelectRow by itself; it is called
        // once below.
        ControlMarks::Scope mark(marks_, this);
        ScrollTitle_Titles_ListView_tc->setCurrentItem(ScrollTitle_Titles_ListView_tc->topLevelItem(row));
    }
    SelectRow(row);
    send(542, titleCommandBody(t));
}

void TScrollTitleForm::Del_Button_tcClick() {
    const PZRPWInfo host = currentHost();
    if (selectedRow_ < 0 || !host) return;
    const int row = selectedRow_;
    // Row and id are taken first, because the selection is reset and the row deleted before the id
    // is used.
    const uint32_t id = idOf(row);
    // The title goes; its edits need not go out first.
    selectedRow_ = -1;
    selected_.reset();
    {
        // Deleting a row can move the selection to a neighbour, which must not be taken for the
        // user's choice.
        ControlMarks::Scope mark(marks_, this);
        ScrollTitle_Titles_ListView_tc->DeleteRow(row);
        ScrollTitle_Titles_ListView_tc->clearSelection();
    }
    showNeutral();
    settings_.hosts->DelTitle(*host, id);
    common::ByteWriter w;
    w.u32(id);
    send(544, w.take());
}

// Moves the controls to another title. The old one is committed first, and a row of -1, one past
// the end or one whose title is gone leaves the form neutral with nothing selected.
void TScrollTitleForm::SelectRow(int row) {
    if (row == selectedRow_) return;
    leaveSelected();
    if (row < 0 || row >= ScrollTitle_Titles_ListView_tc->Count()) return;
    const auto title = titleOf(idOf(row));
    if (!title) return;
    selectedRow_ = row;
    selected_ = title;
    showTitle(*title);
}

// The edits are gathered while selected_ and selectedRow_ are still set, since gathered reads
// both.
void TScrollTitleForm::leaveSelected() {
    if (selected_) commit(gathered());
    selectedRow_ = -1;
    selected_.reset();
    showNeutral();
}

// Compares with the last committed title, so leaving a box without a change sends nothing.
// selected_ is updated before the list and the command, and a repeated call with the same values
// then ends at once.
void TScrollTitleForm::commit(const common::RScrollTitle_Info& title) {
    if (!selected_ || title == *selected_) return;
    selected_ = title;
    if (const PZRPWInfo host = currentHost()) settings_.hosts->ModifyTitle(*host, title);
    send(543, titleCommandBody(title));
}

// The common end of the control callbacks: ignored while code fills the controls or when no title
// is selected.
void TScrollTitleForm::ControlChanged() {
    if (marks_.has(this) || !selected_) return;
    commit(gathered());
}

// Needs a selected title. It starts from a copy of it, so what no control shows is kept, and a
// group with no button checked leaves its value as it was.
common::RScrollTitle_Info TScrollTitleForm::gathered() const {
    common::RScrollTitle_Info t = *selected_;
    const auto& list = *ScrollTitle_Titles_ListView_tc;
    if (selectedRow_ >= 0 && selectedRow_ < list.Count()) {
        t.Act_r.Used_b8 = list.Checked(selectedRow_) ? 1 : 0;
        t.Name_pc16 = list.CellText(selectedRow_, 0).toStdU16String();
    }
    t.Act_r.Speed_u8 = static_cast<uint8_t>(ScrollSpeed_TrackBar_tc->Position_n32p());
    for (size_t k = 0; k < ScrollToword_RadioButton_tc.size(); ++k)
        if (ScrollToword_RadioButton_tc[k]->isChecked()) t.Act_r.TowordKind_u8 = static_cast<uint8_t>(k);
    const int32_t x = Area_NumberBox_tc[0]->value();
    const int32_t y = Area_NumberBox_tc[1]->value();
    // The last two boxes hold extents and the record holds edges: x 100 with a width of 300 gives
    // a right edge of 400.
    t.Act_r.Area_r = {x, y, edgeOf(x, Area_NumberBox_tc[2]->value()), edgeOf(y, Area_NumberBox_tc[3]->value())};
    t.Font_r.Head_r.Color_n32 = TitleFontColor_Panel_tc->Color();
    t.Font_r.Head_r.Size_u16 = static_cast<uint16_t>(TitleFontSize_NumberBox_tc->value());
    if (TitleToword_H_RadioButton_tc->isChecked()) t.Font_r.Head_r.Toword_u8 = 0;
    if (TitleToword_V_RadioButton_tc->isChecked()) t.Font_r.Head_r.Toword_u8 = 1;
    t.Font_r.Name_pc16 = TitleFontName_ComboBox_tc->currentText().toStdU16String();
    t.BGPanel_r.Show_b8 = UseBG_CheckBox_tc->isChecked() ? 1 : 0;
    // The reverse of showTitle: an alpha of 150 is shown as position 105 and read back as 255 -
    // 105 = 150.
    t.BGPanel_r.AlphaBlendValue_u8 = static_cast<uint8_t>(255 - BGAlphaBlend_TrackBar_tc->Position_n32p());
    t.BGPanel_r.Color_n32 = BGColor_Panel_tc->Color();
    t.Title_pc16 = TitleContext_Memo_tc->toPlainText().toStdU16String();
    return t;
}

// Fills the controls from a title. The mark covers the whole method, since a callback halfway
// through would gather a mix of the old title and the new.
void TScrollTitleForm::showTitle(const common::RScrollTitle_Info& t) {
    ControlMarks::Scope mark(marks_, this);
    ScrollSpeed_TrackBar_tc->SetPosition_n32p(t.Act_r.Speed_u8);
    // Directions run from 0 to 4; a larger number in the record is shown as 0.
    const uint8_t direction = t.Act_r.TowordKind_u8 <= 4 ? t.Act_r.TowordKind_u8 : 0;
    for (size_t k = 0; k < ScrollToword_RadioButton_tc.size(); ++k)
        ScrollToword_RadioButton_tc[k]->setChecked(k == direction);
    const auto& a = t.Act_r.Area_r;
    Area_NumberBox_tc[0]->setValue(a.Left);
    Area_NumberBox_tc[1]->setValue(a.Top);
    Area_NumberBox_tc[2]->setValue(extentOf(a.Left, a.Right));
    Area_NumberBox_tc[3]->setValue(extentOf(a.Top, a.Bottom));
    TitleToword_H_RadioButton_tc->setChecked(t.Font_r.Head_r.Toword_u8 == 0);
    TitleToword_V_RadioButton_tc->setChecked(t.Font_r.Head_r.Toword_u8 == 1);
    // A font that isn't installed here is added to the list, because a combo box that can't be
    // edited ignores a text it doesn't have, and gathered would then replace the title's font.
    if (TitleFontName_ComboBox_tc->findText(q(t.Font_r.Name_pc16)) < 0)
        TitleFontName_ComboBox_tc->addItem(q(t.Font_r.Name_pc16));
    TitleFontName_ComboBox_tc->setCurrentText(q(t.Font_r.Name_pc16));
    TitleFontSize_NumberBox_tc->setValue(t.Font_r.Head_r.Size_u16);
    TitleFontColor_Panel_tc->SetColor(t.Font_r.Head_r.Color_n32);
    TitleContext_Memo_tc->setPlainText(q(t.Title_pc16));
    UseBG_CheckBox_tc->setChecked(t.BGPanel_r.Show_b8 != 0);
    BGColor_Panel_tc->SetColor(t.BGPanel_r.Color_n32);
    BGAlphaBlend_TrackBar_tc->SetPosition_n32p(255 - t.BGPanel_r.AlphaBlendValue_u8);
}

// Touches the controls alone; whoever calls it has to see to selected_ and selectedRow_.
void TScrollTitleForm::showNeutral() {
    ControlMarks::Scope mark(marks_, this);
    for (auto* box : Area_NumberBox_tc) box->setValue(0);
    for (auto* r : ScrollToword_RadioButton_tc) r->setChecked(false);
    TitleToword_H_RadioButton_tc->setChecked(false);
    TitleToword_V_RadioButton_tc->setChecked(false);
    ScrollSpeed_TrackBar_tc->SetPosition_n32p(0);
    TitleFontName_ComboBox_tc->setCurrentText(q(kTitleDefaultFont));
    TitleFontSize_NumberBox_tc->setValue(kNeutralFontSize);
    TitleFontColor_Panel_tc->SetColor(kNeutralFontColor);
    TitleContext_Memo_tc->clear();
    UseBG_CheckBox_tc->setChecked(false);
    BGColor_Panel_tc->SetColor(0);
    BGAlphaBlend_TrackBar_tc->SetPosition_n32p(0);
}

// Sets both buttons by hand, since a click on one that was already checked would have cleared it.
// If the orientation really changes, the area is turned with it and both go out in one command.
void TScrollTitleForm::OrientationClick(uint8_t toword) {
    {
        ControlMarks::Scope mark(marks_, this);
        TitleToword_H_RadioButton_tc->setChecked(toword == 0);
        TitleToword_V_RadioButton_tc->setChecked(toword == 1);
    }
    if (marks_.has(this) || !selected_ || selected_->Font_r.Head_r.Toword_u8 == toword) return;
    common::TRect work;
    if (const PZRPWInfo host = currentHost()) {
        auto lock = settings_.hosts->LockRecords();
        work = host->Head_r.WorkArea_r;
    }
    common::RScrollTitle_Info t = gathered();
    // Set explicitly and before the area is worked out, so the committed title has the new
    // orientation together with the area that suits it.
    t.Font_r.Head_r.Toword_u8 = toword;
    t.Act_r.Area_r = orientedArea(t.Act_r.Area_r, toword, work);
    {
        ControlMarks::Scope mark(marks_, this);
        const auto& a = t.Act_r.Area_r;
        // Left and top stay as they are in orientedArea, so only the extents need showing. They
        // are set under a mark, and the commit below sends them.
        Area_NumberBox_tc[2]->setValue(extentOf(a.Left, a.Right));
        Area_NumberBox_tc[3]->setValue(extentOf(a.Top, a.Bottom));
    }
    commit(t);
}

void TScrollTitleForm::rowChecked(int row, bool checked) {
    if (marks_.has(this)) return;
    if (row == selectedRow_) {
        // The list takes the new mark only once this returns.
        if (!selected_) return;
        // gathered still reads the old mark from the list, so the new one is put in afterwards.
        auto t = gathered();
        t.Act_r.Used_b8 = checked ? 1 : 0;
        commit(t);
        return;
    }
    auto t = titleOf(idOf(row));
    // A title that already has this mark is left alone and no command goes out.
    if (!t || (t->Act_r.Used_b8 != 0) == checked) return;
    t->Act_r.Used_b8 = checked ? 1 : 0;
    if (const PZRPWInfo host = currentHost()) settings_.hosts->ModifyTitle(*host, *t);
    send(543, titleCommandBody(*t));
}

// Takes a notice about the titles: 0 reloads the list, 4 adds one title, otherwise bit 1 stands
// for the name and bit 2 for the mark. The values shown are read from the manager's list, and the
// mark held throughout keeps them from being sent back.
void TScrollTitleForm::TitleChanged(int64_t wParam, int64_t lParam, const common::RScrollTitle_Info* title) {
    ControlMarks::Scope mark(marks_, this);
    auto& list = *ScrollTitle_Titles_ListView_tc;
    if (lParam == 0) {
        fillList();
        showNeutral();
        return;
    }
    if (lParam == 4) {
        // The notices name no host: a title of another wall is not in the current host's list.
        if (!title || rowOf(title->Act_r.ID_u32) >= 0) return;
        if (const auto known = titleOf(title->Act_r.ID_u32)) addRow(*known);
        return;
    }
    // For the remaining kinds wParam carries the title id.
    const auto id = static_cast<uint32_t>(wParam);
    const int row = rowOf(id);
    const auto known = titleOf(id);
    if (row < 0 || !known) return;
    if (lParam & 1) list.SetCellText(row, 0, q(known->Name_pc16));
    if (lParam & 2) list.SetChecked(row, known->Act_r.Used_b8 != 0);
    if (row != selectedRow_ || !selected_) return;
    // With both bits set the whole title is taken over and edits still in the controls are
    // replaced.
    if (lParam == 3) {
        selected_ = known;
        showTitle(*known);
    } else {
        // Only the name and the mark are carried into the committed copy, so other edits still in
        // the controls survive and these two don't count as changes at the next commit.
        selected_->Name_pc16 = known->Name_pc16;
        selected_->Act_r.Used_b8 = known->Act_r.Used_b8;
    }
}

void TScrollTitleForm::closeEvent(QCloseEvent* event) {
    // An edit that hasn't been committed yet would be lost with the form, so it goes out first.
    leaveSelected();
    QWidget::closeEvent(event);
}

void TScrollTitleForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), panel::qColorFromTColor(kFormColor));
    p.fillRect(QRect(0, 0, width(), kStrip), panel::qColorFromTColor(kStripColor));
    p.setPen(Qt::white);
    p.drawText(QRect(16, 0, width() - 32, kStrip), Qt::AlignVCenter | Qt::AlignLeft, text(1844));
}

void TScrollTitleForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) MousePoint_rm = event->globalPosition().toPoint();
    QWidget::mousePressEvent(event);
}

void TScrollTitleForm::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button of its own, so the held buttons are tested; without the left one
    // the form isn't dragged.
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint now = event->globalPosition().toPoint();
    // The form moves by the distance since the last event: from 500, 300 to 510, 295 it goes 10
    // right and 5 up, as far as keptInside allows.
    move(keptInside(settings_.mainForm, pos() + (now - MousePoint_rm), size()));
    MousePoint_rm = now;
}

}  // namespace console
