// The forms the touch console's window opens from its right bar, on a link
// that is not logged in: each opens without a login, the cameras' form
// always; a new language re-captions the window and every open form, also
// with the system manager never opened, and the system manager's language
// box follows the language only when it lists it. In the whole window at the
// fake server: the splitter and the templates act on the wall as the touch
// console, and the host's camera pushes fill the camera page and form; with
// the real host: a camera list saved from the form comes back onto the page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/controls/png_button.h"
#include "console/multi/cameras/camera_channel_list.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/cycle_team_form.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/splitforms/viewer_splits_templates_form.h"
#include "console/multi/splitforms/window_spliter_form.h"
#include "console/multi/titles/scroll_title_form.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_forms.h"
#include "console/touch/touch_host.h"
#include "console/touch/tests/camera_pushes.h"
#include "console/touch/tests/linked_window.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/pages/window_page.h"
#include "host/viewers/splits/split_templates.h"
#include "console/multi/tests/staged_host.h"
#include "platform/process.h"
#include "testsupport/bytes_at.h"
#include "testsupport/language_tree.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

// Clicks the button; whether a modal Form was open, which is then closed.
// whileOpen runs once with the form before it is closed.
template <class Form>
bool opensModally(QAbstractButton* button, const std::function<void(Form&)>& whileOpen = {}) {
    bool seen = false;
    // The click below does not return while a modal form runs its own event loop, so whatever is
    // done to the form has to come from this timer, which that loop keeps firing.
    QTimer poll;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The lambda captures locals by reference. That holds because the timer is itself a local: it
    // is destroyed on return, and the connection goes with it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal widget yet the pointer is null, both casts give null and the tick does
        // nothing, so a form that takes several ticks to appear is still caught.
        if (auto* f = dynamic_cast<Form*>(modal)) {
            seen = true;
            if (whileOpen) whileOpen(*f);
            // Called through QDialog, where reject is public, so it also compiles for a form that
            // declares its own reject with narrower access. The cast requires Form to derive from
            // QDialog.
            static_cast<QDialog*>(f)->reject();
        } else if (auto* other = qobject_cast<QDialog*>(modal);
                   other && std::chrono::steady_clock::now() > giveUp) {
            other->reject();  // some other box: the case fails instead of hanging
        }
    });
    poll.start(20);
    button->click();
    // A button that opens nothing returns from the click at once, and the result is then false
    // without the 20 seconds being waited for.
    return seen;
}

// The touch console's window with its link, host and forms, but without the touch main window
// around them. The constructor builds them in the order they need each other: server reply,
// language, link, optional login, host, hooks, window. Cases that leave loggedIn false get a link
// that has never logged in.
struct FormsRig {
    // loggedIn: the link logs in to the fake server before the host is made.
    explicit FormsRig(bool loggedIn = false) {
        testsupport::widgetApp();
        reply.touch = true;
        server.setReply(reply);
        testsupport::writeLanguageLibrary(dir.path());
        language = std::make_unique<TLanguageManager>(dir.path());
        // The starting language. Captions of the test library begin with the language's number, so
        // the cases look for "1033:" before a change and "1031:" after it.
        language->SetCurrentLanguageID_u32p(1033);
        touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        link = std::make_unique<touch::TQDMX_MessageManager>(s);
        if (loggedIn) {
            // Kept for the case to assert on, since a fatal gtest assertion returns from its
            // function with a value-less return statement that a constructor cannot use.
            loginOk = link->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw");
            align.Align(*link);
        }
        host = std::make_unique<touch::TTouchHost>(touch::TTouchHost::Settings{dir.path() / "Touch", link.get(), &align});
        TMainForm::Settings settings;
        settings.manager = &host->Hosts();
        settings.language = language.get();
        settings.variant = RWindowVariant::oneHost([] { return common::TRect{}; });
        // The hooks have to be filled in before the settings are moved into the window on the next
        // line; afterwards this local no longer holds them.
        touch::hookTouchForms(settings.hooks, forms, *host, link.get(), language.get());
        window = std::make_unique<TMainForm>(std::move(settings));
        host->Sync();
        // Makes the touch console's one host the current one, after Sync has run with the window
        // in place. Cases that need no current host set it back to null themselves.
        host->Hosts().SetZRPWInfo_Current_prp(host->Record());
    }
    ~FormsRig() {
        // Users go before what they point at: the window works on the host's Hosts(), and the host
        // holds the link. Left to the members' own order, the forms would go before the host.
        window.reset();
        host.reset();
        link.reset();
    }

