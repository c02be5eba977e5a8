#include "console/multi/cases/case_list_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/config/language_manager.h"
#include "console/controls/number_box.h"
#include "console/controls/skin.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/viewers/cases/week_plan.h"
#include "platform/log.h"

// Outside any namespace, as Q_INIT_RESOURCE needs.
static void registerCaseResources() { Q_INIT_RESOURCE(console_cases); }

namespace console {

void registerCasePictures() {
    static const bool registered = (registerCaseResources(), true);
    (void)registered;
}
namespace {

const platform::Log gLog("console.cases");
constexpr int32_t kBorderColor = 15432225;
constexpr int32_t kWeekColor = 16752472;
constexpr int kPictureW = 335, kPictureH = 188;
constexpr int32_t kWeekTexts[7] = {517, 477, 478, 479, 480, 481, 482};
constexpr int32_t kPlayTimeText = 896, kPlanText = 1577;

QString textOf(const TLanguageManager* language, int32_t number) {
    return language ? QString::fromStdU16String(language->GetItemName(number)) : QString();
}

QColor colourOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Sets a kit check box without reporting the change.
void setQuietly(panel::TCheckBox& box, bool on) {
    box.Checked_b8m = on;
    box.setChecked(on);
}

}  // namespace

// ---- one weekday

TWeekTimeItem::TWeekTimeItem(QWidget* parent, uint8_t week)
    : panel::TPanel(parent), Week_u8m(std::min<uint8_t>(week, 6)) {
    resize(kWidth, kHeight);
    SetDrawBorder_b8p(true);
    SetBorderColor_n32p(kBorderColor);
    Check_CheckBox_tm = new panel::TCheckBox(this);
    Check_CheckBox_tm->setGeometry(6, (kHeight - 20) / 2, 20, 20);
    Week_Label_tm = new panel::TLabel(this);
    Week_Label_tm->setGeometry(Check_CheckBox_tm->geometry().right() + 1 + 4, (kHeight - 27) / 2, 55, 27);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    Week_Label_tm->setFont(font);
    QPalette weekPalette = Week_Label_tm->palette();
    weekPalette.setColor(QPalette::WindowText, colourOf(kWeekColor));
    Week_Label_tm->setPalette(weekPalette);
    Time_Edit_tm = new QLineEdit(this);
    Time_Edit_tm->setGeometry(Week_Label_tm->geometry().right() + 1, (kHeight - 27) / 2, 90, 27);
    Time_Edit_tm->setInputMask(QStringLiteral("99:99:99"));
    Time_Edit_tm->setFont(font);
    Time_Edit_tm->setText(panel::timeOfDayText(0));
    Check_CheckBox_tm->OnChecked = [this](panel::TCheckBox&, bool& checked) {
        if (OnWeekChecked) OnWeekChecked(*this, Week_u8m, checked);
    };
    QObject::connect(Time_Edit_tm, &QLineEdit::editingFinished, this, [this] { timeLeft(); });
}

bool TWeekTimeItem::Checked() const { return Check_CheckBox_tm->isChecked(); }

void TWeekTimeItem::SetChecked(bool on) { setQuietly(*Check_CheckBox_tm, on); }

void TWeekTimeItem::SetTime_u32p(uint32_t seconds) {
    OldTime_u32m = seconds % viewers::kSecondsPerDay;
    Time_Edit_tm->setText(panel::timeOfDayText(OldTime_u32m));
}

void TWeekTimeItem::SetWeekCaption(const QString& text) { Week_Label_tm->setText(text); }

void TWeekTimeItem::timeLeft() {
    const auto seconds = panel::secondsOfDay(Time_Edit_tm->text());
    if (!seconds) {  // not a time of day: the stored one comes back
        Time_Edit_tm->setText(panel::timeOfDayText(OldTime_u32m));
        return;
    }
    if (*seconds == OldTime_u32m) return;
    OldTime_u32m = *seconds;
    if (OnWeekTimeChanged) OnWeekTimeChanged(*this, Week_u8m, *seconds);
}

// ---- one case

TCaseViewItem::TCaseViewItem(QWidget* owner, int32_t width, int32_t height, const TLanguageManager* language)
    : panel::TPanel(owner), language_(language) {
    registerCasePictures();
    resize(width, height);
    CutCorner_X_n32p = 10;
    CutCorner_Y_n32p = 10;
    SetCutCorner_b8p(true);
    Picture_Panel_tm = new panel::TPanel(this);
    Picture_Panel_tm->setGeometry(8, 8, kPictureW, kPictureH);
    Picture_Panel_tm->CutCorner_X_n32p = 6;
    Picture_Panel_tm->CutCorner_Y_n32p = 6;
    Picture_Panel_tm->SetCutCorner_b8p(true);
    Picture_Panel_tm->SetColor(0);
    Picture_Image_tm = new panel::TImage(Picture_Panel_tm);
    Picture_Image_tm->setGeometry(0, 0, kPictureW, kPictureH);
    Picture_Image_tm->SetStretch(true);
    // Presses on the picture are the tile's: they select and drag it.
    Picture_Panel_tm->setAttribute(Qt::WA_TransparentForMouseEvents);
    Plan_Button_tm = new panel::TButton(this);
    Plan_Button_tm->setGeometry(8 + kPictureW - 70, 8, 70, 32);
    Check_CheckBox_tm = new panel::TCheckBox(this);
    Check_CheckBox_tm->setGeometry(8, 8 + kPictureH + 10, 20, 20);
    Name_Label_tm = new panel::TLabel(this);
    Name_Label_tm->setWordWrap(true);
    Name_Label_tm->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    Name_Label_tm->setFont(font);
    QPalette white = Name_Label_tm->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Name_Label_tm->setPalette(white);
    Name_Label_tm->setAttribute(Qt::WA_TransparentForMouseEvents);
    Time_Panel_tm = new panel::TPanel(this);
    Time_Panel_tm->SetDrawBorder_b8p(true);
    Time_Panel_tm->SetBorderColor_n32p(kBorderColor);
    Time_Label_tm = new panel::TLabel(Time_Panel_tm);
    Time_Label_tm->setPalette(white);
    PlayTime_NumberBox_tm = new TNumberBox(Time_Panel_tm);
    PlayTime_NumberBox_tm->setRange(0, 65535);
    PlayTime_NumberBox_tm->setValue(kDefaultPlayTime);
    for (uint8_t d = 0; d < 7; ++d) {
        auto* row = new TWeekTimeItem(this, d);
        row->hide();
        row->OnWeekChecked = [this](TWeekTimeItem&, uint8_t week, bool& checked) {
            if (OnChecked_WeekItem) OnChecked_WeekItem(*this, week, checked);
        };
        row->OnWeekTimeChanged = [this](TWeekTimeItem&, uint8_t week, uint32_t time) {
            if (OnTimeChanged_WeekItem) OnTimeChanged_WeekItem(*this, week, time);
        };
        weekRows_[d] = row;
    }
    Check_CheckBox_tm->OnChecked = [this](panel::TCheckBox&, bool& checked) {
        if (OnChecked) OnChecked(*this, checked);
    };
    QObject::connect(PlayTime_NumberBox_tm, &QSpinBox::editingFinished, this, [this] {
        if (OnExit_PlayTimer) OnExit_PlayTimer(*this);
    });
    QObject::connect(Plan_Button_tm, &QPushButton::clicked, this, [this] {
        SetVisible_WeekItem_b8p(!weekShown_);
        if (OnWeekItemShow) OnWeekItemShow(*this);
    });
    placeParts();
    ShowObjectCaption();
    // Kit panels start hidden.
    Picture_Panel_tm->show();
    Time_Panel_tm->show();
    Plan_Button_tm->raise();
}

void TCaseViewItem::placeParts() {
    const int under = 8 + kPictureH + 4;
    Time_Panel_tm->setGeometry(8 + kPictureW - 148, under, 148, 32);
    Time_Label_tm->setGeometry(4, 0, 148 - 90 - 8, 32);
    PlayTime_NumberBox_tm->SetBoundsRect(QRect(148 - 90 - 2, 2, 90, 28));
    Name_Label_tm->setGeometry(32, under, Time_Panel_tm->x() - 36, height() - under - 4);
    for (uint8_t d = 0; d < 7; ++d)
        weekRows_[d]->move(kWidth - 4, 8 + d * TWeekTimeItem::kHeight);
}

void TCaseViewItem::ShowObjectCaption() {
    Time_Label_tm->setText(textOf(language_, kPlayTimeText));
    Plan_Button_tm->setText(textOf(language_, kPlanText) + (weekShown_ ? QStringLiteral(" 《") : QStringLiteral(" 》")));
    for (uint8_t d = 0; d < 7; ++d) weekRows_[d]->SetWeekCaption(textOf(language_, kWeekTexts[d]));
}

void TCaseViewItem::SetID_u64p(uint64_t id, const std::filesystem::path& pictureFolder) {
    Head_r.ID_u64 = id;
    const auto file = pictureFolder / (std::to_string(id) + ".bmp");
    std::error_code ec;
    QImage picture;
    if (!pictureFolder.empty() && std::filesystem::exists(file, ec)) picture.load(QString::fromStdString(file.string()));
    SetPicture(picture);
}

void TCaseViewItem::SetPicture(const QImage& picture) {
    if (picture.isNull()) Picture_Image_tm->clear();
    else Picture_Image_tm->SetPicture(picture);
}

bool TCaseViewItem::HasPicture() const { return !Picture_Image_tm->Picture().isNull(); }

QImage TCaseViewItem::Picture() const { return Picture_Image_tm->Picture(); }

void TCaseViewItem::SetCaseName_s16p(const std::u16string& name) {
    CaseName_s16m = name;
    Name_Label_tm->setText(ShownName());
}

QString TCaseViewItem::ShownName() const { return QString::fromStdU16String(caseDisplayName(CaseName_s16m)); }

void TCaseViewItem::SetPlayTime_n32p(int32_t seconds) {
    PlayTime_n32m = seconds;
    PlayTime_NumberBox_tm->setValue(seconds);
}

bool TCaseViewItem::PlayTimeChanged() {
    if (PlayTime_NumberBox_tm->value() == PlayTime_n32m) return false;
    PlayTime_n32m = PlayTime_NumberBox_tm->value();
    return true;
}

bool TCaseViewItem::Checked_b8p() const { return Check_CheckBox_tm->isChecked(); }

void TCaseViewItem::SetChecked_b8p(bool on) { setQuietly(*Check_CheckBox_tm, on); }

void TCaseViewItem::SetSelected_b8p(bool on) {
    Selected_b8m = on;
    update();
}

void TCaseViewItem::SetVisible_WeekItem_b8p(bool on) {
    if (on == weekShown_) return;
    weekShown_ = on;
    for (auto* row : weekRows_) row->setVisible(on);
    resize(kWidth + (on ? kFoldWidth : 0), height());
    SetCutCorner_b8p(true);  // the cut follows the new width
    ShowObjectCaption();
    update();
}

bool TCaseViewItem::GetChecked_WeekItem(uint8_t week) const { return week < 7 && weekRows_[week]->Checked(); }

void TCaseViewItem::SetChecked_WeekItem(uint8_t week, bool on) {
    if (week < 7) weekRows_[week]->SetChecked(on);
}

uint32_t TCaseViewItem::GetPlanTime_WeekItem(uint8_t week) const {
    return week < 7 ? weekRows_[week]->Time_u32p() : 0;
}

void TCaseViewItem::SetPlanTime_WeekItem(uint8_t week, uint32_t seconds) {
    if (week < 7) weekRows_[week]->SetTime_u32p(seconds);
}

QString TCaseViewItem::LookName() const {
    const int state = Selected_b8m ? 3 : MouseEntered_b8m ? 2 : 1;
    return (weekShown_ ? QStringLiteral("ItemBG_Ex_") : QStringLiteral("ItemBG_")) + QString::number(state);
}

void TCaseViewItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage face = skinPicture(LookName());
    if (!face.isNull()) {
        p.drawImage(rect(), face);
        return;
    }
    // Without the skin: the states still tell apart.
    static constexpr int32_t kFaces[3] = {0x4A2E1C, 0x6A4A30, 0xC8862E};
    p.fillRect(rect(), colourOf(kFaces[Selected_b8m ? 2 : MouseEntered_b8m ? 1 : 0]));
}

