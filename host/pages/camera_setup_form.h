#pragma once
// The camera set-up form: the host's cameras with their channels and the new
// ones camwatch found. Every change is made on a copy of the list; OK saves
// it and tells camwatch, the sub-controller, the control server and the
// panel, Cancel leaves everything as it was. The password edit is masked and
// never shows a stored password: left empty, a modify keeps the old one.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "host/contents/video_device_manager.h"
#include "host/panel/kit/combo_box.h"

class TLanguageManager;

namespace pages {

class TVideoDeviceSetForm : public QDialog {
public:
    using FPost = std::function<void(int message, int64_t wParam, int64_t lParam)>;

    // Captions are the language's texts (empty without a language).
    TVideoDeviceSetForm(contents::TVideoDeviceManager& devices, FPost postToPanel, QWidget* parent = nullptr,
                        const TLanguageManager* language = nullptr);

    // The device edits as typed; false (nothing added) without a name or a valid IPv4 address and port.
    bool AddDevice();
    // The new online device of the row of the online list, with its channels.
    bool AddOnlineDevice(int row);
    // The selected device takes the edits; an empty password keeps its password.
    bool ModifyDevice();
    bool DeleteDevice();
    // To the selected device (or the device of the selected channel): the channel edits.
    bool AddChannel();
    bool DeleteChannel();
    // Saves, reloads and tells everyone; false (the form stays) when the file cannot be written.
    bool OK_Button_tcClick();
    void Cancel_Button_tcClick() { reject(); }

    const contents::VideoDeviceList& Edited() const { return edit_; }
    QTreeWidget& Device_TreeView_tc() { return tree_; }
    QListWidget& NewOnline_ListView_tc() { return online_; }
    QLineEdit& Name_Edit_tc() { return name_; }
    QLineEdit& IP_Edit_tc() { return ip_; }
    QLineEdit& Port_Edit_tc() { return port_; }
    panel::TComboBox& Protocol_ComboBox_tc() { return protocol_; }
    QLineEdit& User_Edit_tc() { return user_; }
    QLineEdit& Password_Edit_tc() { return password_; }
    QLineEdit& ChannelName_Edit_tc() { return channelName_; }
    QLineEdit& MainURL_Edit_tc() { return mainUrl_; }
    QLineEdit& SubURL_Edit_tc() { return subUrl_; }

private:
    void fillTree();
    void fillOnline();
    void selectionChanged();
    contents::RVideoDevice* selectedDevice() const;
    contents::RVideoDevice_Channel* selectedChannel() const;
    bool readDeviceEdits(contents::RVideoDevice& device, bool keepEmptyPassword) const;
    uint64_t nextDeviceId() const;
    void placeParts();
    void showCaptions(const TLanguageManager* language);

    contents::TVideoDeviceManager& devices_;
    FPost post_;
    contents::VideoDeviceList edit_;
    QTreeWidget tree_;
    QListWidget online_;
    QLineEdit name_, ip_, port_, user_, password_, channelName_, mainUrl_, subUrl_;
    panel::TComboBox protocol_;
    QPushButton addDevice_, addOnline_, modifyDevice_, deleteDevice_, addChannel_, deleteChannel_, ok_, cancel_;
    // One per edit above and the protocol box, in that order.
    std::array<QLabel, 9> labels_;
};

}  // namespace pages
