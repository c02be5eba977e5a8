/*
 * Lets an operator edit deep copies of the manager's cameras in a frameless dialog and sends the
 * whole list back on Save. copies_ owns the records; the rows, camera_ and channel_ hold plain
 * pointers into them. Address, port, user name, channel and URL texts reach a record when it is
 * left, through leaveCamera and leaveChannel, so selecting, deleting and saving go through these
 * first, while password and protocol edits are written at once. filling_ is set while the code
 * changes rows itself, so that the lists' selection signals do not start those steps again.
 */
#include "console/multi/cameras/video_device_set_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

#include "common/base/arithmetic_function.h"
#include "console/controls/memo.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/panel.h"

namespace console {
namespace {

using contents::RVideoDevice;
using contents::RVideoDevice_Channel;

// Red is the low byte: 16513267 is 0xFBF8F3, which makeList splits into red 0xF3, green 0xF8 and
// blue 0xFB.
constexpr int32_t kFormColour = 16513267;
constexpr int kRowHeight = 34;
constexpr int kTitleHeight = 44;
// The protocols an operator may choose; pushed devices of other kinds keep theirs.
constexpr int32_t kChoosableProtocols = 4;
// Caption numbers indexed by camera kind 0 to 2, so their order matters.
constexpr int32_t kCameraKindTexts[] = {138, 137, 140};

std::u16string wide(const QString& text) { return text.toStdU16String(); }
QString shown(const std::u16string& text) { return QString::fromStdU16String(text); }

std::optional<uint32_t> ipValue(const QString& text) { return contents::deviceAddressValue(text.toStdString()); }
QString ipText(uint32_t value) { return QString::fromStdString(contents::deviceAddressText(value)); }

// Gives 1 for an empty or non-numeric text. It does not limit the range: "70000" stays 70000 and
// "0" stays 0, and the callers clamp.
int numberOr1(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 1;
}

// The password cell's editor shows dots; the list's own editor does the rest.
class MaskedCellDelegate : public QStyledItemDelegate {
public:
    // inner is not owned. It is the list's own delegate and has to live as long as this object,
    // whose parent is that same list.
    MaskedCellDelegate(QAbstractItemDelegate* inner, QObject* parent) : QStyledItemDelegate(parent), inner_(inner) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = inner_->createEditor(parent, option, index);
        // The cast gives null for an editor that is not a line edit, or for no editor, and the
        // result is then passed on unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setEchoMode(QLineEdit::Password);
        return editor;
    }
    // This and the next two hand over to the inner delegate; the base class versions would bypass
    // what the list's delegate does when it loads and stores a cell.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        inner_->setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        inner_->setModelData(editor, model, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return inner_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* inner_;
};

panel::TFDListView* makeList(QWidget* parent, const QRect& at) {
    auto* list = new panel::TFDListView(parent);
    list->setGeometry(at);
    list->SetCheckBoxes(true);
    list->SetRowHeight(kRowHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    list->setFont(font);
    // The colour is 0x00BBGGRR.
    const QColor colour(kFormColour & 0xFF, (kFormColour >> 8) & 0xFF, (kFormColour >> 16) & 0xFF);
    list->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; }").arg(colour.name()));
    return list;
}

// Rows to act on: the checked ones, else the selected one.
std::vector<int> rowsToAct(const panel::TFDListView& list) {
    // The rows come out in ascending order, so a caller that deletes has to go through them
    // backwards.
    std::vector<int> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Checked(i)) rows.push_back(i);
    if (rows.empty()) {
        // Without a current item the index is -1, and the result stays empty.
        const int selected = list.indexOfTopLevelItem(list.currentItem());
        if (selected >= 0) rows.push_back(selected);
    }
    return rows;
}

}  // namespace

// A fixed text, so the cell does not show how long the password is.
const QString TVideoDeviceSetForm::kPasswordMask = QStringLiteral("******");

