// The cameras in the main window: the channel list is the camera page's
// view, and the camera button opens the settings form modally only with a
// current host.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "console/multi/cameras/main_form_cameras.h"
#include "host/panel/kit/button.h"
#include "console/multi/tests/manager_rig.h"
#include "testsupport/wait.h"

namespace {

struct WindowRig : console_test::ManagerRig {
    QApplication& app = testsupport::guiApp();
    std::unique_ptr<console::TConsoleCameras> cameras;
    std::unique_ptr<console::TMainForm> form;
    WindowRig() {
        make();
        cameras = console::makeConsoleCameras(*manager, nullptr);
        console::RMainFormHooks hooks;
        console::hookCameras(hooks, *cameras, *manager, nullptr);
        form = std::make_unique<console::TMainForm>(console::TMainForm::Settings{manager.get(), nullptr, nullptr, hooks});
        console::showCameraList(*form, *cameras);
    }
    ~WindowRig() {
        form.reset();
        cameras.reset();
    }
    // Clicks the camera button; the form it opened (its size), or nothing.
    std::optional<QSize> clickCameraButton() {
        std::optional<QSize> seen;
        QTimer poll;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* f = dynamic_cast<console::TVideoDeviceSetForm*>(modal)) {
                seen = f->size();
                f->reject();
            } else if (auto* other = qobject_cast<QDialog*>(modal);
                       other && std::chrono::steady_clock::now() > giveUp) {
                other->reject();  // some other box: the case fails instead of hanging
            }
        });
        poll.start(20);
        form->VideoDeviceManager_Button_tc->click();
        return seen;
    }
};

TEST(MainFormCameras, TheChannelListIsTheCameraPagesView) {
    WindowRig rig;
    EXPECT_EQ(rig.form->SourceView(console::ESourcePage::VideoDevice), rig.cameras->List());
    EXPECT_EQ(rig.cameras->List()->parentWidget(), rig.form->FunctionItems_Panel_tc);
}

TEST(MainFormCameras, TheCameraButtonOpensTheFormOnlyWithACurrentHost) {
    WindowRig rig;
    rig.form->show();
    EXPECT_FALSE(rig.clickCameraButton());
    auto host = console_test::host(7, u"127.0.0.1");
    rig.manager->AddZRPW(host);
    rig.manager->SetZRPWInfo_Current_prp(host);
    const auto opened = rig.clickCameraButton();
    ASSERT_TRUE(opened) << "no modal camera form";
    EXPECT_EQ(*opened, QSize(console::TVideoDeviceSetForm::kWidth, console::TVideoDeviceSetForm::kHeight));
}

}  // namespace
