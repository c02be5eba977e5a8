#include "console/touch/touch_forms.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <utility>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/controls/combo_box.h"
#include "console/multi/cameras/camera_host_messages.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/cases/cycle_team_form.h"
#include "console/multi/depot/material_depot_form.h"
#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/settings/led_clocker.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/splitforms/window_spliter_form.h"
#include "console/multi/titles/main_form_titles.h"
#include "console/multi/titles/scroll_title_form.h"
#include "console/multi/window/main_form.h"
#include "console/multi/window/wall_mirror_face.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_host.h"
#include "platform/log.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.forms");

template <class Form>
Form* openForm() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = dynamic_cast<Form*>(w)) return form;
    return nullptr;
}

// While the box's Tag is -1 its change handler leaves the language alone.
void showCurrentLanguage(TSystemManagerForm& form, const TLanguageManager* language) {
    auto* box = form.Language_ComboBox_tc;
    if (!box || !language) return;
    const int32_t index = language->GetLanguageIndex(language->GetCurrentLanguageID_u32p());
    if (index < 0 || index >= box->count()) return;
    box->Tag = -1;
    box->setCurrentIndex(index);
    box->Tag = 0;
}
}  // namespace

TTouchForms::TTouchForms() = default;
TTouchForms::~TTouchForms() {
    delete titles.data();
    delete systemManager.data();
}

void hookTouchForms(console::RMainFormHooks& hooks, TTouchForms& forms, TTouchHost& host, TQDMX_MessageManager* link,
                    TLanguageManager* language) {
    // Every form's commands go over the one link, whatever record they name.
    const auto send = [link](const PZRPWInfo&, std::span<const uint8_t> message) -> int64_t {
        return link ? link->SendDataToBXOG(message.data(), static_cast<uint32_t>(message.size()), true) : -1;
    };
    forms.clock = std::make_shared<TLEDClocker>(&host.Hosts(), nullptr);
    forms.weather = std::make_shared<TWeatherShower>(&host.Hosts(), nullptr);
    forms.clock->SendAs(kComponentTouchConsole, send);
    forms.weather->SendAs(kComponentTouchConsole, send);
    if (link)
        link->SetClockWeatherSink([clock = std::weak_ptr(forms.clock), weather = std::weak_ptr(forms.weather),
                                   record = host.Record()](std::span<const uint8_t> message) {
            const auto head = RMessageHead_Head::read(message);
            if (!head) return;
            if (head->SubType_e16 == 320)
                if (const auto c = clock.lock()) c->UpdateInfo_ByMsg(record, message);
            if (head->SubType_e16 == 330)
                if (const auto w = weather.lock()) w->UpdateInfo_ByMsg(record, message);
        });
    TConsoleCameras::Settings cameras;
    cameras.currentHost = [&host] { return host.Record(); };
    cameras.send = send;
    cameras.sender = kComponentTouchConsole;
    forms.cameras = std::make_unique<TConsoleCameras>(std::move(cameras));

    hooks.OpenMaterialDepotManager = [&host, language](TMainForm& window) {
        TMaterialDepotManagerForm::Settings s;
        s.language = language;
        OpenMaterialDepotManagerForm(host.Depot(), host.Record(), &window, std::move(s));
    };
    hooks.OpenScrollTitles = [&forms, &host, language, send](TMainForm& window) {
        showTitleForm(forms.titles, window, [&] {
            TScrollTitleForm::Settings s;
            s.hosts = &host.Hosts();
            s.sender = kComponentTouchConsole;
            s.send = send;
            s.language = language;
            return s;
        });
    };
    hooks.OpenSystemManager = [&forms, &host, language, send](TMainForm& window) {
        if (!forms.systemManager) {
            TSystemManagerForm::Settings s;
            s.hosts = &host.Hosts();
            s.sender = kComponentTouchConsole;
            s.send = send;
            s.language = language;
            s.mainForm = &window;
            s.languageChanged = [&window] { window.ShowObjectCaption(); };
            s.clock = forms.clock.get();
            s.weather = forms.weather.get();
            s.pictures = [&window] { return pictureChoicesOf(window); };
            s.pictureFolder = [&host](const PZRPWInfo& record) {
                return host.Depot().GetZRPWMaterialDepotPath(record->Head_r.ID_u64, 1);
            };
            s.keepsHeight = true;
            forms.systemManager = new TSystemManagerForm(std::move(s));
        }
        forms.systemManager->ShowForm();
    };
    // The splitter and the templates act on the mirror, whose commands need
    // the login; the forms themselves open logged out too.
    hookMirrorForms(hooks, forms.mirror);
    // The one host is always there: the form opens whether or not it is logged in.
    hooks.OpenVideoDeviceSettings = [&forms, &host, language](TMainForm& window) {
        TMirrorFormLinks links;
        links.language = language;
        links.mainFormBounds = [&window] { return window.frameGeometry(); };
        OpenVideoDeviceSetForm(forms.cameras->Devices(), host.Record(), std::move(links), &window);
    };
}

void recaptionTouchForms(console::TMainForm& window, TTouchForms& forms, const TLanguageManager* language) {
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"main window", [&window] { window.ShowObjectCaption(); }},
        {"material depot form",
         [] {
             if (auto* depot = openForm<TMaterialDepotManagerForm>()) depot->ShowObjectCaption();
         }},
        {"title form",
         [&forms] {
             if (forms.titles) forms.titles->ShowObjectCaption();
         }},
        {"system manager",
         [&forms, language] {
             if (!forms.systemManager) return;
             forms.systemManager->ShowObjectCaption();
             showCurrentLanguage(*forms.systemManager, language);
         }},
        {"camera form",
         [] {
             if (auto* cameras = openForm<TVideoDeviceSetForm>()) cameras->ShowObjectCaption();
         }},
        {"cycle team form",
         [] {
             if (auto* teams = openForm<TViewerCycleTeamForm>()) teams->ShowObjectCaption();
         }},
        {"window splitter",
         [] {
             if (auto* split = openForm<TWindowSpliterForm>()) split->ShowObjectCaption();
         }},
    };
    for (const auto& [name, step] : steps) {
        try {
            step();
        } catch (const std::exception& e) {
            gLog.warn("captions of the %s: %s", name, e.what());
        }
    }
}

}  // namespace console::touch
