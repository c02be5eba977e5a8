// The forms the touch console's window opens from its right bar, on a link
// that is not logged in: each opens without a login, the cameras' form
// always; a new language re-captions the window and every open form, also
// with the system manager never opened, and the system manager's language
// box follows the language only when it lists it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <memory>

#include "common/config/language_manager.h"
#include "console/controls/combo_box.h"
#include "console/controls/png_button.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/titles/scroll_title_form.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_forms.h"
#include "console/touch/touch_host.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/label.h"
#include "testsupport/language_tree.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

using namespace console;

namespace {

struct FormsRig {
    FormsRig() {
        testsupport::widgetApp();
        testsupport::writeLanguageLibrary(dir.path());
        language = std::make_unique<TLanguageManager>(dir.path());
        language->SetCurrentLanguageID_u32p(1033);
        touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        link = std::make_unique<touch::TQDMX_MessageManager>(s);
        host = std::make_unique<touch::TTouchHost>(touch::TTouchHost::Settings{dir.path() / "Touch", link.get(), &align});
        TMainForm::Settings settings;
        settings.manager = &host->Hosts();
        settings.language = language.get();
        settings.variant = RWindowVariant::oneHost([] { return common::TRect{}; });
        touch::hookTouchForms(settings.hooks, forms, *host, link.get(), language.get());
        window = std::make_unique<TMainForm>(std::move(settings));
    }
    ~FormsRig() {
        window.reset();
        host.reset();
        link.reset();
    }

    // Clicks the button; whether a modal Form was open, which is then closed.
    template <class Form>
    bool opensModally(QAbstractButton* button) {
        bool seen = false;
        QTimer poll;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* f = dynamic_cast<Form*>(modal)) {
                seen = true;
                static_cast<QDialog*>(f)->reject();
            } else if (auto* other = qobject_cast<QDialog*>(modal);
                       other && std::chrono::steady_clock::now() > giveUp) {
                other->reject();  // some other box: the case fails instead of hanging
            }
        });
        poll.start(20);
        button->click();
        return seen;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<TLanguageManager> language;
    std::unique_ptr<touch::TQDMX_MessageManager> link;
    touch::TAutoAlignSplicing align;
    std::unique_ptr<touch::TTouchHost> host;
    touch::TTouchForms forms;
    std::unique_ptr<TMainForm> window;
};

// The language-numbered captions of a form's labels and buttons.
QStringList captionsOf(const QWidget& form) {
    QStringList texts;
    for (const auto* label : form.findChildren<QLabel*>())
        if (label->text().contains(':')) texts << label->text();
    for (const auto* button : form.findChildren<QAbstractButton*>())
        if (button->text().contains(':')) texts << button->text();
    return texts;
}

bool allIn(const QStringList& texts, const QString& prefix) {
    if (texts.isEmpty()) return false;
    for (const auto& t : texts)
        if (!t.startsWith(prefix)) return false;
    return true;
}

}  // namespace

TEST(TouchForms, EachButtonOpensItsFormWithoutALogin) {
    FormsRig rig;
    ASSERT_FALSE(rig.link->Logined_b8p());
    EXPECT_TRUE(rig.opensModally<TMaterialDepotManagerForm>(rig.window->MaterialDepotManager_Button_tc));
    EXPECT_TRUE(rig.opensModally<TVideoDeviceSetForm>(rig.window->VideoDeviceManager_Button_tc));
    rig.window->ScrollTitle_Button_tc->click();
    ASSERT_TRUE(rig.forms.titles);
    EXPECT_TRUE(rig.forms.titles->isVisible());
    rig.window->SystemManager_Button_tc->click();
    ASSERT_TRUE(rig.forms.systemManager);
    EXPECT_TRUE(rig.forms.systemManager->isVisible());
}

TEST(TouchForms, TheCameraFormOpensEachTimeLoggedOutOrWithoutACurrentHost) {
    FormsRig rig;
    rig.host->Hosts().SetZRPWInfo_Current_prp(nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(rig.opensModally<TVideoDeviceSetForm>(rig.window->VideoDeviceManager_Button_tc)) << i;
}

TEST(TouchForms, ANewLanguageRecaptionsTheOpenFormsAlsoWithTheSystemManagerClosed) {
    FormsRig rig;
    rig.window->ScrollTitle_Button_tc->click();
    ASSERT_TRUE(rig.forms.titles);
    ASSERT_TRUE(allIn(captionsOf(*rig.forms.titles), "1033:")) << captionsOf(*rig.forms.titles).join(' ').toStdString();
    ASSERT_FALSE(rig.forms.systemManager);
    rig.language->SetCurrentLanguageID_u32p(1031);
    touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
    EXPECT_EQ(rig.window->PageButtons[0]->Caption_tp()->text(), QStringLiteral("1031:515"));
    EXPECT_TRUE(allIn(captionsOf(*rig.forms.titles), "1031:")) << captionsOf(*rig.forms.titles).join(' ').toStdString();
}

TEST(TouchForms, TheLanguageBoxFollowsOnlyALanguageItLists) {
    struct Case {
        const char* name;
        int keptItems;  // the box's items left before the new language; -1: all
        int expectedIndex;
    };
    // 1031 is the library's second language, index 1.
    const Case cases[] = {{"listed", -1, 1}, {"outside the box", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormsRig rig;
        rig.window->SystemManager_Button_tc->click();
        ASSERT_TRUE(rig.forms.systemManager);
        auto* box = rig.forms.systemManager->Language_ComboBox_tc;
        ASSERT_EQ(box->count(), 2);
        ASSERT_EQ(box->currentIndex(), 0);
        if (c.keptItems >= 0)
            while (box->count() > c.keptItems) box->removeItem(box->count() - 1);
        rig.language->SetCurrentLanguageID_u32p(1031);
        touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
        EXPECT_EQ(box->currentIndex(), c.expectedIndex);
        EXPECT_EQ(box->Tag, 0);
        EXPECT_EQ(rig.language->GetCurrentLanguageID_u32p(), 1031u);
        EXPECT_TRUE(allIn(captionsOf(*rig.forms.systemManager), "1031:"))
            << captionsOf(*rig.forms.systemManager).join(' ').toStdString();
    }
}