// The widgets have to exist before showCaptions and addCameraRow use them, so build() comes first.
TVideoDeviceSetForm::TVideoDeviceSetForm(TVideoDeviceManager& devices, TMirrorFormLinks links, QWidget* mainForm)
    : QDialog(mainForm), devices_(devices), links_(std::move(links)), mainForm_(mainForm) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    build();
    showCaptions();
    // Keeps a row that becomes current during filling from being selected, so the form opens with
    // no camera chosen.
    filling_ = true;
    // The form owns these copies, so a list pushed while it is open does not change or free what
    // its rows point to.
    for (auto& copy : devices_.CopyVideoDevices()) addCameraRow(std::move(copy));
    filling_ = false;
}

TVideoDeviceSetForm::~TVideoDeviceSetForm() {
    // The rows point into the copies: the lists go first.
    filling_ = true;
    // Left to Qt, the lists would be deleted by the QDialog base, after the member copies_ and its
    // records are already gone.
    delete VideoDevice_LocalSet_ListView_tc;
    delete Channel_LocalSet_ListView_tc;
    delete VideoDevice_OnlineSearch_ListView_tc;
}

QString TVideoDeviceSetForm::text(int32_t number) const { return mirrorText(links_, number); }

QString TVideoDeviceSetForm::cameraKindText(uint8_t kind) const {
    // A kind above 2 shows as kind 0, the value fillChannels also writes into the record.
    const QString t = text(kCameraKindTexts[kind <= 2 ? kind : 0]);
    // Without a language the three would read alike.
    return t.isEmpty() ? QString::number(kind <= 2 ? kind : 0) : t;
}

// Reverses cameraKindText by comparing the same captions, so it depends on the texts being those
// the cells were filled with. Whatever is neither the text of 0 nor of 1 counts as 2.
uint8_t TVideoDeviceSetForm::cameraKindOf(const QString& t) const {
    if (t == cameraKindText(0)) return 0;
    if (t == cameraKindText(1)) return 1;
    return 2;
}

