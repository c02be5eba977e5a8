#pragma once
// The current host's camera list for editing: the cameras, the selected
// camera's channels, and the devices the host found online that the list
// does not hold yet. Every row owns a deep copy (or points into one), so
// nothing outside the form changes until Save sends the whole list to the
// host (253), which stores it and pushes it back to every console. The
// password column shows a mask: typing replaces the password, a cell left
// alone keeps it, and no password is ever logged. Main thread only.
#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/multi/cameras/video_device_manager.h"
#include "console/multi/splitforms/mirror_form.h"

class QLabel;

namespace panel {
class TButton;
class TFDListView;
class TPanel;
}  // namespace panel

namespace console {

class TMemo;

class TVideoDeviceSetForm : public QDialog {
public:
    static constexpr int kWidth = 1615;
    static constexpr int kHeight = 800;
    // Camera columns, then channel columns.
    enum { kIP, kPort, kUserName, kPassword, kProtocol };
    enum { kChannelNumber, kChannelName, kCameraKind };
    // What the password cell shows for a stored password.
    static const QString kPasswordMask;

    TVideoDeviceSetForm(TVideoDeviceManager& devices, TMirrorFormLinks links, QWidget* mainForm = nullptr);
    ~TVideoDeviceSetForm() override;

    // The captions again, in the language now current.
    void ShowObjectCaption() { showCaptions(); }

    // The operator's actions (the buttons call them).
    void AddCamera();
    void DeleteCamera();
    void SelectCamera(int row);  // -1: none; the camera left is written back first
    void AddChannel();
    void DeleteChannel();
    void SelectChannel(int row);
    void SearchAndAdd();
    void AddFound();
    void CancelSearch();
    // Commits the row being edited and sends the list; the form closes with
    // OK. False when the list did not go whole (the form stays).
    bool Save();

    // The copy behind a camera row, in row order.
    contents::RVideoDevice* Camera(int row) const;
    contents::RVideoDevice* SelectedCamera() const { return camera_; }
    contents::VideoDeviceList EditedList() const;  // copies of what Save would send

    panel::TFDListView* VideoDevice_LocalSet_ListView_tc = nullptr;
    panel::TFDListView* Channel_LocalSet_ListView_tc = nullptr;
    panel::TFDListView* VideoDevice_OnlineSearch_ListView_tc = nullptr;
    panel::TPanel* BG_Channel_Panel_tc = nullptr;
    panel::TPanel* BG_Search_Panel_tc = nullptr;
    panel::TPanel* BG_Channel_URL_Panel_tc = nullptr;
    TMemo* MainURL_Channel_Memo_tc = nullptr;
    TMemo* SubURL_Channel_Memo_tc = nullptr;
    panel::TButton* AddCamera_Button_tc = nullptr;
    panel::TButton* DeleteCamera_Button_tc = nullptr;
    panel::TButton* SearchAdd_Button_tc = nullptr;
    panel::TButton* AddChannel_Button_tc = nullptr;
    panel::TButton* DeleteChannel_Button_tc = nullptr;
    panel::TButton* AddFound_Button_tc = nullptr;
    panel::TButton* CancelSearch_Button_tc = nullptr;
    panel::TButton* Save_Button_tc = nullptr;
    panel::TButton* Close_Button_tc = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void showCaptions();
    QString text(int32_t number) const;
    QString cameraKindText(uint8_t kind) const;
    uint8_t cameraKindOf(const QString& text) const;
    int addCameraRow(std::unique_ptr<contents::RVideoDevice> device);
    void showCamera(int row);
    void leaveCamera();
    void leaveChannel();
    void fillChannels();
    void showUrlPanel();
    int rowOf(const contents::RVideoDevice* device) const;
    std::u16string newChannelName();
    void cameraEdited(int row, int column, const QString& text);

    TVideoDeviceManager& devices_;
    TMirrorFormLinks links_;
    QWidget* mainForm_;
    TFormDrag drag_;
    std::vector<std::unique_ptr<contents::RVideoDevice>> copies_;
    // The search list's own copies, so a new online list changes nothing here.
    std::vector<contents::RVideoDevice_Online> found_;
    contents::RVideoDevice* camera_ = nullptr;            // the selected camera's copy
    contents::RVideoDevice_Channel* channel_ = nullptr;   // the selected channel, in camera_
    uint32_t channelNames_ = 0;
    QLabel* mainUrlLabel_ = nullptr;
    QLabel* subUrlLabel_ = nullptr;
    bool filling_ = false;  // the form itself changes the lists: no selection events
};

// The main window's camera button: the current host's cameras, modally,
// until the form closes; nothing without a current host.
int OpenVideoDeviceSetForm(TVideoDeviceManager& devices, const PZRPWInfo& host, TMirrorFormLinks links,
                           QWidget* mainForm);

}  // namespace console