void TCaseViewItem::mousePressEvent(QMouseEvent* event) {
    if (OnClick && event->button() == Qt::LeftButton) OnClick(*this);
    if (OnItemMouseDown) OnItemMouseDown(*this, *event);
}

void TCaseViewItem::mouseMoveEvent(QMouseEvent* event) {
    if (OnItemMouseMove) OnItemMouseMove(*this, *event);
}

void TCaseViewItem::mouseReleaseEvent(QMouseEvent* event) {
    if (OnItemMouseUp) OnItemMouseUp(*this, *event);
}

void TCaseViewItem::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick && event->button() == Qt::LeftButton) OnDblClick(*this);
}

void TCaseViewItem::enterEvent(QEnterEvent*) {
    MouseEntered_b8m = true;
    update();
}

void TCaseViewItem::leaveEvent(QEvent*) {
    MouseEntered_b8m = false;
    update();
}

// ---- the strip

TCaseListView::TCaseListView(QWidget* parent, TVideoPreviewCaseSet& pictures, const TLanguageManager* language)
    : TScrollBox(parent), pictures_(pictures), language_(language) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BG_Panel_tm = new QWidget(viewport());
    BG_Panel_tm->installEventFilter(this);
    viewport()->installEventFilter(this);
    layoutStrip();
}