    template <class Form>
    bool opensModally(QAbstractButton* button, const std::function<void(Form&)>& whileOpen = {}) {
        return ::opensModally<Form>(button, whileOpen);
    }

    // Declared first and so destroyed last, after everything that was given a path inside it.
    testsupport::ScratchDir dir;
    console_test::FakeReply reply;
    console_test::FakeControlServer server;
    bool loginOk = false;
    std::unique_ptr<TLanguageManager> language;
    std::unique_ptr<touch::TQDMX_MessageManager> link;
    // The host is given this object's address, so it stands before the host among the members and
    // outlives it.
    touch::TAutoAlignSplicing align;
    std::unique_ptr<touch::TTouchHost> host;
    touch::TTouchForms forms;
    std::unique_ptr<TMainForm> window;
};

// The language-numbered captions of a form's labels and buttons.
QStringList captionsOf(const QWidget& form) {
    // Library captions have the form "1031:515", language then text number, so the colon picks
    // them out and leaves alone texts such as numbers or names that no language changes. The
    // search goes through all levels of children, not just the direct ones.
    QStringList texts;
    for (const auto* label : form.findChildren<QLabel*>())
        if (label->text().contains(':')) texts << label->text();
    for (const auto* button : form.findChildren<QAbstractButton*>())
        if (button->text().contains(':')) texts << button->text();
    return texts;
}

bool allIn(const QStringList& texts, const QString& prefix) {
    // A form without any numbered caption counts as a failure. Otherwise the loop would have
    // nothing to check, and a form that lost its captions would pass.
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
    // The title form and the system manager are not modal: the click returns with the form still
    // open, and it is reached through the rig's forms instead of the polling helper.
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
    // The form is hidden, not destroyed, so the second click shows it again with a current host.
    // The height has to be the same both times, whether or not there was a host to show.
    rig.forms.systemManager->hide();
    rig.host->Hosts().SetZRPWInfo_Current_prp(rig.host->Record());
    rig.window->SystemManager_Button_tc->click();
    EXPECT_EQ(rig.forms.systemManager->height(), TSystemManagerForm::kHeight);
}

TEST(TouchForms, TheCameraFormOpensEachTimeLoggedOutOrWithoutACurrentHost) {
    FormsRig rig;
    rig.host->Hosts().SetZRPWInfo_Current_prp(nullptr);
    // The second round shows that closing the form leaves nothing behind that keeps it from
    // opening again.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(rig.opensModally<TVideoDeviceSetForm>(rig.window->VideoDeviceManager_Button_tc)) << i;
}

TEST(TouchForms, ANewLanguageRecaptionsTheOpenFormsAlsoWithTheSystemManagerClosed) {
    FormsRig rig;
    rig.window->ScrollTitle_Button_tc->click();
    ASSERT_TRUE(rig.forms.titles);
    ASSERT_TRUE(allIn(captionsOf(*rig.forms.titles), "1033:")) << captionsOf(*rig.forms.titles).join(' ').toStdString();
    // Makes sure the pointer to the system manager is still null, so that the re-captioning below
    // has to get by without that form.
    ASSERT_FALSE(rig.forms.systemManager);
    rig.language->SetCurrentLanguageID_u32p(1031);
    // Called by hand here, as this rig has no host that reports a language. In the linked window's
    // splitter case further down, a push from the server brings the change about.
    touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
    EXPECT_EQ(rig.window->PageButtons[0]->Caption_tp()->text(), QStringLiteral("1031:515"));
    EXPECT_TRUE(allIn(captionsOf(*rig.forms.titles), "1031:")) << captionsOf(*rig.forms.titles).join(' ').toStdString();
}

