/*
 * Builds the list of scrolling titles and the editor beside it, and carries edits between the
 * controls, the page's records_ and the callbacks in links_. Rows hold raw pointers into records_,
 * so addRow, deleteRow and clearAll keep the two in step. Operator actions and console messages
 * share handlers: UpdateFromConsole deletes through the Delete click, and consoleRecord moves a
 * check mark through rowChecked. Changing an editor control stores nothing by itself; Add and
 * Modify read the controls through ReadTitleEditor. A callback that is not set is skipped, and the
 * page then works on its own records.
 */
#include "host/panel/pages/scroll_title_page.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>

#include <algorithm>
#include <climits>

#include "common/base/arithmetic_function.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/tcolor.h"
#include "host/panel/kit/track_bar.h"

namespace panel {

namespace {

// Left + width must stay an i32 for every value the spin edits accept.
constexpr int32_t kAreaEdgeMin = INT_MIN / 2;
// The largest sum, 1073741823 + 1073741823 = 2147483646, is one below INT_MAX.
constexpr int32_t kAreaEdgeMax = INT_MAX / 2;
constexpr int32_t kAreaSizeMax = INT_MAX / 2;
constexpr int32_t kListHeight = 300;
constexpr int32_t kEditorLeft = 4;
constexpr char16_t kCjkFace[] = u"Noto Sans CJK SC";

// Tag ends at 0 and not at its earlier value, so a nested call on the same control would end the
// quiet period of the outer one too early. addRow restores the tag itself for that reason.
template <class Control, class Write>
void writeQuietly(Control& control, Write write) {
    control.Tag = -1;
    write();
    control.Tag = 0;
}

// Writes the field only when it differs, and notes that it did.
template <class T>
void take(T& field, const T& value, bool& changed) {
    if (field == value) return;
    field = value;
    changed = true;
}

// The difference is taken in 64 bits because two i32 edges can lie further apart than an i32
// holds. From 100 to 50 gives 0, and from -2000000000 to 2000000000 gives kAreaSizeMax instead of
// an overflow.
int32_t clampedSize(int32_t from, int32_t to) {
    const int64_t size = static_cast<int64_t>(to) - from;
    return static_cast<int32_t>(std::clamp<int64_t>(size, 0, kAreaSizeMax));
}

// What a new title takes until the operator picks colours: white on black,
// readable on any wall (the panels' own grey made light grey on light grey).
constexpr int32_t kNewTitleFontColor = 0xFFFFFF;
constexpr int32_t kNewTitleBackgroundColor = 0x000000;

// Only the first line counts: a text that starts with a blank line is named "Title" even if later
// lines have words. Trimming comes before the cut, so leading spaces do not use up the 64
// characters.
QString defaultName(const QString& text) {
    const QString first = text.section(u'\n', 0, 0).trimmed().left(64);
    return first.isEmpty() ? QStringLiteral("Title") : first;
}

}  // namespace

TScrollTitlePage::TScrollTitlePage(Links links, const TLanguageManager* language, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), language_(language) {
    // The order matters. Both create calls register their captions before ShowObjectCaption
    // applies them, and the editor's controls exist before there are rows, because rowSelected
    // writes into them.
    createList();
    createEditor();
    fillList();
    ShowObjectCaption();
}

TScrollTitlePage::~TScrollTitlePage() = default;

void TScrollTitlePage::createList() {
    auto* list = new TFDListView(this);
    ScrollTitle_Titles_ListView_tc = list;
    list->setGeometry(4, 4, 300, kListHeight);
    TFDColumn name;
    name.AutoSize = true;
    list->AddColumn(name);
    list->SetCheckBoxes(true);
    list->SetShowColumnHeaders(false);
    list->SetRowHeight(34);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont font(QString::fromUtf16(kCjkFace));
    font.setPointSize(22);
    list->setFont(font);
    // The row handlers run for the page's own writes too, so rowChecked and rowEdited look at the
    // list's Tag before they act.
    list->OnRowChecked = [this](TFDListView&, int row, bool& checked) { rowChecked(row, checked); };
    list->OnColumnEdited = [this](TFDListView&, int row, int, const QString& text) { rowEdited(row, text); };
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { rowSelected(); });