// The tiles go with their last reference, before the strip that holds them.
TCaseListView::~TCaseListView() { List_ViewItem_tm.clear(); }

void TCaseListView::SetID_ZRPW_u64p(uint64_t hostId) {
    if (hostId != ID_ZRPW_u64m) Clear_ViewItem();
    ID_ZRPW_u64m = hostId;
}

TCaseViewItem* TCaseListView::Add_ViewItem(int32_t width, int32_t height) {
    auto tile = panel::makeTile<TCaseViewItem>(BG_Panel_tm, width, height, language_);
    tile->Index_n32m = ItemCount_n32p();
    bind(*tile);
    tile->show();
    List_ViewItem_tm.push_back(tile);
    layoutStrip();
    return tile.get();
}

void TCaseListView::unbind(TCaseViewItem& tile) {
    tile.OnClick = nullptr;
    tile.OnDblClick = nullptr;
    tile.OnChecked = nullptr;
    tile.OnExit_PlayTimer = nullptr;
    tile.OnChecked_WeekItem = nullptr;
    tile.OnTimeChanged_WeekItem = nullptr;
    tile.OnWeekItemShow = nullptr;
    tile.OnItemMouseDown = nullptr;
    tile.OnItemMouseMove = nullptr;
    tile.OnItemMouseUp = nullptr;
}

