#pragma once
// A test window in the main window's place: the bar's panel and the editor
// area side by side, a function manager over a scratch program folder, and
// the bar's messages and property forms caught instead of shown.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "console/multi/functions/function_bar.h"
#include "console/multi/functions/function_property_form.h"
#include "console/multi/functions/tests/function_rig.h"
#include "platform/files.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace functiontest {

class BarRig {
public:
    explicit BarRig(GroupList groups = {}, int barWidth = 600, console::TZRPWManager* hosts = nullptr) {
        testsupport::widgetApp();
        window.resize(barWidth + 240, 260);
        editor = new QWidget(&window);
        editor->setGeometry(0, 0, 240, 260);
        bar = new QWidget(&window);
        bar->setGeometry(240, 0, barWidth, 260);
        TMulticonsole_FunctionManager::Settings s;
        s.programDir = dir.path();
        s.hosts = hosts;
        settings = s;
        manager = std::make_unique<TMulticonsole_FunctionManager>(s);
        if (!groups.empty()) manager->Save(groups);
        makeBar();
        window.show();
    }
    ~BarRig() {
        functions.reset();
        manager.reset();
    }
    void makeBar() {
        functions = std::make_unique<TMulticonsole_FunctionBar>(*manager, FunctionBarPlaces{bar, editor});
        functions->ShowMessage_fm = [this](const QString& m) { messages.push_back(m.toStdString()); };
    }
    // The file as the next start would read it.
    GroupList fileGroups() const {
        const auto read = platform::readFile(manager->FileName(), 1 << 20);
        if (read.status != platform::FileRead::Status::Read) return {};
        return decodeFunctionFile(read.bytes).value_or(GroupList{});
    }
    console::TButton& groupButton(size_t i) const { return *manager->List_Group_tp()[i]->Button_t; }

    testsupport::ScratchDir dir;
    QWidget window;
    QWidget* editor;
    QWidget* bar;
    TMulticonsole_FunctionManager::Settings settings;
    std::unique_ptr<TMulticonsole_FunctionManager> manager;
    std::unique_ptr<TMulticonsole_FunctionBar> functions;
    std::vector<std::string> messages;
};

}  // namespace functiontest