// Opened by the button, the modal form is re-captioned while it is open.
template <class Form>
void expectModalFormRecaptioned(QAbstractButton* (*buttonOf)(TMainForm&)) {
    FormsRig rig;
    // Gathered as plain strings inside the callback, because the form is rejected as soon as the
    // callback returns. The checks come after the click has ended.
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
    // The return type is spelled out because a lambda converts only to a function pointer of
    // exactly its own signature; a deduced type would be that of the member, not QAbstractButton*.
    // For the same conversion the lambda may capture nothing.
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
        // A function and not a finished form, because each case builds a rig of its own and the
        // form needs that rig's window and language.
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
        // The window is handed to the form as its parent, and the form is not among the rig's
        // forms, so re-captioning has to find it another way. Declared after the rig, the pointer
        // deletes the form before the window goes, and the window then has no child left to delete
        // a second time.
        auto form = c.make(rig);
        // Without modality and with show() the call returns at once, so the language can be
        // changed from here with no timer.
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
        // Items are taken from the end. With keptItems 1 just index 0, language 1033, is left, so
        // 1031 has no entry and the index must stay at 0.
        if (c.keptItems >= 0)
            while (box->count() > c.keptItems) box->removeItem(box->count() - 1);
        rig.language->SetCurrentLanguageID_u32p(1031);
        touch::recaptionTouchForms(*rig.window, rig.forms, rig.language.get());
        EXPECT_EQ(box->currentIndex(), c.expectedIndex);
        EXPECT_EQ(box->Tag, 0);
        // The box follows the language and must not set it in turn. In the second case it still
        // stands on 1033, and writing that back would undo the change to 1031.
        EXPECT_EQ(rig.language->GetCurrentLanguageID_u32p(), 1031u);
        EXPECT_TRUE(allIn(captionsOf(*rig.forms.systemManager), "1031:"))
            << captionsOf(*rig.forms.systemManager).join(' ').toStdString();
    }
}

namespace {

uint64_t u64At(const std::vector<uint8_t>& m, size_t at) {
    uint64_t v = 0;
    // Low byte first. Each byte is widened before the shift, because a uint8_t would be promoted
    // to int, too narrow for shifts up to 56. The vector must hold at + 8 bytes: reading at 24
    // needs a message of at least 32.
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
        // Bytes 24 to 31 of the head carry the login ID, by which the command is tied to this
        // link's login.
        EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
    }
}

// ---- the whole window at the fake server