    // The button gets no text here; captions_ keeps the language item until ShowObjectCaption
    // looks it up.
    auto button = [this](int32_t left, int32_t item) {
        auto* b = new TButton(this);
        b->setGeometry(left, kListHeight + 12, 96, 36);
        captions_.add(b, item);
        return b;
    };
    ScrollTitle_Add_Button_tc = button(4, 321);
    ScrollTitle_Modify_Button_tc = button(106, 586);
    ScrollTitle_Del_Button_tc = button(208, 12);
    connect(ScrollTitle_Add_Button_tc, &QPushButton::clicked, this, [this] { ScrollTitle_Add_Button_tcClick(); });
    connect(ScrollTitle_Modify_Button_tc, &QPushButton::clicked, this, [this] { ScrollTitle_Modify_Button_tcClick(); });
    connect(ScrollTitle_Del_Button_tc, &QPushButton::clicked, this, [this] { ScrollTitle_Del_Button_tcClick(); });
}

void TScrollTitlePage::createEditor() {
    const int32_t left = 304 + kEditorLeft;
    auto label = [this](int32_t x, int32_t y, int32_t item) {
        auto* l = new QLabel(this);
        l->setGeometry(x, y, 120, 28);
        captions_.add(l, item);
    };
    auto spin = [this](int32_t x, int32_t y, int32_t lo, int32_t hi) {
        auto* s = new TSpinEdit(this);
        s->setRange(lo, hi);
        s->setGeometry(x, y, 100, 30);
        return s;
    };
    // Each group of radio buttons in a box of its own: siblings exclude each other.
    auto* directions = new QWidget(this);
    directions->setGeometry(left, 0, 440, 34);
    // The order of the items is the stored code: a button's index in toword_ is what
    // ReadTitleEditor writes to TowordKind_u8. The size before the push also places the button, at
    // 0, 88, 176, 264 and 352.
    for (int32_t item : {179, 1575, 1576, 1573, 1574}) {
        auto* r = new TRadioButton(directions);
        r->setGeometry(static_cast<int>(toword_.size()) * 88, 2, 86, 30);
        captions_.add(r, item);
        toword_.push_back(r);
    }
    label(left, 40, 1684);
    ScrollSpeed_TrackBar_tc = new TTrackBar(this);
    ScrollSpeed_TrackBar_tc->setRange(0, 255);
    ScrollSpeed_TrackBar_tc->setGeometry(left + 120, 40, 300, 28);
    // The first two boxes are the left and top edges, which may be negative; the last two are
    // width and height, which start at 0. ReadTitleEditor and ShowTitleInEditor use the same
    // order.
    for (int i = 0; i < 4; ++i) {
        const bool edge = i < 2;
        area_.push_back(spin(left + i * 108, 76, edge ? kAreaEdgeMin : 0, edge ? kAreaEdgeMax : kAreaSizeMax));
    }
    label(left, 112, 181);
    TitleFontName_ComboBox_tc = new TComboBox(this);
    TitleFontName_ComboBox_tc->setEditable(true);
    TitleFontName_ComboBox_tc->addItems(QFontDatabase::families());
    TitleFontName_ComboBox_tc->setCurrentText(QString::fromUtf16(kCjkFace));
    TitleFontName_ComboBox_tc->setGeometry(left + 120, 112, 300, 30);
    label(left, 148, 182);
    // The range matches Size_u16, so the cast in ReadTitleEditor loses nothing.
    TitleFontSize_SpinEdit_tc = spin(left + 120, 148, 0, UINT16_MAX);
    label(left + 230, 148, 90);
    TitleFontColor_Panel_tc = new TPanel(this);
    TitleFontColor_Panel_tc->SetColor(kNewTitleFontColor);
    TitleFontColor_Panel_tc->setGeometry(left + 350, 148, 60, 30);
    TitleFontColor_Panel_tc->show();
    auto* orientation = new QWidget(this);
    orientation->setGeometry(left, 184, 440, 34);
    TitleToword_H_RadioButton_tc = new TRadioButton(orientation);
    TitleToword_H_RadioButton_tc->setGeometry(0, 2, 200, 30);
    TitleToword_V_RadioButton_tc = new TRadioButton(orientation);
    TitleToword_V_RadioButton_tc->setGeometry(210, 2, 200, 30);
    captions_.add(TitleToword_H_RadioButton_tc, 1830);
    captions_.add(TitleToword_V_RadioButton_tc, 1831);
    UseBG_CheckBox_tc = new TCheckBox(this);
    UseBG_CheckBox_tc->setGeometry(left, 222, 200, 30);
    captions_.add(UseBG_CheckBox_tc, 1814);
    label(left + 210, 222, 90);
    BGColor_Panel_tc = new TPanel(this);
    BGColor_Panel_tc->SetColor(kNewTitleBackgroundColor);
    BGColor_Panel_tc->setGeometry(left + 350, 222, 60, 30);
    BGColor_Panel_tc->show();
    label(left, 258, 1815);
    BGAlphaBlend_TrackBar_tc = new TTrackBar(this);
    BGAlphaBlend_TrackBar_tc->setRange(0, 255);
    BGAlphaBlend_TrackBar_tc->setGeometry(left + 120, 258, 300, 28);
    label(left, 294, 180);
    TitleContext_Memo_tc = new QPlainTextEdit(this);
    TitleContext_Memo_tc->setGeometry(left, 324, 440, 120);
    // A click changes just the panel's own colour; the title's record takes it at the next Add or
    // Modify.
    for (TPanel* colour : {TitleFontColor_Panel_tc, BGColor_Panel_tc})
        colour->OnClick = [this](TPanel& p) {
            // A cancelled dialog returns an invalid colour, and the panel then keeps the one it
            // had.
            const QColor picked = QColorDialog::getColor(qColorFromTColor(p.Color()), this);
            if (picked.isValid()) p.SetColor(tColorFromQColor(picked));
        };
}