void TCaseListView::bind(TCaseViewItem& tile) {
    tile.OnClick = [this](TCaseViewItem& t) {
        SetItemIndex_n32p(t.Index_n32m);
        if (OnItemClick) OnItemClick(t);
    };
    tile.OnDblClick = [this](TCaseViewItem& t) {
        if (OnItemDblClick) OnItemDblClick(t);
    };
    tile.OnChecked = [this](TCaseViewItem& t, bool& checked) { tileChecked(t, checked); };
    tile.OnExit_PlayTimer = [this](TCaseViewItem& t) { tilePlayTimeLeft(t); };
    tile.OnChecked_WeekItem = [this](TCaseViewItem& t, uint8_t week, bool& checked) { weekChecked(t, week, checked); };
    tile.OnTimeChanged_WeekItem = [this](TCaseViewItem& t, uint8_t week, uint32_t s) { weekTimeChanged(t, week, s); };
    tile.OnWeekItemShow = [this](TCaseViewItem&) { layoutStrip(); };
    tile.OnItemMouseDown = [this](TCaseViewItem& t, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) PointerDown(mapFromGlobal(e.globalPosition().toPoint()), &t);
    };
    tile.OnItemMouseMove = [this](TCaseViewItem&, QMouseEvent& e) {
        PointerMove(mapFromGlobal(e.globalPosition().toPoint()), e.buttons() & Qt::LeftButton);
    };
    tile.OnItemMouseUp = [this](TCaseViewItem&, QMouseEvent&) { PointerUp(); };
}