void TVideoDeviceSetForm::build() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x1E, 0x2C, 0x3C));
    setPalette(colours);
    setAutoFillBackground(true);

    VideoDevice_LocalSet_ListView_tc = makeList(this, {10, kTitleHeight, 810, 680});
    QStringList protocols;
    for (int32_t i = 0; i < kChoosableProtocols; ++i) protocols << shown(contents::GetProtocolName_ByProtocolIndex(i));
    auto* cameras = VideoDevice_LocalSet_ListView_tc;
    // The order of these calls fixes the column numbers, which kIP to kProtocol have to match. The
    // port's range of 1 to 65535 is the one leaveCamera clamps to.
    cameras->AddColumn({text(37), 200, panel::EFDEditorKind::Edit});
    cameras->AddColumn({text(38), 80, panel::EFDEditorKind::SpinEdit, false, false, {}, {}, 1, 65535});
    cameras->AddColumn({text(391), 150, panel::EFDEditorKind::Edit});
    cameras->AddColumn({text(104), 150, panel::EFDEditorKind::Edit});
    cameras->AddColumn({text(1820), 200, panel::EFDEditorKind::ComboBox, false, false, protocols});
    // The list's present delegate is wrapped, not replaced, so the password column edits like the
    // others apart from the hidden text.
    cameras->setItemDelegateForColumn(kPassword, new MaskedCellDelegate(cameras->itemDelegate(), cameras));
    cameras->OnColumnEdited = [this](panel::TFDListView&, int row, int column, const QString& t) {
        cameraEdited(row, column, t);
    };
    // When no item is current the index is -1, which SelectCamera takes as leaving the open
    // camera.
    QObject::connect(cameras, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!filling_) SelectCamera(VideoDevice_LocalSet_ListView_tc->indexOfTopLevelItem(current));
    });

    BG_Channel_Panel_tc = new panel::TPanel(this);
    BG_Channel_Panel_tc->setGeometry(830, kTitleHeight, 775, 680);
    BG_Channel_Panel_tc->show();
    Channel_LocalSet_ListView_tc = makeList(BG_Channel_Panel_tc, {0, 0, 580, 400});
    QStringList kinds;
    for (uint8_t k = 0; k <= 2; ++k) kinds << cameraKindText(k);
    auto* channels = Channel_LocalSet_ListView_tc;
    channels->AddColumn({text(41), 100, panel::EFDEditorKind::SpinEdit, false, false, {}, {}, 1, 65535});
    channels->AddColumn({text(97), 300, panel::EFDEditorKind::Edit});
    channels->AddColumn({text(43), 150, panel::EFDEditorKind::ComboBox, false, false, kinds});
    channels->show();
    QObject::connect(channels, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!filling_) SelectChannel(Channel_LocalSet_ListView_tc->indexOfTopLevelItem(current));
    });

    BG_Channel_URL_Panel_tc = new panel::TPanel(BG_Channel_Panel_tc);
    BG_Channel_URL_Panel_tc->setGeometry(0, 410, 580, 270);
    mainUrlLabel_ = new QLabel(BG_Channel_URL_Panel_tc);
    mainUrlLabel_->setGeometry(0, 0, 580, 24);
    MainURL_Channel_Memo_tc = new TMemo(BG_Channel_URL_Panel_tc);
    MainURL_Channel_Memo_tc->setGeometry(0, 26, 580, 100);
    subUrlLabel_ = new QLabel(BG_Channel_URL_Panel_tc);
    subUrlLabel_->setGeometry(0, 136, 580, 24);
    SubURL_Channel_Memo_tc = new TMemo(BG_Channel_URL_Panel_tc);
    SubURL_Channel_Memo_tc->setGeometry(0, 162, 580, 100);
    // Stays hidden until showUrlPanel finds a selected camera of kind 3.
    BG_Channel_URL_Panel_tc->hide();

    BG_Search_Panel_tc = new panel::TPanel(this);
    BG_Search_Panel_tc->setGeometry(10, kTitleHeight, kWidth - 20, 740);
    VideoDevice_OnlineSearch_ListView_tc = makeList(BG_Search_Panel_tc, {0, 0, kWidth - 20, 680});
    auto* search = VideoDevice_OnlineSearch_ListView_tc;
    search->SetCheckBoxes(false);
    for (const auto& [number, width] : {std::pair{37, 400}, {38, 150}, {465, 150}, {1820, 580}})
        search->AddColumn({text(number), width, panel::EFDEditorKind::Edit, true});
    search->show();

    const auto button = [](QWidget* parent, int x, int y, std::function<void()> click) {
        auto* b = new panel::TButton(parent);
        b->setGeometry(x, y, 150, 40);
        b->show();
        // The button itself is the context object, so the connection ends with it.
        QObject::connect(b, &QPushButton::clicked, b, std::move(click));
        return b;
    };
    AddCamera_Button_tc = button(this, 10, 740, [this] { AddCamera(); });
    DeleteCamera_Button_tc = button(this, 170, 740, [this] { DeleteCamera(); });
    SearchAdd_Button_tc = button(this, 330, 740, [this] { SearchAndAdd(); });
    AddChannel_Button_tc = button(BG_Channel_Panel_tc, 600, 0, [this] { AddChannel(); });
    DeleteChannel_Button_tc = button(BG_Channel_Panel_tc, 600, 50, [this] { DeleteChannel(); });
    AddFound_Button_tc = button(BG_Search_Panel_tc, 0, 690, [this] { AddFound(); });
    CancelSearch_Button_tc = button(BG_Search_Panel_tc, 160, 690, [this] { CancelSearch(); });
    Save_Button_tc = button(this, kWidth - 330, 740, [this] { Save(); });
    Close_Button_tc = button(this, kWidth - 170, 740, [this] { reject(); });
    // Hidden until SearchAndAdd has something to show, as it lies over the camera list.
    BG_Search_Panel_tc->hide();
    VideoDevice_LocalSet_ListView_tc->show();
}