void TScrollTitlePage::ShowObjectCaption() {
    captions_.apply([this](int32_t item) { return languageText(language_, item); });
}

// --- the list

void TScrollTitlePage::fillList() {
    if (!links_.titles) return;
    auto& list = *ScrollTitle_Titles_ListView_tc;
    writeQuietly(list, [&] {
        for (const auto& t : links_.titles()) addRow(t);
    });
}

// Stores the copy in records_ and lists it in a new row. The row keeps a pointer to the map's
// element, which a std::map does not move when others are added or erased. An ID already listed
// would overwrite the shared record and leave two rows pointing at it, so consoleRecord looks with
// RowOf first and Add takes its ID from freshId.
int TScrollTitlePage::addRow(const Info& title) {
    auto& list = *ScrollTitle_Titles_ListView_tc;
    Info& kept = records_[title.Act_r.ID_u32] = title;
    const int row = list.AddRow(QString::fromStdU16String(kept.Name_pc16));
    list.SetData(row, &kept);
    // The mark is set quietly, or listing a title would run rowChecked and send it to the manager.
    // The earlier tag is put back because fillList calls this while the list is already at -1.
    const int32_t tag = list.Tag;
    list.Tag = -1;
    list.SetChecked(row, kept.Act_r.Used_b8 != 0);
    list.Tag = tag;
    return row;
}

// The record is erased after its row, so the row does not point at freed memory while it is being
// removed. The pointer is fetched first because the row number means another row, or none,
// afterwards.
void TScrollTitlePage::deleteRow(int row) {
    Info* t = record(row);
    ScrollTitle_Titles_ListView_tc->DeleteRow(row);
    if (t != nullptr) records_.erase(t->Act_r.ID_u32);
}

