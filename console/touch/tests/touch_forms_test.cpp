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
#include <functional>
#include <memory>
#include <optional>

#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/controls/combo_box.h"
#include "console/controls/png_button.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/cases/cycle_team_form.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/splitforms/window_spliter_form.h"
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
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

struct FormsRig {
    // loggedIn: the link logs in to the fake server before the host is made.
    explicit FormsRig(bool loggedIn = false) {
        testsupport::widgetApp();
        reply.touch = true;
        server.setReply(reply);
        testsupport::writeLanguageLibrary(dir.path());
        language = std::make_unique<TLanguageManager>(dir.path());
        language->SetCurrentLanguageID_u32p(1033);
        touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        link = std::make_unique<touch::TQDMX_MessageManager>(s);
        if (loggedIn) {
            loginOk = link->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw");
            align.Align(*link);
        }
        host = std::make_unique<touch::TTouchHost>(touch::TTouchHost::Settings{dir.path() / "Touch", link.get(), &align});
        TMainForm::Settings settings;
        settings.manager = &host->Hosts();
        settings.language = language.get();
        settings.variant = RWindowVariant::oneHost([] { return common::TRect{}; });
        touch::hookTouchForms(settings.hooks, forms, *host, link.get(), language.get());
        window = std::make_unique<TMainForm>(std::move(settings));
        host->Sync();
        host->Hosts().SetZRPWInfo_Current_prp(host->Record());
    }
    ~FormsRig() {
        window.reset();
        host.reset();
        link.reset();
    }

    // Clicks the button; whether a modal Form was open, which is then closed.
    // whileOpen runs once with the form before it is closed.
    template <class Form>
    bool opensModally(QAbstractButton* button, const std::function<void(Form&)>& whileOpen = {}) {
        bool seen = false;
        QTimer poll;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* f = dynamic_cast<Form*>(modal)) {
                seen = true;
                if (whileOpen) whileOpen(*f);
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
    console_test::FakeReply reply;
    console_test::FakeControlServer server;
    bool loginOk = false;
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

TEST(TouchForms, TheSystemManagerKeepsItsHeightWithoutACurrentHost) {
    FormsRig rig;
    rig.host->Hosts().SetZRPWInfo_Current_prp(nullptr);
    rig.window->SystemManager_Button_tc->click();
    ASSERT_TRUE(rig.forms.systemManager);
    EXPECT_EQ(rig.forms.systemManager->height(), TSystemManagerForm::kHeight);
    rig.forms.systemManager->hide();
    rig.host->Hosts().SetZRPWInfo_Current_prp(rig.host->Record());
    rig.window->SystemManager_Button_tc->click();
    EXPECT_EQ(rig.forms.systemManager->height(), TSystemManagerForm::kHeight);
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

// Opened by the button, the modal form is re-captioned while it is open.
template <class Form>
void expectModalFormRecaptioned(QAbstractButton* (*buttonOf)(TMainForm&)) {
    FormsRig rig;
    QStringList before, after;
    EXPECT_TRUE(rig.opensModally<Form>(buttonOf(*rig.window), [&](Form& form) {
        before = captionsOf(form);
        rig.language->SetCurrentLanguageID_u32p(1031);
        touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
        after = captionsOf(form);
    }));
    EXPECT_TRUE(allIn(before, "1033:")) << before.join(' ').toStdString();
    EXPECT_TRUE(allIn(after, "1031:")) << after.join(' ').toStdString();
}

TEST(TouchForms, ANewLanguageRecaptionsTheOpenCameraForm) {
    expectModalFormRecaptioned<TVideoDeviceSetForm>([](TMainForm& w) -> QAbstractButton* {
        return w.VideoDeviceManager_Button_tc;
    });
}

TEST(TouchForms, ANewLanguageRecaptionsTheOpenDepotForm) {
    expectModalFormRecaptioned<TMaterialDepotManagerForm>([](TMainForm& w) -> QAbstractButton* {
        return w.MaterialDepotManager_Button_tc;
    });
}

// The forms other areas open over the window (the cases' and the mirror's).
TEST(TouchForms, ANewLanguageRecaptionsTheOtherAreasOpenForms) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>(FormsRig&)> make;
    };
    const Case cases[] = {
        {"cycle teams",
         [](FormsRig& rig) -> std::unique_ptr<QDialog> {
             return std::make_unique<TViewerCycleTeamForm>(rig.window.get(), RTeamFormSources{}, nullptr,
                                                           rig.language.get());
         }},
        {"window splitter",
         [](FormsRig& rig) -> std::unique_ptr<QDialog> {
             TWindowSpliterForm::Links links;
             links.form.language = rig.language.get();
             return std::make_unique<TWindowSpliterForm>(std::move(links), rig.window.get());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormsRig rig;
        auto form = c.make(rig);
        form->setModal(false);
        form->show();
        ASSERT_TRUE(allIn(captionsOf(*form), "1033:")) << captionsOf(*form).join(' ').toStdString();
        rig.language->SetCurrentLanguageID_u32p(1031);
        touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
        EXPECT_TRUE(allIn(captionsOf(*form), "1031:")) << captionsOf(*form).join(' ').toStdString();
    }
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

namespace {

uint64_t u64At(const std::vector<uint8_t>& m, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v |= uint64_t{m[at + i]} << (8 * i);
    return v;
}

}  // namespace

TEST(TouchForms, AFormsCommandReachesTheServerFromTheTouchConsoleWithTheLinksLogin) {
    struct Case {
        const char* name;
        uint16_t subType;
        std::function<void(FormsRig&)> act;
    };
    const Case cases[] = {
        {"a new title", 542,
         [](FormsRig& rig) {
             rig.window->ScrollTitle_Button_tc->click();
             ASSERT_TRUE(rig.forms.titles);
             rig.forms.titles->Add_Button_tcClick();
         }},
        {"the background cleared", 538,
         [](FormsRig& rig) {
             rig.window->SystemManager_Button_tc->click();
             ASSERT_TRUE(rig.forms.systemManager);
             rig.forms.systemManager->ClearBackground_Button_tcClick();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormsRig rig(true);
        ASSERT_TRUE(rig.loginOk);
        ASSERT_TRUE(rig.link->Logined_b8p());
        c.act(rig);
        std::optional<std::vector<uint8_t>> got;
        EXPECT_TRUE(testsupport::waitFor(
            [&] {
                for (const auto& m : rig.server.received())
                    if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == c.subType) got = m;
                return got.has_value();
            },
            20s));
        ASSERT_TRUE(got);
        ASSERT_GE(got->size(), 32u);
        EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
        EXPECT_EQ(RMessageHead_Head::read(*got)->Recevier_e16, kComponentControlServer);
        EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
    }
}