void TVideoDeviceSetForm::showCaptions() {
    setWindowTitle(text(1823));
    for (const auto& [b, number] : {std::pair{AddCamera_Button_tc, 321}, {DeleteCamera_Button_tc, 12},
                                    {SearchAdd_Button_tc, 1821}, {AddChannel_Button_tc, 321},
                                    {DeleteChannel_Button_tc, 12}, {AddFound_Button_tc, 321},
                                    {CancelSearch_Button_tc, 33}, {Save_Button_tc, 99}, {Close_Button_tc, 4}})
        b->setText(text(number));
    mainUrlLabel_->setText(text(489) + QStringLiteral(" URL"));
    subUrlLabel_->setText(text(490) + QStringLiteral(" URL"));
}

// The pointer stays good while rows are added: copies_ holds unique_ptrs, so a growing vector
// moves the pointers and not the records.
RVideoDevice* TVideoDeviceSetForm::Camera(int row) const {
    return static_cast<RVideoDevice*>(VideoDevice_LocalSet_ListView_tc->Data(row));
}

// A null device skips the loop and gives -1.
int TVideoDeviceSetForm::rowOf(const RVideoDevice* device) const {
    for (int i = 0; device && i < VideoDevice_LocalSet_ListView_tc->Count(); ++i)
        if (Camera(i) == device) return i;
    return -1;
}

// Reflects the records as they are now: texts in the selected row that wait for leaveCamera are
// not in it.
contents::VideoDeviceList TVideoDeviceSetForm::EditedList() const {
    contents::VideoDeviceList out;
    for (const auto& c : copies_) out.push_back(contents::CopyVideoDevice(c.get()));
    return out;
}

// Each caller sets filling_ around this. The row gets its pointer before showCamera, which finds
// the record through Camera(row), and before the move empties device.
int TVideoDeviceSetForm::addCameraRow(std::unique_ptr<RVideoDevice> device) {
    auto* list = VideoDevice_LocalSet_ListView_tc;
    const int row = list->AddRow(ipText(device->Head_r.IPValue_u32));
    list->SetData(row, device.get());
    copies_.push_back(std::move(device));
    showCamera(row);
    return row;
}

void TVideoDeviceSetForm::showCamera(int row) {
    auto* list = VideoDevice_LocalSet_ListView_tc;
    const RVideoDevice* d = Camera(row);
    if (!d) return;
    list->SetCellText(row, kIP, ipText(d->Head_r.IPValue_u32));
    // Port 0 shows as 1, and becomes 1 in the record once the camera has been selected and left.
    list->SetCellText(row, kPort, QString::number(std::max<int>(1, d->Head_r.Port_u16)));
    list->SetCellText(row, kUserName, shown(d->UserName_pc16));
    list->SetCellText(row, kPassword, d->Password_pc16.empty() ? QString() : kPasswordMask);
    // Set as it stands: a pushed kind outside the choosable four still shows its name.
    const QSignalBlocker quiet(list);
    const QString protocol = shown(contents::GetProtocolName_ByDeviceKind(d->Head_r.DeviceKind_e16));
    list->topLevelItem(row)->setText(kProtocol, protocol);
}

// Handles the two columns that cannot wait for leaveCamera: the password, because its cell goes
// back to the mask, and the protocol, because the URL panel depends on it.
void TVideoDeviceSetForm::cameraEdited(int row, int column, const QString& t) {
    RVideoDevice* d = Camera(row);
    if (!d) return;
    if (column == kPassword) {
        // Typing replaces the password; the cell goes back to the mask.
        d->Password_pc16 = wide(t);
        // Emptied together with the change, so nothing kept from the former password stays in the
        // record.
        d->SealedPassword_.clear();
        VideoDevice_LocalSet_ListView_tc->SetCellText(row, kPassword, t.isEmpty() ? QString() : kPasswordMask);
    } else if (column == kProtocol) {
        const uint16_t kind = contents::GetDeviceKind_ByProtocolName(wide(t));
        // A name without a known kind leaves the record's kind as it was.
        if (kind != contents::kUnknownDeviceKind) d->Head_r.DeviceKind_e16 = kind;
        // The panel belongs to the selected camera, so an edit to another one does not touch it.
        if (d == camera_) showUrlPanel();
    }
}