TScrollTitlePage::Info* TScrollTitlePage::record(int row) const {
    return static_cast<Info*>(ScrollTitle_Titles_ListView_tc->Data(row));
}

const TScrollTitlePage::Info* TScrollTitlePage::RecordOf(int row) const { return record(row); }

// Searches the rows and not records_, because the callers need the row's present position, which
// shifts when a row above is deleted.
int TScrollTitlePage::RowOf(uint32_t id) const {
    for (int i = 0; i < ScrollTitle_Titles_ListView_tc->Count(); ++i)
        if (const Info* t = record(i); t != nullptr && t->Act_r.ID_u32 == id) return i;
    return -1;
}

TRadioButton* TScrollTitlePage::ScrollToword_RadioButton(uint8_t kind) const {
    return kind < toword_.size() ? toword_[kind] : nullptr;
}

// Runs when a check box changes, by the operator or by consoleRecord. The new mark goes into the
// record and to modify before create or close is called, so the manager is handed the changed
// record ahead of the request to show or close it.
void TScrollTitlePage::rowChecked(int row, bool& checked) {
    if (ScrollTitle_Titles_ListView_tc->Tag == -1) return;
    Info* t = record(row);
    if (t == nullptr) return;
    t->Act_r.Used_b8 = checked ? 1 : 0;
    if (links_.modify) links_.modify(*t);
    if (checked) {
        if (links_.create) links_.create(t->Act_r.ID_u32);
    } else if (links_.close) {
        links_.close(t->Act_r.ID_u32);
    }
}

void TScrollTitlePage::rowEdited(int row, const QString& text) {
    Info* t = record(row);
    if (t == nullptr || ScrollTitle_Titles_ListView_tc->Tag == -1) return;
    const std::u16string name = text.toStdU16String();
    // An edit that leaves the name as it was ends here, without a modify call that would save the
    // list again.
    if (name == t->Name_pc16) return;
    t->Name_pc16 = name;
    if (links_.modify) links_.modify(*t);
}

void TScrollTitlePage::rowSelected() {
    const auto selected = ScrollTitle_Titles_ListView_tc->selectedItems();
    // Clearing the selection, as consoleRecord does, leaves the editor's contents alone.
    if (selected.isEmpty()) return;
    const Info* t = record(ScrollTitle_Titles_ListView_tc->indexOfTopLevelItem(selected.front()));
    if (t != nullptr) ShowTitleInEditor(*t);
}

// Draws up to 64 ids and returns the first that is neither reserved nor listed on this page. The
// result 0 is free to mean failure because 0 is never accepted as an id; Add then stops without
// creating anything.
uint32_t TScrollTitlePage::freshId() const {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const uint32_t id = links_.newId ? links_.newId() : static_cast<uint32_t>(TArithmeticFunction::CreateID());
        // 0 and all-ones mean "every title" to tickerband and the consoles.
        if (id != 0 && id != common::kAllTitles && !records_.contains(id)) return id;
    }
    return 0;
}

// The editor's present contents become a new title, named after the first line of its text. The
// result of ReadTitleEditor does not matter here, since a new title is added whether or not it
// differs from the defaults.
void TScrollTitlePage::ScrollTitle_Add_Button_tcClick() {
    Info title;
    const std::u16string name = defaultName(TitleContext_Memo_tc->toPlainText()).toStdU16String();
    ReadTitleEditor(title, name);
    title.Act_r.ID_u32 = freshId();
    if (title.Act_r.ID_u32 == 0) return;
    // A new title starts unmarked; it is shown when its row is checked.
    title.Act_r.Used_b8 = 0;
    // If the manager refuses the title, no row is added, so the list does not show a record that
    // the manager lacks.
    if (links_.add && !links_.add(title)) return;
    const int row = addRow(title);
    ScrollTitle_Titles_ListView_tc->setCurrentItem(ScrollTitle_Titles_ListView_tc->topLevelItem(row));
}

