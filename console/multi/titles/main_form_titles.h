#pragma once
// The scroll-title editor in the multi-host console's main window: the
// window's title button opens it for the current host (one at a time; it
// frees itself when closed), and the host manager's title notices, posted to
// the window, reach it. Header only: the window's library links this one.
#include <QPointer>

#include <functional>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/titles/scroll_title_form.h"
#include "console/multi/window/main_form.h"

namespace console {

struct MainFormTitles {
    QPointer<TScrollTitleForm> form;
};

// The one title editor, made on first use centred over the window, then
// brought up again; settings count only when it is made.
inline void showTitleForm(QPointer<TScrollTitleForm>& form, TMainForm& window,
                          const std::function<TScrollTitleForm::Settings()>& settings) {
    if (!form) {
        TScrollTitleForm::Settings s = settings();
        s.mainForm = &window;
        form = new TScrollTitleForm(std::move(s));
        const QRect main = window.geometry();
        form->move(main.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    form->show();
    form->raise();
}

inline void hookTitles(RMainFormHooks& hooks, MainFormTitles& made, TZRPWManager& hosts, TQDMX_MessageManager& links,
                       const TLanguageManager* language) {
    hooks.OpenScrollTitles = [&made, &hosts, &links, language](TMainForm& window) {
        showTitleForm(made.form, window, [&] {
            TScrollTitleForm::Settings s;
            s.hosts = &hosts;
            s.links = &links;
            s.language = language;
            return s;
        });
    };
    auto captions = std::move(hooks.LanguageCaptions);
    hooks.LanguageCaptions = [&made, captions](TMainForm& window) {
        if (captions) captions(window);
        if (made.form) made.form->ShowObjectCaption();
    };
}

inline void tapTitles(MainFormMessageTap& tap, MainFormTitles& made) {
    tap.on(kMsgConsoleTitleChanged, [&made](platform::MessageEvent& e) {
        if (made.form) made.form->TitleChanged(e.wParam(), e.lParam(), e.payloadAs<common::RScrollTitle_Info>());
    });
    // Another current host: the form shows its titles.
    tap.on(kMsgConsoleCurrentHost, [&made](platform::MessageEvent&) {
        if (made.form) made.form->TitleChanged(0, 0, nullptr);
    });
}

}  // namespace console