void TVideoDeviceSetForm::showUrlPanel() {
    // Kind 3 is the one the protocol name RTSP stands for, and the one whose channels show their
    // own URLs.
    BG_Channel_URL_Panel_tc->setVisible(camera_ && camera_->Head_r.DeviceKind_e16 == 3);
}

// Writes the selected row's cells into its record and deselects it. It frees no record, so
// pointers held by the caller stay valid.
void TVideoDeviceSetForm::leaveCamera() {
    if (!camera_) return;
    // Has to come first: it reads the channel rows that are cleared further down.
    leaveChannel();
    const int row = rowOf(camera_);
    auto* list = VideoDevice_LocalSet_ListView_tc;
    if (row >= 0) {
        const QString ip = list->CellText(row, kIP).trimmed();
        // Both texts mean no address. Host text and IP value are reset together so that they
        // cannot disagree.
        if (ip.isEmpty() || ip == QStringLiteral("0.0.0.0")) {
            camera_->Host_pc16.clear();
            camera_->Head_r.IPValue_u32 = 0;
        } else {
            // The text is kept even when it is no numeric address; the IP value is then 0.
            camera_->Host_pc16 = wide(ip);
            camera_->Head_r.IPValue_u32 = ipValue(ip).value_or(0);
        }
        // The password is not read back here: its cell holds the mask, which would overwrite the
        // real one.
        camera_->UserName_pc16 = wide(list->CellText(row, kUserName));
        // "0" and an empty cell become 1, and "70000" becomes 65535.
        camera_->Head_r.Port_u16 = uint16_t(std::clamp(numberOr1(list->CellText(row, kPort)), 1, 65535));
        // A visit changes no kind: 51 shows as the name of 50.
        const QString protocol = list->CellText(row, kProtocol);
        // The record changes only if the cell's name differs from the name of its present kind.
        // For 51 both are HIK_H264, so 51 stays; looking the name up would turn it into 50.
        if (protocol != shown(contents::GetProtocolName_ByDeviceKind(camera_->Head_r.DeviceKind_e16))) {
            const uint16_t kind = contents::GetDeviceKind_ByProtocolName(wide(protocol));
            if (kind != contents::kUnknownDeviceKind) camera_->Head_r.DeviceKind_e16 = kind;
        }
    }
    // Clearing can change the current item, and the handler would then call SelectChannel in the
    // middle of leaving.
    filling_ = true;
    Channel_LocalSet_ListView_tc->Clear();
    filling_ = false;
    camera_ = nullptr;
    BG_Channel_URL_Panel_tc->hide();
}

void TVideoDeviceSetForm::SelectCamera(int row) {
    RVideoDevice* next = Camera(row);
    // Choosing the selected camera again neither writes it back nor reloads its channels. A null
    // next goes on, so row -1 leaves the open camera.
    if (next == camera_ && next) return;
    leaveCamera();
    camera_ = next;
    if (!camera_) return;
    {
        filling_ = true;
        auto* list = VideoDevice_LocalSet_ListView_tc;
        // A click has already made the row current; a call from code, as in Save, has not.
        // filling_ keeps this from calling SelectCamera again.
        if (list->indexOfTopLevelItem(list->currentItem()) != row) list->setCurrentItem(list->topLevelItem(row));
        filling_ = false;
    }
    // Both calls read camera_, so they follow its assignment.
    fillChannels();
    showUrlPanel();
}