void TScrollTitlePage::ScrollTitle_Modify_Button_tcClick() {
    auto* item = ScrollTitle_Titles_ListView_tc->currentItem();
    if (item == nullptr) return;
    const int row = ScrollTitle_Titles_ListView_tc->indexOfTopLevelItem(item);
    Info* t = record(row);
    if (t == nullptr) return;
    // The edit is made on a copy, so a refused modify leaves the listed record as it was.
    // ReadTitleEditor leaves the ID and the used mark alone, and the copy carries both over.
    Info changed = *t;
    // The name comes from the list cell because the editor has no box for it. When no field
    // differs, nothing is saved or sent.
    if (!ReadTitleEditor(changed, ScrollTitle_Titles_ListView_tc->CellText(row, 0).toStdU16String())) return;
    if (links_.modify && !links_.modify(changed)) return;
    *t = changed;
    if (t->Act_r.Used_b8 && links_.change) links_.change(t->Act_r.ID_u32);
}

void TScrollTitlePage::ScrollTitle_Del_Button_tcClick() {
    auto* item = ScrollTitle_Titles_ListView_tc->currentItem();
    if (item == nullptr) return;
    const int row = ScrollTitle_Titles_ListView_tc->indexOfTopLevelItem(item);
    const Info* t = record(row);
    if (t == nullptr) return;
    const uint32_t id = t->Act_r.ID_u32;
    // A title in use is closed while the manager still has it, and removed after that.
    if (t->Act_r.Used_b8 && links_.close) links_.close(id);
    if (links_.remove) links_.remove(id);
    deleteRow(row);
}

// --- the editor

bool TScrollTitlePage::ReadTitleEditor(Info& title, const std::u16string& name) const {
    bool changed = false;
    // Stays 0, the first direction, if no button is checked.
    uint8_t toword = 0;
    for (size_t i = 0; i < toword_.size(); ++i)
        if (toword_[i]->isChecked()) toword = static_cast<uint8_t>(i);
    take(title.Act_r.TowordKind_u8, toword, changed);
    take(title.Act_r.Speed_u8, static_cast<uint8_t>(ScrollSpeed_TrackBar_tc->value()), changed);
    const int32_t x = area_[0]->value();
    const int32_t y = area_[1]->value();
    take(title.Act_r.Area_r.Left, x, changed);
    take(title.Act_r.Area_r.Top, y, changed);
    // The record holds edges while the editor shows sizes: X 100 with width 800 is stored as Left
    // 100 and Right 900. The limits on the spin edits keep this sum inside an i32.
    take(title.Act_r.Area_r.Right, x + area_[2]->value(), changed);
    take(title.Act_r.Area_r.Bottom, y + area_[3]->value(), changed);
    take(title.Font_r.Head_r.Color_n32, TitleFontColor_Panel_tc->Color(), changed);
    take(title.Font_r.Head_r.Size_u16, static_cast<uint16_t>(TitleFontSize_SpinEdit_tc->value()), changed);
    take(title.Font_r.Name_pc16, TitleFontName_ComboBox_tc->currentText().toStdU16String(), changed);
    take(title.Font_r.Head_r.Toword_u8, static_cast<uint8_t>(TitleToword_V_RadioButton_tc->isChecked() ? 1 : 0),
         changed);
    take(title.BGPanel_r.Show_b8, static_cast<uint8_t>(UseBG_CheckBox_tc->isChecked() ? 1 : 0), changed);
    // The slider runs opposite to the stored value: a slider at 55 stores 200, and
    // ShowTitleInEditor turns 200 back into 55.
    take(title.BGPanel_r.AlphaBlendValue_u8, static_cast<uint8_t>(255 - BGAlphaBlend_TrackBar_tc->value()), changed);
    take(title.BGPanel_r.Color_n32, BGColor_Panel_tc->Color(), changed);
    take(title.Title_pc16, TitleContext_Memo_tc->toPlainText().toStdU16String(), changed);
    take(title.Name_pc16, name, changed);
    return changed;
}