namespace {

std::optional<std::vector<uint8_t>> waitCommand(const LinkedWindow& rig, uint16_t subType) {
    // Polls the server's list for up to 20 seconds and gives back the latest command with that
    // number. Both the main type and the sub type are compared, as a sub type alone could also
    // belong to a query. On a timeout the result is empty, so callers assert on it before reading.
    std::optional<std::vector<uint8_t>> got;
    testsupport::waitFor(
        [&] {
            for (const auto& m : rig.server.received())
                if (const auto h = RMessageHead_Head::read(m); h && h->MainType_e8 == kMainCommand && h->SubType_e16 == subType)
                    got = m;
            return got.has_value();
        },
        20s);
    return got;
}

// What the start-up downloads: the host's templates, one viewer each.
void writeTouchTemplates(const LinkedWindow& rig, std::initializer_list<uint32_t> ids) {
    const auto file = rig.dir.path() / "Touch" / "Bin" / "VST" / "STI.ifm";
    // The cases write the file before they open the window, so it is there when the templates are
    // first wanted.
    std::filesystem::create_directories(file.parent_path());
    std::vector<uint8_t> bytes;
    // The writer appends to the vector declared above, which holds all the templates, in the order
    // of the IDs, once the loop is done. That order becomes the order of the rows: {7, 3} is
    // listed as 7, then 3, not sorted.
    common::ByteWriter w(bytes);
    for (uint32_t id : ids) {
        viewers::RTemplate_SplitsPadInfo t;
        t.TemplateID_u32 = id;
        t.WHScal_f64 = 16.0 / 9.0;
        viewers::RTemplate_SplitInfoNode node;
        node.ID_u64 = id;
        node.FRect_r = {0, 0, 1, 1};
        t.Splits.push_back(node);
        viewers::encodeSplitsTemplate(w, t);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The host neither cycles its cases (the forms would refuse a change) nor
// hides its split lines.
void quietHost(LinkedWindow& rig) {
    // Each case calls this before it opens the window, so the changed reply is already in force at
    // the login.
    rig.reply.kinds[3] = 0;
    rig.reply.kinds[4] = 0;
    rig.server.setReply(rig.reply);
}

// Null as long as the splitter has not been opened, since it is looked up among the children of
// the window's form.
TWindowSpliterForm* splitFormOf(LinkedWindow& rig) { return rig.window->Form().findChild<TWindowSpliterForm*>(); }

// The picker's cell of that row and column (from 1).
QPoint pickerCell(int row, int column) {
    using P = panel::TWindowSpliter;
    // One gap, then a cell and a gap for each one passed, then half a cell to reach the middle.
    // QPoint takes x first, so the column comes before the row: for row 2, column 3 that is two
    // steps across and one step down.
    return {P::kGap + (column - 1) * (P::kCellSize + P::kGap) + P::kCellSize / 2,
            P::kGap + (row - 1) * (P::kCellSize + P::kGap) + P::kCellSize / 2};
}

// Sends what Qt delivers for a real double click: press, release, then a double-click event in
// place of the second press, and a release. The events go to the viewport, because an item view
// takes its mouse input there and visualItemRect is given in its coordinates.
void doubleClickRow(panel::TListView& box, int row) {
    const QPoint at = box.visualItemRect(box.topLevelItem(row)).center();
    QWidget& viewport = *box.viewport();
    testsupport::sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    testsupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    testsupport::sendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    testsupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

TEST(TouchWindowMirrorForms, TheViewerManagerAndTemplateButtonsOpenTheirFormsLoggedOut) {
    LinkedWindow rig;
    writeTouchTemplates(rig, {7, 3});
    rig.openLoggedOut();
    ASSERT_FALSE(rig.link->Logined_b8p());
    auto& form = rig.window->Form();
    form.ViewerManager_Button_tc->click();
    auto* split = splitFormOf(rig);
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->isVisible());
    EXPECT_EQ(split->Tag, TWindowSpliterForm::kViewerMode);
    form.ViewerTemplates_Button_tc->click();
    // The template form is reached through its static Current(), while the splitter above is found
    // as a child of the window.
    auto* templates = TViewerSplitsTemplatesForm::Current();
    ASSERT_TRUE(templates);
    EXPECT_TRUE(templates->isVisible());
    // The one host's templates, as the start-up keeps them beside the program.
    auto* box = templates->ViewerSplitsTemplatesBox_tc();
    ASSERT_EQ(box->Count(), 2);
    EXPECT_EQ(box->Caption(0), QStringLiteral("7"));
    EXPECT_EQ(box->Caption(1), QStringLiteral("3"));
}

TEST(TouchWindowMirrorForms, AWallSplitPickedInTheSplitterGoesAsA504FromTheTouchConsole) {
    LinkedWindow rig;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    rig.window->Form().ViewerManager_Button_tc->click();
    auto* split = splitFormOf(rig);
    ASSERT_TRUE(split && split->isVisible());
    auto* wall = split->Spliter_SplitWall_CheckBox_tc();
    // Ticked before the cell is picked, so that the pick is meant for the whole wall. The command
    // then carries 0 where a single viewer's ID would stand.
    testsupport::clickLeft(*wall, wall->rect().center());
    ASSERT_TRUE(wall->isChecked());
    testsupport::clickLeft(*split->WindowSpliter_tm(), pickerCell(2, 3));
    const auto got = waitCommand(rig, 504);
    ASSERT_TRUE(got);
    // A head of 32 bytes, an 8-byte viewer ID at 32, then two 4-byte numbers: rows at 40 and
    // columns at 44. The picked cell, row 2 and column 3, arrives as 2 and 3.
    ASSERT_EQ(got->size(), 48u);
    const auto head = RMessageHead_Head::read(*got);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(head->Recevier_e16, kComponentControlServer);
    EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
    EXPECT_EQ(u64At(*got, 32), 0u);  // the whole wall
    EXPECT_EQ(testsupport::at<int32_t>(*got, 40), 2);
    EXPECT_EQ(testsupport::at<int32_t>(*got, 44), 3);
}

TEST(TouchWindowMirrorForms, ATemplateDoubleClickedGoesAsA539FromTheTouchConsole) {
    LinkedWindow rig;
    quietHost(rig);
    writeTouchTemplates(rig, {7, 3, 9});
    ASSERT_TRUE(rig.open());
    rig.window->Form().ViewerTemplates_Button_tc->click();
    auto* templates = TViewerSplitsTemplatesForm::Current();
    ASSERT_TRUE(templates);
    auto* box = templates->ViewerSplitsTemplatesBox_tc();
    ASSERT_EQ(box->Count(), 3);
    // Row 2 is the third template, with ID 9. The command names it by its place, so the value
    // checked below is 2 and not 9.
    doubleClickRow(*box, 2);
    const auto got = waitCommand(rig, 539);
    ASSERT_TRUE(got);
    // Just the head: the row travels in the head's own value and there is no body.
    ASSERT_EQ(got->size(), 32u);
    const auto head = RMessageHead_Head::read(*got);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(head->Value_n16, 2);  // the row, the template's place in the host's file
    EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
}

TEST(TouchWindowMirrorForms, TheOpenSplitterTakesANewLanguageAndTheHostsSplitLineState) {
    LinkedWindow rig;
    testsupport::writeLanguageLibrary(rig.dir.path());
    TLanguageManager language(rig.dir.path());
    language.SetCurrentLanguageID_u32p(1033);
    // Set before the window is opened, so that the window and its forms are built with this
    // language manager.
    rig.language = &language;
    // Set ahead of quietHost, which hands the whole reply over to the server.
    rig.reply.languageId = 1031;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    rig.link->SetLanguageManager(&language);
    rig.window->Form().ViewerManager_Button_tc->click();
    auto* split = splitFormOf(rig);
    ASSERT_TRUE(split && split->isVisible());
    ASSERT_TRUE(allIn(captionsOf(*split), "1033:")) << captionsOf(*split).join(' ').toStdString();
    // The host reports its language: kind 2, language 1031.
    auto head = makeHead(1, 220, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize + 4);
    head.Value_n32 = 2;
    auto bytes = head.bytes();
    // The language's number, low byte first: 0x07 + 0x04 * 256 = 7 + 1024 = 1031.
    for (const uint8_t b : {0x07, 0x04, 0x00, 0x00}) bytes.push_back(b);
    ASSERT_TRUE(rig.server.push(bytes));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return allIn(captionsOf(*split), "1031:"); }, 20s))
        << captionsOf(*split).join(' ').toStdString();
    // The host hides its split lines: the button offers to show them.
    ASSERT_EQ(split->Spliter_SplitLine_Button_tc()->text(), QStringLiteral("1031:1740"));
    auto hide = makeHead(kMainCommand, 535, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize);
    // 1 reports the lines as hidden, so the caption moves from text 1740 to 1741, now in the
    // language taken over above.
    hide.Value_n16 = 1;
    ASSERT_TRUE(rig.server.push(hide.bytes()));
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return split->Spliter_SplitLine_Button_tc()->text() == QStringLiteral("1031:1741"); }, 20s))
        << split->Spliter_SplitLine_Button_tc()->text().toStdString();
    // The language manager is a local declared after the rig and so is destroyed before the rig's
    // link. Without this the link would be left with a pointer to an object that is gone.
    rig.link->SetLanguageManager(nullptr);
}