// Needs camera_ to be set. The rows get pointers to records that the camera owns.
void TVideoDeviceSetForm::fillChannels() {
    auto* list = Channel_LocalSet_ListView_tc;
    filling_ = true;
    list->Clear();
    for (auto& c : camera_->Channels_pr) {
        // Changes the record itself, so merely opening a camera turns an unknown camera kind into
        // 0.
        if (c->Head_r.CameraKind_u8 > 2) c->Head_r.CameraKind_u8 = 0;
        const int row = list->AddRow(QString::number(c->Head_r.Channel_u16));
        list->SetData(row, c.get());
        // Number 0 shows as 1, and is stored as 1 when the channel is selected and left.
        list->SetCellText(row, kChannelNumber, QString::number(std::max<int>(1, c->Head_r.Channel_u16)));
        list->SetCellText(row, kChannelName, shown(c->Name_pc16));
        list->SetCellText(row, kCameraKind, cameraKindText(c->Head_r.CameraKind_u8));
    }
    filling_ = false;
}

void TVideoDeviceSetForm::leaveChannel() {
    if (!channel_) return;
    auto* list = Channel_LocalSet_ListView_tc;
    int row = -1;
    // The row is found by its record and not by the current item, which after a click is already
    // the next channel.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Data(i) == channel_) row = i;
    if (row >= 0) {
        // Same limits as the camera's port: numbers end up between 1 and 65535.
        channel_->Head_r.Channel_u16 = uint16_t(std::clamp(numberOr1(list->CellText(row, kChannelNumber)), 1, 65535));
        channel_->Name_pc16 = wide(list->CellText(row, kChannelName));
        channel_->Head_r.CameraKind_u8 = cameraKindOf(list->CellText(row, kCameraKind));
        channel_->URL_Main_pc16 = wide(MainURL_Channel_Memo_tc->toPlainText());
        channel_->URL_Sub_pc16 = wide(SubURL_Channel_Memo_tc->toPlainText());
    }
    // Emptied even when the row was not found, so the URLs of one channel cannot be written into
    // the next.
    MainURL_Channel_Memo_tc->clear();
    SubURL_Channel_Memo_tc->clear();
    channel_ = nullptr;
}

void TVideoDeviceSetForm::SelectChannel(int row) {
    auto* next = static_cast<RVideoDevice_Channel*>(Channel_LocalSet_ListView_tc->Data(row));
    // Returning early keeps URL text that is typed but not yet stored; loading the memos again
    // would overwrite it.
    if (next == channel_ && next) return;
    leaveChannel();
    channel_ = next;
    if (!channel_) return;
    auto* list = Channel_LocalSet_ListView_tc;
    if (list->indexOfTopLevelItem(list->currentItem()) != row) {
        filling_ = true;
        list->setCurrentItem(list->topLevelItem(row));
        filling_ = false;
    }
    MainURL_Channel_Memo_tc->setPlainText(shown(channel_->URL_Main_pc16));
    SubURL_Channel_Memo_tc->setPlainText(shown(channel_->URL_Sub_pc16));
}

// The counter goes on for the life of the form, so a name is not handed out twice even after its
// channel is deleted. With Ch_1 already in the host's list, the first new channel gets Ch_2.
std::u16string TVideoDeviceSetForm::newChannelName() {
    const auto taken = [this](const std::u16string& name) {
        for (const auto& d : copies_)
            for (const auto& c : d->Channels_pr)
                if (c->Name_pc16 == name) return true;
        return false;
    };
    // A device still being built is not in copies_ yet, so its channels are kept apart by the
    // counter alone.
    std::u16string name;
    do name = u"Ch_" + wide(QString::number(++channelNames_));
    while (taken(name));
    return name;
}

void TVideoDeviceSetForm::AddCamera() {
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.Sign_n32 = contents::kVideoDeviceSign;
    d->Head_r.Port_u16 = 80;
    d->Head_r.DeviceKind_e16 = 0;
    d->Head_r.DeviceID_u64 = TArithmeticFunction::CreateID();
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = d->Head_r.DeviceID_u64;
    c->Head_r.Channel_u16 = 1;
    // The record is on the heap, so this pointer stays right when d is moved into copies_.
    c->VideoDevice_pr = d.get();
    c->Name_pc16 = newChannelName();
    d->Channels_pr.push_back(std::move(c));
    // Adding a row leaves the present selection and its unsaved cells as they are.
    filling_ = true;
    addCameraRow(std::move(d));
    filling_ = false;
}

