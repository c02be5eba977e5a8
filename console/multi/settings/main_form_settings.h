#pragma once
// The wall settings in the multi-host console's main window: the clock and
// weather proxies fed by the host links, the system settings form behind the
// window's settings button (made once, shown again), and a tap on the
// window's posted messages for the areas that follow them without the window
// knowing. Header only: the window's library links this one.
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/settings/led_clocker.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/window/main_form.h"
#include "host/panel/kit/image.h"
#include "host/panel/tiles/object_view_scroll_box.h"
#include "platform/messages.h"

namespace console {

// Sees the window's posted messages before the window does, and lets them on.
class MainFormMessageTap : public QObject {
public:
    using Handler = std::function<void(platform::MessageEvent&)>;
    explicit MainFormMessageTap(QObject* window) : window_(window) { window->installEventFilter(this); }
    ~MainFormMessageTap() override {
        if (window_) window_->removeEventFilter(this);
    }
    void on(int message, Handler handler) { handlers_[message].push_back(std::move(handler)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        const auto it = handlers_.find(static_cast<int>(event->type()));
        if (it == handlers_.end()) return false;
        if (auto* m = dynamic_cast<platform::MessageEvent*>(event))
            for (auto& h : it->second) h(*m);
        return false;
    }

private:
    QPointer<QObject> window_;
    std::map<int, std::vector<Handler>> handlers_;
};

struct MainFormSettings {
    MainFormSettings(TZRPWManager& hosts, TQDMX_MessageManager& links) : clock(&hosts, &links), weather(&hosts, &links) {}
    TLEDClocker clock;
    TWeatherShower weather;
    QPointer<TSystemManagerForm> form;  // the window's child once opened
};

// The main window's picture tiles, copied for the background chooser.
inline std::vector<RPictureChoice> pictureChoicesOf(const TMainForm& window) {
    std::vector<RPictureChoice> choices;
    const auto* list = dynamic_cast<const panel::TObjectViewScrollBox*>(window.SourceView(ESourcePage::Image));
    if (!list) return choices;
    for (int32_t i = 0; i < list->ItemCount_n32p(); ++i)
        if (const auto* item = list->Get_ObjectViewItem(i))
            choices.push_back({item->Name_s16p(), item->Info_s16p(), item->Image_tp()->Picture()});
    return choices;
}

// The reports of every logged-in host reach the proxies on the link threads.
inline void feedClockWeather(MainFormSettings& made, TQDMX_MessageManager& links) {
    links.SetClockWeatherSink([&made](const PZRPWInfo& host, std::span<const uint8_t> message) {
        const auto head = RMessageHead_Head::read(message);
        if (!head) return;
        if (head->SubType_e16 == 320) made.clock.UpdateInfo_ByMsg(host, message);
        if (head->SubType_e16 == 330) made.weather.UpdateInfo_ByMsg(host, message);
    });
}

// pictureFolder: the host's picture folder of its depot (537's path).
inline void hookSettings(RMainFormHooks& hooks, MainFormSettings& made, TZRPWManager& hosts,
                         TQDMX_MessageManager& links, TLanguageManager* language,
                         std::function<std::u16string(const PZRPWInfo&)> pictureFolder) {
    hooks.OpenSystemManager = [&made, &hosts, &links, language, pictureFolder](TMainForm& window) {
        if (!made.form) {
            TSystemManagerForm::Settings s;
            s.hosts = &hosts;
            s.links = &links;
            s.clock = &made.clock;
            s.weather = &made.weather;
            s.language = language;
            s.mainForm = &window;
            s.languageChanged = [&window] { window.ShowObjectCaption(); };
            s.pictures = [&window] { return pictureChoicesOf(window); };
            s.pictureFolder = pictureFolder;
            made.form = new TSystemManagerForm(std::move(s));
        }
        made.form->ShowForm();
    };
    auto captions = std::move(hooks.LanguageCaptions);
    hooks.LanguageCaptions = [&made, captions](TMainForm& window) {
        if (captions) captions(window);
        if (made.form) made.form->ShowObjectCaption();
    };
}

// A wall colour the current host echoed (547, Kind 0) closes the form; a
// switch of the current host shows that host's settings in an open one.
inline void tapSettings(MainFormMessageTap& tap, MainFormSettings& made) {
    tap.on(kMsgConsoleCurrentHost, [&made](platform::MessageEvent&) {
        if (made.form && made.form->isVisible()) made.form->ShowForm();
    });
}
inline void wallColourEchoed(MainFormSettings& made, TZRPWManager& hosts, const PZRPWInfo& host, uint8_t kind) {
    if (kind == 0 && made.form && host && host == hosts.ZRPWInfo_Current_prp()) made.form->WallColourEchoed();
}

}  // namespace console
