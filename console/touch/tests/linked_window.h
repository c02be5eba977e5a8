/*
 * Gives a test a touch console window over a link to a fake control server, with the stored files
 * in a scratch directory. The constructor makes the link alone; open() logs in, aligns and then
 * builds host and window, while openLoggedOut() builds them over the link as it is. A test that
 * wants another reply or a language sets it before open(), because login and window take them
 * there.
 */
#pragma once
// The touch console's window over its link, logged in at the fake
// console-side control server.
#include <memory>
#include <vector>

#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_host.h"
#include "console/touch/touch_window.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

// The touch console's window over a link logged in to the fake server.
struct LinkedWindow {
    LinkedWindow() {
        testsupport::widgetApp();
        reply.touch = true;
        server.setReply(reply);
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        // With the heartbeat thread off, a test decides when a beat happens by calling HeartTick
        // itself.
        s.heartThread = false;
        link = std::make_unique<console::touch::TQDMX_MessageManager>(s);
    }
    ~LinkedWindow() {
        // Window and host were handed raw pointers to the objects below them, so the topmost goes
        // first.
        window.reset();
        host.reset();
        link.reset();
    }
    bool open() {
        // A failed login returns before host and window exist, so both pointers are still null
        // then.
        if (!link->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw")) return false;
        align.Align(*link);
        openLoggedOut();
        return true;
    }
    // The window over the link as it stands, logged in or not.
    void openLoggedOut() {
        host = std::make_unique<console::touch::TTouchHost>(
            console::touch::TTouchHost::Settings{dir.path() / "Touch", link.get(), &align});
        window = std::make_unique<console::touch::TTouchMainWindow>(console::touch::TTouchMainWindow::Settings{
            host.get(), link.get(), &align, language, [this] { ++restarts; }, dir.path() / "Touch"});
        window->Show();
    }
    std::vector<uint8_t> hostMessage(uint8_t mainType, uint16_t subType) {
        return makeHead(mainType, subType, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize).bytes();
    }
    testsupport::ScratchDir dir;
    console_test::FakeReply reply;
    console_test::FakeControlServer server;
    std::unique_ptr<console::touch::TQDMX_MessageManager> link;
    console::touch::TAutoAlignSplicing align;
    std::unique_ptr<console::touch::TTouchHost> host;
    std::unique_ptr<console::touch::TTouchMainWindow> window;
    int restarts = 0;
    TLanguageManager* language = nullptr;
};