void TVideoDeviceSetForm::DeleteCamera() {
    // The rows are collected before leaveCamera, and nothing is deselected when there is nothing
    // to delete.
    auto rows = rowsToAct(*VideoDevice_LocalSet_ListView_tc);
    if (rows.empty()) return;
    // Done while the row and record still exist, since camera_ and channel_ may point into a
    // camera about to go.
    leaveCamera();
    filling_ = true;
    // Highest row first, so the remaining numbers stay valid: for rows 0 and 2, deleting 0 first
    // would turn 2 into 1.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        // The pointer is read before the row goes, and the record is freed after it, so no row
        // points to freed memory.
        RVideoDevice* d = Camera(row);
        VideoDevice_LocalSet_ListView_tc->DeleteRow(row);
        std::erase_if(copies_, [d](const auto& c) { return c.get() == d; });
    }
    // Qt may make a neighbouring row current after a delete. With camera_ null, a click on that
    // row would raise no change signal and select nothing.
    VideoDevice_LocalSet_ListView_tc->setCurrentItem(nullptr);
    filling_ = false;
}

void TVideoDeviceSetForm::AddChannel() {
    if (!camera_) return;
    auto c = std::make_unique<RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = camera_->Head_r.DeviceID_u64;
    // Counted from the rows and not from the highest number: with only channel 3 left, the next
    // one gets 2.
    c->Head_r.Channel_u16 = uint16_t(Channel_LocalSet_ListView_tc->Count() + 1);
    c->VideoDevice_pr = camera_;
    c->Name_pc16 = newChannelName();
    // Taken before the move, after which c is null.
    RVideoDevice_Channel* added = c.get();
    camera_->Channels_pr.push_back(std::move(c));
    auto* list = Channel_LocalSet_ListView_tc;
    filling_ = true;
    const int row = list->AddRow(QString::number(added->Head_r.Channel_u16));
    list->SetData(row, added);
    list->SetCellText(row, kChannelName, shown(added->Name_pc16));
    list->SetCellText(row, kCameraKind, cameraKindText(0));
    filling_ = false;
}

void TVideoDeviceSetForm::DeleteChannel() {
    if (!camera_) return;
    auto* list = Channel_LocalSet_ListView_tc;
    auto rows = rowsToAct(*list);
    if (rows.empty()) return;
    // Stores the open channel and nulls channel_ while its record still exists; the records of
    // deleted rows are freed at the end of this method.
    leaveChannel();
    filling_ = true;
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) list->DeleteRow(row);
    list->setCurrentItem(nullptr);
    filling_ = false;
    // The chain is what the rows hold, in their order; numbers stay as they were.
    std::vector<std::unique_ptr<RVideoDevice_Channel>> kept;
    for (int i = 0; i < list->Count(); ++i) {
        // An entry already moved to kept is null and so cannot match a later row.
        auto it = std::find_if(camera_->Channels_pr.begin(), camera_->Channels_pr.end(),
                               [&](const auto& c) { return c.get() == list->Data(i); });
        if (it != camera_->Channels_pr.end()) kept.push_back(std::move(*it));
    }
    // The assignment destroys the records left in the old vector, which are those whose rows were
    // deleted.
    camera_->Channels_pr = std::move(kept);
}

void TVideoDeviceSetForm::SearchAndAdd() {
    auto found = devices_.GetVideoDevice_NewOnline();
    if (found.empty()) return;
    // The panel's own snapshot: AddFound adds these records even if the host pushes another online
    // list in the meantime.
    found_ = std::move(found);
    auto* list = VideoDevice_OnlineSearch_ListView_tc;
    list->Clear();
    for (const auto& o : found_) {
        const int row = list->AddRow(ipText(o.Head_r.IPValue_u32));
        const QSignalBlocker quiet(list);
        auto* item = list->topLevelItem(row);
        item->setText(1, QString::number(o.Head_r.Port_u16));
        item->setText(2, QString::number(o.Head_r.ChannelCount_u16));
        item->setText(3, shown(contents::GetProtocolName_ByDeviceKind(o.Head_r.DeviceKind_e16)));
    }
    BG_Search_Panel_tc->show();
    // The panel shares its corner with the camera list, so it has to be brought to the front to
    // cover it.
    BG_Search_Panel_tc->raise();
}