// The reverse of ReadTitleEditor, so a conversion changed in one has to change in the other. The
// record itself is not modified.
void TScrollTitlePage::ShowTitleInEditor(const Info& title) {
    // A direction code beyond the five buttons is shown as the first one, which keeps the index
    // below in range.
    const uint8_t toword = title.Act_r.TowordKind_u8 < toword_.size() ? title.Act_r.TowordKind_u8 : 0;
    for (auto* r : toword_) writeQuietly(*r, [&] { r->setChecked(r == toword_[toword]); });
    writeQuietly(*ScrollSpeed_TrackBar_tc, [&] { ScrollSpeed_TrackBar_tc->setValue(title.Act_r.Speed_u8); });
    const auto& a = title.Act_r.Area_r;
    // Edges become sizes again: Left 100 and Right 900 give width 800, and a Right smaller than
    // Left gives 0.
    const int32_t values[4] = {a.Left, a.Top, clampedSize(a.Left, a.Right), clampedSize(a.Top, a.Bottom)};
    for (size_t i = 0; i < area_.size(); ++i) writeQuietly(*area_[i], [&] { area_[i]->setValue(values[i]); });
    TitleFontColor_Panel_tc->SetColor(title.Font_r.Head_r.Color_n32);
    writeQuietly(*TitleFontSize_SpinEdit_tc, [&] { TitleFontSize_SpinEdit_tc->setValue(title.Font_r.Head_r.Size_u16); });
    writeQuietly(*TitleFontName_ComboBox_tc,
                 [&] { TitleFontName_ComboBox_tc->setCurrentText(QString::fromStdU16String(title.Font_r.Name_pc16)); });
    const bool vertical = title.Font_r.Head_r.Toword_u8 == 1;
    writeQuietly(*TitleToword_H_RadioButton_tc, [&] { TitleToword_H_RadioButton_tc->setChecked(!vertical); });
    writeQuietly(*TitleToword_V_RadioButton_tc, [&] { TitleToword_V_RadioButton_tc->setChecked(vertical); });
    writeQuietly(*UseBG_CheckBox_tc, [&] { UseBG_CheckBox_tc->setChecked(title.BGPanel_r.Show_b8 != 0); });
    writeQuietly(*BGAlphaBlend_TrackBar_tc,
                 [&] { BGAlphaBlend_TrackBar_tc->setValue(255 - title.BGPanel_r.AlphaBlendValue_u8); });
    BGColor_Panel_tc->SetColor(title.BGPanel_r.Color_n32);
    TitleContext_Memo_tc->setPlainText(QString::fromStdU16String(title.Title_pc16));
}

// --- messages

void TScrollTitlePage::TitlesInUseChanged() {
    if (!links_.titles) return;
    auto& list = *ScrollTitle_Titles_ListView_tc;
    // The manager changes its own copy (a close clears the mark): the page's follows.
    const auto titles = links_.titles();
    writeQuietly(list, [&] {
        for (int i = 0; i < list.Count(); ++i) {
            Info* t = record(i);
            if (t == nullptr) continue;
            const auto it = std::find_if(titles.begin(), titles.end(),
                                         [&](const Info& s) { return s.Act_r.ID_u32 == t->Act_r.ID_u32; });
            // A title the manager does not list keeps the mark it has on the page.
            if (it != titles.end()) t->Act_r.Used_b8 = it->Act_r.Used_b8;
            list.SetChecked(i, t->Act_r.Used_b8 != 0);
        }
    });
}

