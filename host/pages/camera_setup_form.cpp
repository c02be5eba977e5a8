/*
 * Lets the user edit a private copy of the camera list, edit_, through a tree of devices and
 * channels and a column of edits. Each change method finds its target through the tree's current
 * row, changes edit_ and calls fillTree, which rebuilds the rows because they hold indices into
 * edit_. Selecting a row flows the other way, from the device into the edits. Nothing reaches the
 * device manager until OK saves the copy, and the other parts are told only after that save
 * succeeds.
 */
#include "host/pages/camera_setup_form.h"

#include <QSignalBlocker>

#include <algorithm>

#include "common/base/window_messages.h"
#include "host/panel/kit/language_text.h"
#include "platform/log.h"

namespace pages {
namespace {
const platform::Log gLog("cameras");

using contents::RVideoDevice;
using contents::RVideoDevice_Channel;

// The device's index in edit_. Channel rows carry their device's index too, so selectedDevice
// works from either kind of row.
constexpr int kDeviceRole = Qt::UserRole;
constexpr int kChannelRole = Qt::UserRole + 1;  // the channel's index in its device, -1 on a device row

std::u16string wide(const QString& text) { return text.toStdU16String(); }
QString shown(const std::u16string& text) { return QString::fromStdU16String(text); }

std::optional<uint32_t> ipValue(const QString& text) { return contents::deviceAddressValue(text.toStdString()); }
QString ipText(uint32_t value) { return QString::fromStdString(contents::deviceAddressText(value)); }

// Appends a channel numbered one above the highest in use: with 0, 1 and 4 the new one is 5, so
// gaps are not filled. A device without channels starts at 0.
void addChannelTo(RVideoDevice& device, std::u16string name, std::u16string mainUrl, std::u16string subUrl) {
    uint16_t number = 0;
    for (const auto& channel : device.Channels_pr) number = std::max<uint16_t>(number, channel->Head_r.Channel_u16 + 1);
    auto channel = std::make_unique<RVideoDevice_Channel>();
    channel->Head_r.DeviceID_u64 = device.Head_r.DeviceID_u64;
    channel->Head_r.Channel_u16 = number;
    channel->Name_pc16 = std::move(name);
    channel->URL_Main_pc16 = std::move(mainUrl);
    channel->URL_Sub_pc16 = std::move(subUrl);
    // DeleteChannel finds the owning list through this pointer. It stays valid when edit_ grows,
    // because the list holds pointers and the device itself does not move.
    channel->VideoDevice_pr = &device;
    device.Channels_pr.push_back(std::move(channel));
}
}  // namespace

// Copies the manager's list before the tree is filled from it. The widgets are members that also
// have the form as Qt parent; they are destroyed before the QDialog base, and so leave its child
// list before it would delete them.
TVideoDeviceSetForm::TVideoDeviceSetForm(contents::TVideoDeviceManager& devices, FPost postToPanel, QWidget* parent,
                                         const TLanguageManager* language)
    : QDialog(parent), devices_(devices), post_(std::move(postToPanel)), tree_(this), online_(this), protocol_(this) {
    for (const auto& device : devices_.List_VideoDevice_tp()) edit_.push_back(contents::CopyVideoDevice(device.get()));
    for (auto* edit : {&name_, &ip_, &port_, &user_, &password_, &channelName_, &mainUrl_, &subUrl_})
        edit->setParent(this);
    password_.setEchoMode(QLineEdit::Password);
    // Entries are added in protocol order, so the box's current index is the protocol index that
    // selectionChanged and readDeviceEdits convert to and from a device kind.
    for (size_t i = 0; i < contents::kProtocolCount; ++i)
        protocol_.addItem(shown(contents::GetProtocolName_ByProtocolIndex(static_cast<int32_t>(i))));
    tree_.setHeaderHidden(true);
    // The buttons drop the bool the methods return, so a refused change simply leaves the list as
    // it was. The online row is read at the click, not here.
    const std::pair<QPushButton*, std::function<void()>> buttons[] = {
        {&addDevice_, [this] { AddDevice(); }},
        {&addOnline_, [this] { AddOnlineDevice(online_.currentRow()); }},
        {&modifyDevice_, [this] { ModifyDevice(); }},
        {&deleteDevice_, [this] { DeleteDevice(); }},
        {&addChannel_, [this] { AddChannel(); }},
        {&deleteChannel_, [this] { DeleteChannel(); }},
        {&ok_, [this] { OK_Button_tcClick(); }},
        {&cancel_, [this] { Cancel_Button_tcClick(); }},
    };
    for (const auto& [button, action] : buttons) {
        button->setParent(this);
        connect(button, &QPushButton::clicked, this, action);
    }
    connect(&tree_, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
    for (auto& label : labels_) label.setParent(this);
    fillTree();
    fillOnline();
    placeParts();
    showCaptions(language);
}

void TVideoDeviceSetForm::showCaptions(const TLanguageManager* language) {
    auto text = [language](int32_t item) { return panel::languageText(language, item); };
    setWindowTitle(text(1822));
    // The edits' names: device name, address, port, user, password, protocol,
    // then the channel's name and its two streams.
    constexpr int32_t kLabelItems[] = {97, 37, 38, 391, 104, 1820, 1966, 489, 490};
    // Stops the build when a label is added without its text, or the reverse.
    static_assert(std::size(kLabelItems) == std::tuple_size_v<decltype(labels_)>);
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i].setText(text(kLabelItems[i]) + QStringLiteral(": "));
    const std::pair<QPushButton*, int32_t> buttons[] = {
        {&addDevice_, 1967},  {&addOnline_, 1821},     {&modifyDevice_, 586}, {&deleteDevice_, 1968},
        {&addChannel_, 1969}, {&deleteChannel_, 1970}, {&ok_, 32},            {&cancel_, 33},
    };
    for (const auto& [button, item] : buttons) button->setText(text(item));
}

void TVideoDeviceSetForm::placeParts() {
    resize(860, 480);
    tree_.setGeometry(8, 8, 300, 300);
    online_.setGeometry(8, 316, 300, 120);
    int y = 8;
    size_t label = 0;
    // Each call takes the next label, so the rows below must come in the order of kLabelItems and
    // number no more than labels_ holds. Rows are 30 apart: the sixth, the protocol box, lands at
    // y = 158.
    auto row = [&](QWidget& field) {
        labels_[label++].setGeometry(316, y, 120, 24);
        field.setGeometry(440, y, 250, 24);
        y += 30;
    };
    for (auto* edit : {&name_, &ip_, &port_, &user_, &password_}) row(*edit);
    row(protocol_);
    for (auto* edit : {&channelName_, &mainUrl_, &subUrl_}) row(*edit);
    y = 8;
    for (auto* button : {&addDevice_, &addOnline_, &modifyDevice_, &deleteDevice_, &addChannel_, &deleteChannel_}) {
        button->setGeometry(700, y, 152, 28);
        y += 34;
    }
    ok_.setGeometry(640, 440, 100, 30);
    cancel_.setGeometry(752, 440, 100, 30);
}

void TVideoDeviceSetForm::fillTree() {
    // The device in hand stays selected, so channels can be added one after another.
    const auto* keep = selectedDevice();
    // Clearing the tree and setting its current item would otherwise run selectionChanged, which
    // would replace what the user has typed with the stored values. The kept device is looked up
    // above, while the old rows still exist.
    const QSignalBlocker quiet(tree_);
    tree_.clear();
    for (size_t d = 0; d < edit_.size(); ++d) {
        auto* top = new QTreeWidgetItem(&tree_, {shown(edit_[d]->Name_pc16)});
        top->setData(0, kDeviceRole, static_cast<qulonglong>(d));
        top->setData(0, kChannelRole, -1);
        for (size_t c = 0; c < edit_[d]->Channels_pr.size(); ++c) {
            auto* item = new QTreeWidgetItem(top, {shown(edit_[d]->Channels_pr[c]->Name_pc16)});
            item->setData(0, kDeviceRole, static_cast<qulonglong>(d));
            item->setData(0, kChannelRole, static_cast<int>(c));
        }
        // The device's own row becomes current even if one of its channels was selected before the
        // rebuild.
        if (edit_[d].get() == keep) tree_.setCurrentItem(top);
    }
    tree_.expandAll();
}

void TVideoDeviceSetForm::fillOnline() {
    online_.clear();
    for (const auto* device : devices_.GetVideoDevice_NewOnline())
        online_.addItem(ipText(device->Head_r.IPValue_u32) + ":" + QString::number(device->Head_r.Port_u16));
}

// The row's index is checked against edit_ as it is now, since a delete shortens the list before
// the tree is rebuilt. Null means no current row or an index past the end.
RVideoDevice* TVideoDeviceSetForm::selectedDevice() const {
    const auto* item = tree_.currentItem();
    if (!item) return nullptr;
    const auto d = item->data(0, kDeviceRole).toULongLong();
    return d < edit_.size() ? edit_[d].get() : nullptr;
}

// Null on a device row too, whose channel index is -1.
RVideoDevice_Channel* TVideoDeviceSetForm::selectedChannel() const {
    auto* device = selectedDevice();
    const int c = tree_.currentItem() ? tree_.currentItem()->data(0, kChannelRole).toInt() : -1;
    if (!device || c < 0 || static_cast<size_t>(c) >= device->Channels_pr.size()) return nullptr;
    return device->Channels_pr[static_cast<size_t>(c)].get();
}

// Fills only the device edits; the channel edits keep their text. A channel row shows the device
// it belongs to.
void TVideoDeviceSetForm::selectionChanged() {
    const auto* device = selectedDevice();
    if (!device) return;
    name_.setText(shown(device->Name_pc16));
    ip_.setText(ipText(device->Head_r.IPValue_u32));
    port_.setText(QString::number(device->Head_r.Port_u16));
    user_.setText(shown(device->UserName_pc16));
    // A negative index selects the first protocol instead of leaving the box empty.
    protocol_.setCurrentIndex(std::max(0, contents::GetProtocolIndex_ByDeviceKind(device->Head_r.DeviceKind_e16)));
    // Clearing also keeps a password typed for one device from being given to the next one
    // modified.
    password_.clear();  // a stored password is never shown
}

// Makes every check before the first write, so a refused input leaves the device untouched; this
// matters in ModifyDevice, which passes a device already in edit_. Ports 1 to 65535 pass, while 0,
// 65536 and text that is no number are refused.
bool TVideoDeviceSetForm::readDeviceEdits(RVideoDevice& device, bool keepEmptyPassword) const {
    const auto ip = ipValue(ip_.text());
    bool portOk = false;
    const uint port = port_.text().trimmed().toUInt(&portOk);
    if (name_.text().trimmed().isEmpty() || !ip || !portOk || port == 0 || port > 65535) return false;
    device.Name_pc16 = wide(name_.text().trimmed());
    device.Head_r.IPValue_u32 = *ip;
    // Written from the parsed value, not the typed text, so the host and the numeric address
    // agree.
    device.Host_pc16 = wide(ipText(*ip));
    device.Head_r.Port_u16 = static_cast<uint16_t>(port);
    device.Head_r.DeviceKind_e16 = contents::GetDeviceKind_ByProtocolIndex(protocol_.currentIndex());
    device.UserName_pc16 = wide(user_.text());
    // An empty edit is skipped only when the caller asks to keep the password; AddDevice does not,
    // so its new device may have an empty one.
    if (!password_.text().isEmpty() || !keepEmptyPassword) {
        device.Password_pc16 = wide(password_.text());
        // The sealed form belongs to the password just replaced, so it must not stay beside the
        // new one.
        device.SealedPassword_.clear();
    }
    return true;
}

// One above the highest id in the edited copy, not in the manager's list, so two devices added
// before OK get different ids. Ids 1, 2 and 7 give 8, and an empty list gives 1.
uint64_t TVideoDeviceSetForm::nextDeviceId() const {
    uint64_t id = 0;
    for (const auto& device : edit_) id = std::max(id, device->Head_r.DeviceID_u64);
    return id + 1;
}

// The device is built outside the list and joins it only once the edits pass, so a refusal drops
// it without a trace.
bool TVideoDeviceSetForm::AddDevice() {
    auto device = std::make_unique<RVideoDevice>();
    device->Head_r.DeviceID_u64 = nextDeviceId();
    if (!readDeviceEdits(*device, false)) return false;
    edit_.push_back(std::move(device));
    fillTree();
    return true;
}

bool TVideoDeviceSetForm::AddOnlineDevice(int row) {
    const auto found = devices_.GetVideoDevice_NewOnline();
    // The row serves as an index because fillOnline adds one item per entry, in list order. Qt
    // gives -1 when no row is current, which is refused here.
    if (row < 0 || static_cast<size_t>(row) >= found.size()) return false;
    const auto& online = *found[static_cast<size_t>(row)];
    // User name and password are not taken from the online entry; they can be set afterwards
    // through ModifyDevice.
    auto device = std::make_unique<RVideoDevice>();
    device->Head_r.DeviceID_u64 = nextDeviceId();
    device->Head_r.IPValue_u32 = online.Head_r.IPValue_u32;
    device->Head_r.Port_u16 = online.Head_r.Port_u16;
    device->Head_r.DeviceKind_e16 = online.Head_r.DeviceKind_e16;
    // An entry without a host is named by its address, so that its row in the tree has a text.
    device->Name_pc16 = online.Host_pc16.empty() ? wide(ipText(online.Head_r.IPValue_u32)) : online.Host_pc16;
    device->Host_pc16 = online.Host_pc16;
    device->Mask_pc16 = online.Mask_pc16;
    device->Gateway_pc16 = online.Gateway_pc16;
    device->URL_pc16 = online.URL_pc16;
    // Names count from 1, so Channel_u16 0 is shown as "1". The stored number comes from
    // addChannelTo, in the order of this list.
    for (const auto& url : online.ChanelURLs_pr)
        addChannelTo(*device, wide(QString::number(url.Channel_u16 + 1)), url.URL_Main_pc16, url.URL_Sub_pc16);
    edit_.push_back(std::move(device));
    fillTree();
    return true;
}

// Changes the device in place, so its id and channels stay.
bool TVideoDeviceSetForm::ModifyDevice() {
    auto* device = selectedDevice();
    if (!device || !readDeviceEdits(*device, true)) return false;
    fillTree();
    return true;
}

bool TVideoDeviceSetForm::DeleteDevice() {
    auto* device = selectedDevice();
    if (!device) return false;
    // The pointer is dead after this line. fillTree looks the selection up again by index: with
    // the middle one of three devices deleted, index 1 finds the former third.
    std::erase_if(edit_, [device](const auto& d) { return d.get() == device; });
    fillTree();
    return true;
}

bool TVideoDeviceSetForm::AddChannel() {
    auto* device = selectedDevice();
    // The sub stream may stay empty; a name and a main stream are required.
    if (!device || channelName_.text().trimmed().isEmpty() || mainUrl_.text().trimmed().isEmpty()) return false;
    addChannelTo(*device, wide(channelName_.text().trimmed()), wide(mainUrl_.text().trimmed()),
                 wide(subUrl_.text().trimmed()));
    fillTree();
    return true;
}

bool TVideoDeviceSetForm::DeleteChannel() {
    auto* channel = selectedChannel();
    if (!channel) return false;
    // Erasing destroys the channel, so its owner's list is fetched through it before the erase
    // begins.
    std::erase_if(channel->VideoDevice_pr->Channels_pr, [channel](const auto& c) { return c.get() == channel; });
    fillTree();
    return true;
}

bool TVideoDeviceSetForm::OK_Button_tcClick() {
    // Saving comes first: on failure nobody has been told of a change, and edit_ still holds every
    // edit for another try.
    if (!devices_.Save_VideoDevice(edit_)) {
        gLog.warn("the camera file could not be written; the form stays open");
        return false;
    }
    devices_.Refresh();
    devices_.Reload_ToCWP();
    devices_.Reload_ToQFW();
    devices_.Do_VideoDeviceList_ToBXOG();
    // The panel is told after the reloads, and not at all when the form was made without a post
    // function.
    if (post_) post_(kMsgDeviceStates, 0, 1);
    accept();
    return true;
}

}  // namespace pages