void TVideoDeviceSetForm::AddFound() {
    std::vector<contents::RVideoDevice_Online> found;
    // Takes the snapshot out of found_, so the same devices cannot be added twice.
    found.swap(found_);
    filling_ = true;
    for (const auto& o : found) {
        auto d = std::make_unique<RVideoDevice>();
        d->Head_r.DeviceKind_e16 = o.Head_r.DeviceKind_e16;
        d->Head_r.IPValue_u32 = o.Head_r.IPValue_u32;
        d->Head_r.Port_u16 = o.Head_r.Port_u16;
        d->Head_r.DeviceID_u64 = TArithmeticFunction::CreateID();
        // A count of 2 gives channels 1 and 2, and a count of 0 gives none. At 65535 the 16-bit n
        // wraps to 0, which still passes the first test, so n != 0 is what ends the loop.
        for (uint16_t n = 1; n <= o.Head_r.ChannelCount_u16 && n != 0; ++n) {
            auto c = std::make_unique<RVideoDevice_Channel>();
            c->Head_r.DeviceID_u64 = d->Head_r.DeviceID_u64;
            c->Head_r.Channel_u16 = n;
            c->VideoDevice_pr = d.get();
            c->Name_pc16 = newChannelName();
            d->Channels_pr.push_back(std::move(c));
        }
        addCameraRow(std::move(d));
    }
    filling_ = false;
    // Also the normal end of adding: it empties the search list and hides the panel.
    CancelSearch();
}

void TVideoDeviceSetForm::CancelSearch() {
    found_.clear();
    VideoDevice_OnlineSearch_ListView_tc->Clear();
    BG_Search_Panel_tc->hide();
}

bool TVideoDeviceSetForm::Save() {
    // Looked up now because leaveCamera sets camera_ to null.
    const int row = rowOf(camera_);
    // Brings the cells and URLs of the open row into copies_; without it the last edits would be
    // missing from the message.
    leaveCamera();
    if (!devices_.SendVideoDevices(copies_)) {
        // After a failed send the form stays open with the same camera selected. With none
        // selected before, row is -1 and none is selected now.
        SelectCamera(row);
        return false;
    }
    accept();
    return true;
}

void TVideoDeviceSetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (mainForm_) {
        // Without a main form there is no centring, and just the bounds from links_ apply.
        const QRect main = mainForm_->frameGeometry();
        move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    }
    // Runs after the move, so a centred form that sticks out is still pulled back inside.
    keepFormInside(*this, links_);
}

void TVideoDeviceSetForm::mousePressEvent(QMouseEvent* event) {
    // Global positions are used because the form moves under the pointer, which shifts local ones
    // during the drag.
    if (event->button() == Qt::LeftButton) drag_.press(event->globalPosition().toPoint());
    QDialog::mousePressEvent(event);
}

void TVideoDeviceSetForm::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(*this, event->globalPosition().toPoint(), event->buttons(), links_);
    QDialog::mouseMoveEvent(event);
}

// Blocks until the form is closed and returns its dialog result; the form and its copies are gone
// by then. The host is tested for null alone, and the login is checked when saving.
int OpenVideoDeviceSetForm(TVideoDeviceManager& devices, const PZRPWInfo& host, TMirrorFormLinks links,
                           QWidget* mainForm) {
    if (!host) return QDialog::Rejected;
    TVideoDeviceSetForm form(devices, std::move(links), mainForm);
    return form.exec();
}

}  // namespace console