void TScrollTitlePage::UpdateFromConsole(int64_t wParam, int64_t lParam, const Info* title) {
    auto& list = *ScrollTitle_Titles_ListView_tc;
    if (lParam == 0) {
        if (title != nullptr) consoleRecord(*title);
        return;
    }
    if (lParam != 1) return;
    // The low 32 bits carry the id, so a wParam of -1 also reads as all-ones.
    const auto id = static_cast<uint32_t>(wParam);
    if (id == 0 || id == common::kAllTitles) {
        clearAll();
        return;
    }
    // An id that is not listed is ignored, so a repeated delete message does nothing.
    const int row = RowOf(id);
    if (row < 0) return;
    writeQuietly(list, [&] {
        // The Delete click works on the current row, so the row has to be made current first.
        list.setCurrentItem(list.topLevelItem(row));
        ScrollTitle_Del_Button_tcClick();
    });
}

// Takes a record sent by a console. An unlisted title is added and create is called for it. A
// listed one is compared first: if nothing shown differs, the name and the mark are brought up to
// date on their own; otherwise the contents are copied into the existing record and the manager is
// told once, either here or through rowChecked.
void TScrollTitlePage::consoleRecord(const Info& title) {
    auto& list = *ScrollTitle_Titles_ListView_tc;
    list.clearSelection();
    const int row = RowOf(title.Act_r.ID_u32);
    if (row < 0) {
        if (links_.add && !links_.add(title)) return;
        addRow(title);
        if (links_.create) links_.create(title.Act_r.ID_u32);
        return;
    }
    Info& t = *record(row);
    const bool differs = links_.compare ? links_.compare(&t, &title) != 0 : !(t == title);
    const bool wanted = title.Act_r.Used_b8 != 0;
    if (!differs) {
        // The name is checked apart from the comparison above because a compare result of 0 speaks
        // just for what is shown.
        if (t.Name_pc16 != title.Name_pc16) {
            t.Name_pc16 = title.Name_pc16;
            writeQuietly(list, [&] { list.SetCellText(row, 0, QString::fromStdU16String(t.Name_pc16)); });
            if (links_.modify) links_.modify(t);
        }
        // This write is deliberately not quiet: rowChecked has to run to store the mark and call
        // create or close.
        if (list.Checked(row) != wanted) list.SetChecked(row, wanted);
        return;
    }
    writeQuietly(list, [&] {
        // Copying Act_r whole would bring in the sender's mark, so the old one is kept aside and
        // put back.
        const uint8_t used = t.Act_r.Used_b8;
        t.Act_r = title.Act_r;
        t.Act_r.Used_b8 = used;  // the check handler below moves the mark
        t.Font_r = title.Font_r;
        t.BGPanel_r = title.BGPanel_r;
        if (t.Name_pc16 != title.Name_pc16) {
            t.Name_pc16 = title.Name_pc16;
            list.SetCellText(row, 0, QString::fromStdU16String(t.Name_pc16));
        }
        if (t.Title_pc16 != title.Title_pc16) t.Title_pc16 = title.Title_pc16;
    });
    // With the mark unchanged, rowChecked will not run, so modify and, for a title in use, change
    // are called here. With a new mark, SetChecked leads to rowChecked, which calls modify and
    // then create or close; calling them here as well would send the record twice.
    if (list.Checked(row) == wanted) {
        if (links_.modify) links_.modify(t);
        if (wanted && links_.change) links_.change(t.Act_r.ID_u32);
    } else {
        list.SetChecked(row, wanted);
    }
}

void TScrollTitlePage::clearAll() {
    auto& list = *ScrollTitle_Titles_ListView_tc;
    writeQuietly(list, [&] {
        // One closeAll covers the titles in use, so no close is sent for single ids.
        if (links_.closeAll) links_.closeAll();
        // The manager's list goes with the rows: a title the panel no longer
        // lists would come back at the next start.
        if (links_.remove)
            for (const auto& [id, t] : records_) links_.remove(id);
        // The rows go before the records they point at.
        list.Clear();
        records_.clear();
    });
}

}  // namespace panel
