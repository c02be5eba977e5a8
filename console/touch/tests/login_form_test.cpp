/*
 * Drives the touch console's login form against a fake control server and checks what a click on
 * the login button brings about. A rig owns the server, the aligner and a scratch directory, and
 * link and form borrow from it, so the rig has to outlive both. The click returns only after login
 * and steps are done, which lets the tests check refusals, progress and acceptance on the very
 * next line. The last cases log in from stored data after a restart and follow the language the
 * server answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/config/language_manager.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/local_info.h"
#include "console/touch/login_form.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/secret_store.h"
#include "testsupport/language_tree.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;

namespace {

// The form over a link to the fake control server, the refusals and the
// steps' progress counted.
struct FormRig {
    FormRig() {
        testsupport::guiApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
    }
    std::unique_ptr<console::touch::TQDMX_MessageManager> makeLink() {
        console::touch::TQDMX_MessageManager::Settings s;
        // The restart test writes its stored login to these same two paths before it makes the
        // link, so the names must agree in both places.
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        return std::make_unique<console::touch::TQDMX_MessageManager>(s);
    }
    std::unique_ptr<console::touch::TLoginForm> makeForm(console::touch::TQDMX_MessageManager& link,
                                                         std::optional<console::touch::RestartLogin> restart = {}) {
        console::touch::TLoginForm::Settings s;
        s.link = &link;
        s.align = &align;
        s.folders.root = dir.path() / "Touch";
        s.restart = std::move(restart);
        // Refusals are counted instead of shown, so no dialog can hold up a test. This callback
        // and the progress one capture the rig's address, so the rig must not move while a form
        // lives.
        s.showMessage = [this](const QString&) { ++refusals; };
        s.steps.progress = [this](int step) { steps.push_back(step); };
        s.port = server.port();
        return std::make_unique<console::touch::TLoginForm>(std::move(s));
    }
    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    console::touch::TAutoAlignSplicing align;
    int refusals = 0;
    std::vector<int> steps;
};

}  // namespace

TEST(TouchLoginForm, AnEmptyAddressOrUserDoesNothing) {
    FormRig rig;
    auto link = rig.makeLink();
    auto form = rig.makeForm(*link);
    form->Addr_Edit_tc->SetText("");
    form->User_Edit_tc->SetText("admin");
    form->Login_Button_tcClick();
    form->Addr_Edit_tc->SetText("127.0.0.1");
    form->User_Edit_tc->SetText("");
    form->Login_Button_tcClick();
    // The condition is never true, so the wait lasts its full 300 ms and a connection started late
    // would still be counted below.
    testsupport::waitDelivering([] { return false; }, 300ms);
    EXPECT_EQ(rig.server.connectionCount(), 0);
    EXPECT_EQ(rig.refusals, 0);
    EXPECT_FALSE(link->Logined_b8p());
}

TEST(TouchLoginForm, ARefusalKeepsTheFormOpen) {
    FormRig rig;
    rig.server.setAnswer(console_test::LoginAnswer::RefuseTwo);
    auto link = rig.makeLink();
    auto form = rig.makeForm(*link);
    form->show();
    form->Addr_Edit_tc->SetText("127.0.0.1");
    form->User_Edit_tc->SetText("admin");
    form->Login_Button_tcClick();
    EXPECT_EQ(rig.refusals, 1);
    EXPECT_FALSE(form->Accepted());
    EXPECT_TRUE(form->isVisible());
    // Progress belongs to a login that succeeded; a refusal must not start even step 1.
    EXPECT_TRUE(rig.steps.empty());
}

TEST(TouchLoginForm, ALoginRunsTheStepsAndClosesWithOkButNotWhileTheyRun) {
    FormRig rig;
    auto link = rig.makeLink();
    // The depot callback is stored in the settings before the form exists, so it reaches the form
    // through this pointer, which is set before the click.
    console::touch::TLoginForm* formAt = nullptr;
    bool stayedOpen = false;
    console::touch::TLoginForm::Settings s;
    s.link = link.get();
    s.align = &rig.align;
    s.folders.root = rig.dir.path() / "Touch";
    s.showMessage = [&](const QString&) { ++rig.refusals; };
    s.steps.progress = [&](int step) { rig.steps.push_back(step); };
    s.steps.depot = [&](const console::touch::FilesProgress&) {
        // Tries to close the form in the middle of its steps. The result has to be taken here,
        // because after the last step the form closes by itself and the attempt would leave no
        // trace.
        formAt->close();
        stayedOpen = formAt->isVisible() && formAt->Initing_b8p();
    };
    s.port = rig.server.port();
    console::touch::TLoginForm form(std::move(s));
    formAt = &form;
    form.show();
    form.Addr_Edit_tc->SetText("127.0.0.1");
    form.User_Edit_tc->SetText("admin");
    form.Password_Edit_tc->SetText("pw");
    form.Login_Button_tcClick();
    EXPECT_TRUE(stayedOpen);
    // Each step reports once and in order, so the refused close neither ended the run early nor
    // started it again.
    EXPECT_EQ(rig.steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(form.Accepted());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(link->Logined_b8p());
}

TEST(TouchLoginForm, AfterARestartItLogsInByItselfWithTheStoredPassword) {
    FormRig rig;
    {
        // The store lives in its own block so that it is gone before the link is made on the same
        // key file.
        platform::SecretStore secrets(rig.dir.path() / "secret.key");
        ASSERT_EQ(console::touch::saveLocalInfo(rig.dir.path() / "Local.ifm",
                                                {console::touch::kDefaultPort, "127.0.0.1", u"operator", u"Stored-pw"},
                                                secrets),
                  0);
    }
    auto link = rig.makeLink();
    auto form = rig.makeForm(*link, console::touch::RestartLogin{"127.0.0.1", u"operator"});
    // Nobody types or clicks here: address and user come from the restart data, the password from
    // the file saved above.
    EXPECT_TRUE(form->Run());
    ASSERT_EQ(rig.server.logins().size(), 1u);
    const auto request = rig.server.logins()[0];
    // The password is looked for as UTF-16 with the low byte first, so each letter is followed by
    // a zero and the nine characters become 18 bytes. Dropping the high byte works only because
    // the text is plain ASCII.
    std::vector<uint8_t> password;
    for (char16_t c : std::u16string(u"Stored-pw")) {
        password.push_back(static_cast<uint8_t>(c));
        password.push_back(0);
    }
    EXPECT_NE(std::search(request.begin(), request.end(), password.begin(), password.end()), request.end());
}

TEST(TouchLoginForm, TheServersLanguageBecomesCurrentAndNoAnswerKeepsTheCurrentOne) {
    struct Row {
        const char* name;
        std::optional<uint32_t> answer;
        uint32_t expected;
    } rows[] = {
        {"answered", 1031u, 1031u},
        {"no answer", std::nullopt, 1033u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FormRig rig;
        // This replaces the reply set by the rig's constructor as a whole, so the touch flag has
        // to be set again.
        console_test::FakeReply reply;
        reply.touch = true;
        reply.languageId = row.answer;
        rig.server.setReply(reply);
        testsupport::writeLanguageLibrary(rig.dir.path());
        // Starting from 1033, which differs from the answered 1031, makes a change visible in the
        // first row and its absence in the second.
        TLanguageManager language(rig.dir.path(), [] { return 1033u; });
        ASSERT_EQ(language.GetCurrentLanguageID_u32p(), 1033u);
        auto link = rig.makeLink();
        console::touch::TLoginForm::Settings s;
        s.link = link.get();
        s.language = &language;
        s.folders.root = rig.dir.path() / "Touch";
        s.showMessage = [&](const QString&) { ++rig.refusals; };
        s.port = rig.server.port();
        console::touch::TLoginForm form(std::move(s));
        form.show();
        form.Addr_Edit_tc->SetText("127.0.0.1");
        form.User_Edit_tc->SetText("admin");
        form.Login_Button_tcClick();
        ASSERT_TRUE(form.Accepted());
        // One query is expected in both rows, so the second row shows a question left without an
        // answer, not a question never asked.
        EXPECT_EQ(rig.server.languageQueries(), 1);
        EXPECT_EQ(language.GetCurrentLanguageID_u32p(), row.expected);
    }
}