TEST(TouchWindowMirrorForms, TheHostsNewViewerColourShowsInTheOpenSplitterAndGoesNowhere) {
    LinkedWindow rig;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    rig.window->Form().ViewerManager_Button_tc->click();
    auto* split = splitFormOf(rig);
    ASSERT_TRUE(split && split->isVisible());
    auto* box = split->ViewerColor_ColorBox_tc();
    // The opening of the window has already sent messages. The count marks where those end, so
    // that the last loop looks only at what came after the colours were pushed.
    const size_t sentBefore = rig.server.received().size();
    // A colour the box does not list yet, then one it does (the fake's own).
    for (const int32_t colour : {0x123456, 0x102030}) {
        auto pushed = makeHead(kMainCommand, 547, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize);
        // Kind 1 stands for the viewers' colour; the wall's colour travels under the same number,
        // 547, with kind 0.
        pushed.Head_r.Kind_u8 = 1;
        pushed.Value_n32 = colour;
        ASSERT_TRUE(rig.server.push(pushed.bytes()));
        EXPECT_TRUE(testsupport::waitDelivering([&] { return box->currentData().toInt() == colour; }, 20s))
            << std::hex << box->currentData().toInt();
        EXPECT_EQ(rig.link->ViewerColor_n32p(), colour);
    }
    // Shown, not chosen: the splitter sends no colour back.
    for (size_t i = sentBefore; i < rig.server.received().size(); ++i) {
        const auto h = RMessageHead_Head::read(rig.server.received()[i]);
        EXPECT_FALSE(h && h->MainType_e8 == kMainCommand && h->SubType_e16 == 547);
    }
}