void TCaseListView::retire(size_t index) {
    auto tile = List_ViewItem_tm[index];
    if (pressedTile_ == tile.get()) pressedTile_ = nullptr;
    // A tile that left the strip reaches it no more: hiding it ends an open
    // edit, and a gesture may keep it after the strip is gone.
    unbind(*tile);
    List_ViewItem_tm.erase(List_ViewItem_tm.begin() + static_cast<std::ptrdiff_t>(index));
    panel::TileGraveyard::instance().retire(tile, &tile->TileLock());
}

bool TCaseListView::Del_ViewItem(int32_t index) {
    if (index < 0 || index >= ItemCount_n32p()) return false;
    retire(static_cast<size_t>(index));
    for (size_t i = 0; i < List_ViewItem_tm.size(); ++i) List_ViewItem_tm[i]->Index_n32m = static_cast<int32_t>(i);
    if (SelectedItem_n32m == index) SelectedItem_n32m = -1;
    else if (SelectedItem_n32m > index) --SelectedItem_n32m;
    layoutStrip();
    return true;
}

bool TCaseListView::Del_ViewItemByID(uint64_t id) {
    for (size_t i = 0; i < List_ViewItem_tm.size(); ++i)
        if (List_ViewItem_tm[i]->ID_u64p() == id) return Del_ViewItem(static_cast<int32_t>(i));
    return false;
}

void TCaseListView::Clear_ViewItem() {
    while (!List_ViewItem_tm.empty()) retire(List_ViewItem_tm.size() - 1);
    SelectedItem_n32m = -1;
    layoutStrip();
}

void TCaseListView::ShowObjectCaption() {
    for (auto& tile : List_ViewItem_tm) tile->ShowObjectCaption();
}

void TCaseListView::SetItemIndex_n32p(int32_t index) {
    if (index < -1 || index >= ItemCount_n32p()) index = -1;
    SelectedItem_n32m = index;
    for (auto& tile : List_ViewItem_tm) tile->SetSelected_b8p(tile->Index_n32m == index);
}

TCaseViewItem* TCaseListView::Get_CaseViewItem(int32_t index) const {
    if (index < 0 || index >= ItemCount_n32p()) return nullptr;
    return List_ViewItem_tm[static_cast<size_t>(index)].get();
}

TCaseViewItem* TCaseListView::ItemByID(uint64_t id) const {
    for (const auto& tile : List_ViewItem_tm)
        if (tile->ID_u64p() == id) return tile.get();
    return nullptr;
}

bool TCaseListView::HasCaseNamed(const std::u16string& name) const {
    return std::any_of(List_ViewItem_tm.begin(), List_ViewItem_tm.end(),
                       [&name](const auto& tile) { return tile->CaseName_s16p() == name; });
}

int TCaseListView::StripLeft() const { return BG_Panel_tm->x(); }

