#pragma once
// What the split-form tests share: one language library whose item n reads
// "1033:n", the main form's bounds, a record of what the forms hand to their
// links, and a watch for the case-cycling box that presses its OK.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/config/language_manager.h"
#include "console/multi/splitforms/mirror_form.h"
#include "host/core/start/message_box_form.h"
#include "testsupport/language_tree.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace splitforms_test {

inline const TLanguageManager& language() {
    static testsupport::ScratchDir dir;
    static const bool written = (testsupport::writeLanguageLibrary(dir.path()), true);
    static TLanguageManager manager(dir.path(), [] { return 1033u; });
    (void)written;
    return manager;
}

inline QString text(int n) { return QStringLiteral("1033:%1").arg(n); }

struct Rig {
    std::vector<std::string> calls;
    bool cycling = false;
    QRect main{0, 0, 1280, 800};

    console::TMirrorFormLinks formLinks() {
        console::TMirrorFormLinks l;
        l.language = &language();
        l.mainFormBounds = [this] { return main; };
        l.caseCycling = [this] { return cycling; };
        l.endSplitJoint = [this] { calls.push_back("end"); };
        return l;
    }
    void add(std::string call) { calls.push_back(std::move(call)); }
};

struct BoxSeen {
    QString text;
    QString caption;
    bool cancelShown = true;
    QRect at;
};

// Runs trigger; a message box it shows is read and closed with OK.
inline std::optional<BoxSeen> boxDuring(const std::function<void()>& trigger) {
    std::optional<BoxSeen> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<TMessageBoxForm*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            seen = BoxSeen{box->Info_Label_tc().text(), box->windowTitle(), box->Cancel_Button_tc().isVisible(),
                           box->frameGeometry()};
            box->OK_Button_tc().click();
        }
    });
    poll.start();
    trigger();
    return seen;
}

inline void key(QWidget& target, int k, const QString& typed = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods, typed);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, typed);
    QApplication::sendEvent(&target, &release);
}

inline void click(QWidget& w) { testsupport::clickLeft(w, w.rect().center()); }

}  // namespace splitforms_test