// The host's echo of a wall colour closes an open system manager; a viewer
// colour leaves it open.
TEST(TouchWindowSystemManager, TheHostsWallColourClosesTheOpenForm) {
    LinkedWindow rig;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    rig.window->Form().SystemManager_Button_tc->click();
    TSystemManagerForm* form = nullptr;
    // The linked window offers no direct way to the form here, so it is searched for among all of
    // the application's widgets by its type.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = dynamic_cast<TSystemManagerForm*>(w)) form = f;
    ASSERT_TRUE(form && form->isVisible());
    const auto push = [&](uint8_t kind, int32_t colour) {
        auto pushed = makeHead(kMainCommand, 547, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize);
        pushed.Head_r.Kind_u8 = kind;
        pushed.Value_n32 = colour;
        return rig.server.push(pushed.bytes());
    };
    ASSERT_TRUE(push(1, 0x123456));
    // The colour has to have reached the link before the form is checked, or the form would be
    // found open merely because nothing had arrived yet.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return rig.link->ViewerColor_n32p() == 0x123456; }, 20s));
    // The condition is never true, so this delivers events for the full 300 ms. A close that had
    // been queued would take effect in that time, before the form is expected to be visible.
    testsupport::waitDelivering([] { return false; }, 300ms);  // what the viewer colour might have posted
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(push(0, 0x00AA00));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !form->isVisible(); }, 20s));
    EXPECT_EQ(rig.link->WallColor_n32p(), 0x00AA00);
}

// The wall's clock as the host reports it over the link shows in the open
// form, and turning it off goes to the host as the touch console's.
TEST(TouchWindowSystemManager, TheHostsClockReportShowsAndItsSwitchGoesFromTheTouchConsole) {
    LinkedWindow rig;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    rig.window->Form().SystemManager_Button_tc->click();
    TSystemManagerForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = dynamic_cast<TSystemManagerForm*>(w)) form = f;
    ASSERT_TRUE(form && form->isVisible());
    // Unchecked at first, so the tick seen later can only come from the pushed report.
    EXPECT_FALSE(form->Clocker_Use_CheckBox_tc->isChecked());
    common::ByteWriter w;
    makeHead(kMainQuery, 320, kComponentControlServer, kComponentTouchConsole).writeTo(w);
    w.u8(1);  // opened
    w.u8(0);  // alpha
    w.i32(5);
    w.i32(6);
    // Bytes 4 to 7 of the head hold the length of the whole message, which is known only now that
    // the ten bytes of the body (1 + 1 + 4 + 4) are written.
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    ASSERT_TRUE(rig.server.push(w.take()));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->Clocker_Use_CheckBox_tc->isChecked(); }, 20s));
    EXPECT_EQ(form->X_Clocker_NumberBox_tc->value(), 5);
    // Taken just before the click, so that the search below skips whatever was sent earlier.
    const size_t before = rig.server.received().size();
    form->Clocker_Use_CheckBox_tc->click();
    const auto clockCommand = [&]() -> std::optional<std::vector<uint8_t>> {
        const auto got = rig.server.received();
        for (size_t i = before; i < got.size(); ++i)
            if (const auto h = RMessageHead_Head::read(got[i]);
                h && h->MainType_e8 == kMainCommand && h->SubType_e16 >= 1000 && h->SubType_e16 <= 1005)
                return got[i];
        return std::nullopt;
    };
    ASSERT_TRUE(testsupport::waitDelivering([&] { return clockCommand().has_value(); }, 20s));
    const auto sent = *clockCommand();
    EXPECT_EQ(RMessageHead_Head::read(sent)->Sender_e16, kComponentTouchConsole);
    ASSERT_GE(sent.size(), 32u);
    uint64_t login = 0;
    // From byte 31 down to byte 24, each step moving the earlier bytes up by eight bits, which
    // gives the same low-byte-first reading as u64At.
    for (int i = 7; i >= 0; --i) login = login << 8 | sent[24 + i];
    EXPECT_EQ(login, rig.link->LoginID_u64p());
}