void TCaseListView::fillTile(TCaseViewItem& tile, const RCaseRecord& record) {
    tile.Lock();
    tile.Head_r = record.Head_r;
    tile.SetID_u64p(record.Head_r.ID_u64, pictures_.GetCaseSetPath_Local(ID_ZRPW_u64m));
    tile.SetCaseName_s16p(record.CaseName_s16);
    tile.SetChecked_b8p(record.Head_r.Checked_b8);
    tile.SetPlayTime_n32p(record.Head_r.CycleTime_u16);
    for (uint8_t d = 0; d < 7; ++d) {
        tile.SetChecked_WeekItem(d, record.Head_r.PlanEnabled_ab8[d]);
        tile.SetPlanTime_WeekItem(d, record.Head_r.Plans_au32[d]);
    }
    tile.Unlock();
}

void TCaseListView::DecodeItemListData(int32_t count, std::span<const uint8_t> data) {
    if (count <= 0 || data.empty()) {
        Clear_ViewItem();
        return;
    }
    const auto records = decodeCaseRecords(count, data);
    for (size_t i = 0; i < records.size(); ++i) {
        TCaseViewItem* tile = Get_CaseViewItem(static_cast<int32_t>(i));
        if (!tile) tile = Add_ViewItem(TCaseViewItem::kWidth, TCaseViewItem::kHeight);
        fillTile(*tile, records[i]);
    }
    while (List_ViewItem_tm.size() > records.size()) Del_ViewItem(ItemCount_n32p() - 1);
    layoutStrip();
}

void TCaseListView::DecodeItemData(uint64_t hostId, std::span<const uint8_t> body) {
    if (hostId == 0 || hostId != ID_ZRPW_u64m) return;
    const auto created = decodeCaseCreated(body);
    if (!created) return;
    TCaseViewItem* tile = ItemByID(created->Case.Head_r.ID_u64);
    if (!tile) tile = Add_ViewItem(TCaseViewItem::kWidth, TCaseViewItem::kHeight);
    fillTile(*tile, created->Case);
    if (created->Pixels.empty()) return;
    QImage picture(created->Width_u16, created->Height_u16, QImage::Format_ARGB32);
    const size_t row = size_t{created->Width_u16} * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(picture.height() - 1 - y), created->Pixels.data() + size_t(y) * row, row);
    tile->SetPicture(picture);
    const auto folder = pictures_.GetCaseSetPath_Local(hostId);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = pictures_.CaseImageFile(hostId, created->Case.Head_r.ID_u64);
    auto part = file;
    part += ".part";
    if (!picture.save(QString::fromStdString(part.string()), "BMP")) {
        gLog.warn("%s: case picture not written", part.c_str());
        std::filesystem::remove(part, ec);
        return;
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        gLog.warn("%s: %s", file.c_str(), ec.message().c_str());
        std::filesystem::remove(part, ec);
    }
}

// ---- layout and the pointer

void TCaseListView::layoutStrip() {
    int x = kGap;
    for (auto& tile : List_ViewItem_tm) {
        tile->move(x, kTop);
        x += tile->width() + kGap;
    }
    BG_Panel_tm->resize(std::max(x, 0), height());
    moveStripTo(BG_Panel_tm->x());
}

void TCaseListView::moveStripTo(int left) {
    const int least = std::min(0, width() - BG_Panel_tm->width());
    BG_Panel_tm->move(std::clamp(left, least, 0), 0);
}

// Presses on the strip between the tiles, or beside a short strip, move it too.
bool TCaseListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != BG_Panel_tm && watched != viewport()) return TScrollBox::eventFilter(watched, event);
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return TScrollBox::eventFilter(watched, event);
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton) return false;
            PointerDown(at, nullptr);
            return true;
        case QEvent::MouseMove: PointerMove(at, mouse->buttons() & Qt::LeftButton); return true;
        case QEvent::MouseButtonRelease: PointerUp(); return true;
        default: return false;
    }
}

void TCaseListView::resizeEvent(QResizeEvent* event) {
    TScrollBox::resizeEvent(event);
    layoutStrip();
}

void TCaseListView::wheelEvent(QWheelEvent* event) {
    WheelBy(event->angleDelta().y());
    event->accept();
}

void TCaseListView::WheelBy(int delta) {
    if (delta == 0) return;
    moveStripTo(BG_Panel_tm->x() + (delta > 0 ? kWheelStep : -kWheelStep));
}