TEST(TouchWindowCameras, TheHostsPushesFillTheCameraPageAndTheCameraForm) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto* page = dynamic_cast<TVideoDeviceListView*>(rig.window->Form().SourceView(ESourcePage::VideoDevice));
    ASSERT_TRUE(page);
    const auto pushes = touch_test::hostCameraPushes();
    ASSERT_FALSE(pushes.back().empty());
    for (const auto& m : pushes) ASSERT_TRUE(rig.server.push(m));
    // The channels come last: once they are shown, the lists before them are in.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return page->ItemCount_n32p() == 2; }, 20s));
    EXPECT_EQ(page->Get_ViewItem(0)->Name_s16p(), QStringLiteral("Tor"));
    EXPECT_EQ(page->Get_ViewItem(1)->Name_s16p(), QStringLiteral("Hof"));
    // -1 cannot be a row count, so a callback that did not run shows up differently from a list
    // that was empty.
    int cameras = -1, channels = -1, found = -1;
    EXPECT_TRUE(opensModally<TVideoDeviceSetForm>(
        rig.window->Form().VideoDeviceManager_Button_tc, [&](TVideoDeviceSetForm& form) {
            cameras = form.VideoDevice_LocalSet_ListView_tc->topLevelItemCount();
            // The camera has to be selected before its channels are counted, as the channel list
            // shows those of the selected camera.
            form.SelectCamera(0);
            channels = form.Channel_LocalSet_ListView_tc->topLevelItemCount();
            form.SearchAndAdd();
            found = form.VideoDevice_OnlineSearch_ListView_tc->topLevelItemCount();
        }));
    EXPECT_EQ(cameras, 1);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(found, 1);
}