void TCaseListView::PointerDown(QPoint at, TCaseViewItem* tile) {
    pointerDown_ = true;
    Moving_BGPanel_b8m = false;
    tileDragged_ = false;
    MousePoint_rm = at;
    stripAtDown_ = BG_Panel_tm->x();
    pressedTile_ = tile;
}

void TCaseListView::PointerMove(QPoint at, bool buttonDown) {
    if (!pointerDown_ || !buttonDown || tileDragged_) return;
    const QPoint moved = at - MousePoint_rm;
    if (!Moving_BGPanel_b8m && pressedTile_ && std::abs(moved.y()) > kDragStart && CanDragItem_b8m &&
        !pressedTile_->Locked() && (DragWhileCasesCycle_b8m || !(commands_.casesCycling && commands_.casesCycling()))) {
        tileDragged_ = true;
        if (commands_.startDrag) commands_.startDrag(*pressedTile_);
        return;
    }
    if (!Moving_BGPanel_b8m) {
        if (std::abs(moved.x()) <= kMoveStart) return;
        Moving_BGPanel_b8m = true;
        if (pressedTile_) pressedTile_->Lock();
    }
    const int distance = moved.x();
    if (std::abs(BG_Panel_tm->x() - (stripAtDown_ + distance)) >= kMoveStep) moveStripTo(stripAtDown_ + distance);
}

void TCaseListView::PointerUp() {
    if (Moving_BGPanel_b8m && pressedTile_) pressedTile_->Unlock();
    pointerDown_ = false;
    Moving_BGPanel_b8m = false;
    tileDragged_ = false;
    pressedTile_ = nullptr;
}

// ---- edits sent to the host

void TCaseListView::tileChecked(TCaseViewItem& tile, bool& checked) {
    if (tile.Locked()) return;
    tile.Head_r.Checked_b8 = checked;
    if (loggedIn() && commands_.checked) commands_.checked(tile.ID_u64p(), checked);
}

void TCaseListView::tilePlayTimeLeft(TCaseViewItem& tile) {
    if (tile.Locked()) return;
    if (tile.PlayTimeBox().value() < kLeastPlayTime) tile.PlayTimeBox().setValue(kLeastPlayTime);
    if (!tile.PlayTimeChanged()) return;
    tile.Head_r.CycleTime_u16 = static_cast<uint16_t>(tile.PlayTime_n32p());
    if (loggedIn() && commands_.playTime) commands_.playTime(tile.ID_u64p(), tile.Head_r.CycleTime_u16);
}

void TCaseListView::weekChecked(TCaseViewItem& tile, uint8_t week, bool& checked) {
    if (week > 6) return;
    if (tile.Locked()) {
        checked = tile.Head_r.PlanEnabled_ab8[week];
        return;
    }
    if (checked) {
        std::vector<viewers::PRPreviewCaseInfo> cases;
        for (const auto& t : List_ViewItem_tm) {
            auto c = std::make_shared<viewers::RPreviewCaseInfo>();
            c->Head_r = t->Head_r;
            cases.push_back(std::move(c));
        }
        if (viewers::weekPlanConflicts(cases, tile.ID_u64p(), week)) {
            checked = false;
            if (commands_.refused) commands_.refused(*this);
            return;
        }
    }
    if (tile.Head_r.PlanEnabled_ab8[week] == checked) return;
    tile.Head_r.PlanEnabled_ab8[week] = checked;
    if (loggedIn() && commands_.weekChecked) commands_.weekChecked(tile.ID_u64p(), week, checked);
}

void TCaseListView::weekTimeChanged(TCaseViewItem& tile, uint8_t week, uint32_t seconds) {
    if (week > 6 || tile.Locked()) return;
    tile.Head_r.Plans_au32[week] = seconds;
    if (loggedIn() && commands_.weekTime) commands_.weekTime(tile.ID_u64p(), week, seconds);
}

}  // namespace console