TEST(TouchWindowCameras, ADoubleClickedTilePlaysItsChannelInTheCurrentViewerFromTheTouchConsole) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& face = rig.window->Mirror();
    ASSERT_TRUE(rig.server.push(mirror_test::viewerList(mirror_test::grid2x2())));
    // Viewer 12 exists on this side only after the pushed list has been taken in. Making it active
    // before that would pass on a null pointer.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return face.ViewerByID(12) != nullptr; }, 20s));
    // Makes 12 the current viewer, the one a double-clicked tile plays into; its ID is expected at
    // offset 32 of the command.
    face.ActiveViewer(face.ViewerByID(12), false, false);
    for (const auto& m : touch_test::hostCameraPushes()) ASSERT_TRUE(rig.server.push(m));
    auto* page = dynamic_cast<TVideoDeviceListView*>(rig.window->Form().SourceView(ESourcePage::VideoDevice));
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return page->ItemCount_n32p() == 2; }, 20s));
    // The second tile, "Hof". The events go straight to the tile, in the same press, release,
    // double-click, release order as in doubleClickRow.
    QWidget& tile = *page->Get_ViewItem(1);
    const QPoint at = tile.rect().center();
    testsupport::sendMouse(tile, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    testsupport::sendMouse(tile, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    testsupport::sendMouse(tile, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    testsupport::sendMouse(tile, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    const auto got = waitCommand(rig, 519);
    ASSERT_TRUE(got);
    const auto head = RMessageHead_Head::read(*got);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(head->Head_r.Kind_u8, 6) << "a camera";
    EXPECT_EQ(head->Value_n16, 2) << "the tile's channel";
    EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
    EXPECT_EQ(u64At(*got, 32), 12u);
    EXPECT_EQ(u64At(*got, 40), 0x21u);
}

TEST(TouchWindowCameras, TheTeamEditorOffersThePushedChannels) {
    LinkedWindow rig;
    quietHost(rig);
    ASSERT_TRUE(rig.open());
    for (const auto& m : touch_test::hostCameraPushes()) ASSERT_TRUE(rig.server.push(m));
    auto* page = dynamic_cast<TVideoDeviceListView*>(rig.window->Form().SourceView(ESourcePage::VideoDevice));
    ASSERT_TRUE(page);
    // The editor is opened only after the page shows both channels, so the lists it offers have
    // something to draw on.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return page->ItemCount_n32p() == 2; }, 20s));
    // The texts are copied out while the editor is open, because it is closed right after the
    // callback.
    QStringList offered;
    EXPECT_TRUE(opensModally<TViewerCycleTeamForm>(rig.window->Cases().area->AddTeam_Button_tc,
                                                   [&](TViewerCycleTeamForm& form) {
                                                       auto& list = form.SourceList(TViewerCycleTeamForm::Cameras);
                                                       for (int i = 0; i < list.topLevelItemCount(); ++i)
                                                           offered << list.topLevelItem(i)->text(0);
                                                   }));
    ASSERT_EQ(offered.size(), 2) << offered.join(' ').toStdString();
    EXPECT_TRUE(offered[0].contains(QStringLiteral("Tor"))) << offered[0].toStdString();
    EXPECT_TRUE(offered[1].contains(QStringLiteral("Hof"))) << offered[1].toStdString();
}

// The real host and the control server it starts, from a scratch copy of the
// staged tree in a network of the case's own; the touch console's window in
// this process over its own link.
TEST(TouchWindowCameras, AListSavedFromTheCameraFormComesBackFromTheRealHostOntoTheCameraPage) {
    std::string why;
    // Entered before the host is started, so that the host, a child of this process, comes up in
    // the same network and the fixed port used below cannot meet another server. Where no such
    // network can be made the case is skipped, not failed.
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::widgetApp();
    testsupport::ScratchTree tree;
    std::filesystem::create_directories(tree.path() / "Config");
    std::ofstream(tree.path() / "Config/SysCfg.ini") << "[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n";
    const auto started = console_test::startStagedHost(tree.path());
    ASSERT_TRUE(started);
    // Ends the processes on every way out, including the early return of a failed assertion. The
    // host goes first, then whatever still runs from the tree, such as the control server it
    // started. Declared after the tree, it does this before the tree's files are removed.
    struct Ends {
        int pid;
        std::filesystem::path tree;
        ~Ends() {
            platform::endProcess(pid, 5s);
            testsupport::endProcessesRunningFrom(tree);
        }
    } ends{started.pid, tree.path()};
    {
        touch::TQDMX_MessageManager::Settings s;
        s.storeFile = tree.path() / "Local.ifm";
        s.keyFile = tree.path() / "secret.key";
        touch::TQDMX_MessageManager link(s);
        // The host needs time to bring its control server up, so the login is tried again until it
        // succeeds or 90 seconds have passed.
        ASSERT_TRUE(testsupport::waitFor([&] { return link.Login_BXOG("127.0.0.1", 32123, u"admin", u""); }, 90s));
        // As the start-up ends: the server pushes the host's lists from now on.
        ASSERT_TRUE(link.LoginerReady_BXOG());
        touch::TAutoAlignSplicing align;
        align.Align(link);
        touch::TTouchHost host({tree.path() / "Touch", &link, &align});
        // The window points at the host, link and align declared above it, and being the last of
        // them it is destroyed first.
        touch::TTouchMainWindow window({&host, &link, &align, nullptr, {}, tree.path() / "Touch"});
        window.Show();
        auto* page = dynamic_cast<TVideoDeviceListView*>(window.Form().SourceView(ESourcePage::VideoDevice));
        ASSERT_TRUE(page);
        bool saved = false;
        // Two cameras, the second with a channel added: three channels in all.
        EXPECT_TRUE(opensModally<TVideoDeviceSetForm>(window.Form().VideoDeviceManager_Button_tc,
                                                      [&](TVideoDeviceSetForm& form) {
                                                          form.AddCamera();
                                                          form.AddCamera();
                                                          form.VideoDevice_LocalSet_ListView_tc->SetCellText(
                                                              1, TVideoDeviceSetForm::kIP, QStringLiteral("10.1.2.3"));
                                                          // AddChannel works on the selected camera, so the
                                                          // second one, index 1, has to be selected before it.
                                                          form.SelectCamera(1);
                                                          form.AddChannel();
                                                          // The result is carried out of the callback and
                                                          // asserted on afterwards, because a fatal assertion
                                                          // in here would leave only the lambda and not the
                                                          // case.
                                                          saved = form.Save();
                                                      }));
        ASSERT_TRUE(saved);
        // The page is filled from the host's pushes, so three channels here mean that the saved
        // list went to the host and came back. The wait is long because real processes are at work
        // on the other side.
        EXPECT_TRUE(testsupport::waitDelivering([&] { return page->ItemCount_n32p() == 3; }, 60s))
            << page->ItemCount_n32p() << " channels";
    }
}
