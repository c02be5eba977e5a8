// The operator panel's links into the host: made once, after the titles and
// before the viewers show, and hidden until the operator asks for it.
#include "host/core/start/wall_host.h"

#include "common/base/window_messages.h"
#include "common/config/kind_config_set.h"
#include "common/config/system_basic_info.h"
#include "common/config/language_manager.h"
#include "host/contents/led_clocker.h"
#include "host/contents/scroll_title_page_links.h"
#include "host/contents/video_device_manager.h"
#include "host/contents/video_device_sources.h"
#include "common/config/weather_cities.h"
#include "host/contents/weather_shower.h"
#include "host/core/port/panel_list_routes.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/start/main_form.h"
#include "host/core/start/message_box_form.h"
#include "host/core/start/minimised_sign_form.h"
#include "host/core/start/source_page_links.h"
#include "host/core/workstate/operation_steps.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/app_dock_page.h"
#include "host/panel/pages/curtain_files.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/pages/web_site_page.h"
#include "host/panel/pages/window_page.h"
#include "host/panel/kit/language_text.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/geometry/auto_align_splicing.h"
#include "host/viewers/geometry/background.h"
#include "common/config/user_set.h"
#include "platform/ini.h"
#include "platform/messages.h"

#include <QCursor>
#include <QVBoxLayout>

namespace {

panel::TClockWeatherPage::Links clockWeatherLinks(contents::TLEDClocker& clock, contents::TWeatherShower& weather) {
    panel::TClockWeatherPage::Links l;
    l.clock.opened = [&clock] { return clock.Opened_b8p(); };
    l.clock.position = [&clock] { return clock.ClockerInfo_rp().Position_r; };
    l.clock.alpha = [&clock] { return clock.ClockerInfo_rp().AlphaBlend_u8; };
    l.clock.setPosition = [&clock](common::TPoint p) { clock.SetPosition(p); };
    l.clock.setAlpha = [&clock](uint8_t a) { clock.SetAlphaBlendValue(a); };
    l.clock.close = [&clock] { clock.CloseLEDClocker(); };
    l.weather.opened = [&weather] { return weather.Opened_b8p(); };
    l.weather.position = [&weather] { return weather.ShowerInfo_rp().Position_r; };
    l.weather.alpha = [&weather] { return weather.ShowerInfo_rp().AlphaBlend_u8; };
    l.weather.setPosition = [&weather](common::TPoint p) { weather.SetPosition(p); };
    l.weather.setAlpha = [&weather](uint8_t a) { weather.SetAlphaBlendValue(a); };
    l.weather.close = [&weather] { weather.CloseShower(); };
    l.openClock = [&clock] { clock.OpenLEDClocker(); };
    l.openWeather = [&weather](const std::u16string& city) { weather.OpenShower(city); };
    l.switchCity = [&weather](const std::u16string& city) { weather.SwitchCity(city); };
    l.city = [&weather] { return weather.ShowerInfo_rp().City_ac16; };
    l.cities = common::weatherCities();
    return l;
}

}  // namespace

void WallHost::createPanel() {
    panel::TFunctionManagerForm::Links links;
    links.appKind = config_->AppKind_u8p();
    links.dktKind = config_->DktKind_u8p();
    links.regDevKind = config_->RegDevKind_u8p();
    links.language = language_.get();
    links.maxBounds = [this] { return viewerEngine_->background().MaxBoundsRect_rp(); };
    // The undo list is made after the panel; a press before it does nothing.
    links.stepBack = [this] {
        if (steps_) steps_->Stepback();
    };
    links.stepForward = [this] {
        if (steps_) steps_->Stepforward();
    };
    links.confirm = [this](int32_t textItem, int32_t captionItem, QPoint at) {
        TMessageBoxForm box(panel::languageText(language_.get(), textItem),
                            panel::languageText(language_.get(), captionItem), language_.get(),
                            viewerEngine_->background().MaxBoundsRect_rp());
        box.SetLeft(at.x());
        box.SetTop(at.y());
        return box.ShowModal() == TMessageBoxForm::mrOk;
    };
    links.endHost = [this] { platform::postMessage(mainForm_.get(), kMsgShutdown, 0, 0); };
    links.minimise = [this] {
        viewerEngine_->face().Hide();
        if (minimisedSign_) minimisedSign_->ShowSign();
    };
    // The office players hear of the language from the language manager itself.
    links.languageSwitched = [this](uint32_t) {
        if (windowPage_) windowPage_->ShowObjectCaption();
        mainForm_->ShowObjectCaption();
    };
    links.fillInputList = [this] { fillInputList(); };
    links.clockWeather = clockWeatherLinks(*clock_, *weather_);
    if (titler_) links.titles = contents::scrollTitlePageLinks(*titler_);
    links.videoDevices = [this]() -> std::optional<std::vector<panel::RCameraDeviceSource>> {
        if (!videoDevices_) return std::nullopt;
        return contents::cameraSources(*videoDevices_);
    };
    links.showSplitLines = [this](bool show) {
        config_->SetHideSplitLine_b8p(!show);
        // Split viewers draw their lines by the setting when their state is set again.
        for (viewers::TWindowViewer* v : viewerEngine_->face().WindowViewerList_tp())
            if (!v->ManualCreate_b8p() && v->ViewerState_n32p() == viewers::kStateSplit && !v->Floating_b8p())
                v->SetViewerState_n32p(viewers::kStateSplit);
    };
    {
        panel::TSystemPage::Links l;
        // The panel-wall program runs apart from the host: the folder is shared
        // and named in SysCfg.ini, read at each press so an edit needs no restart.
        l.curtainFolder = [this] {
            return panel::curtainFolder(platform::IniFile(config_->SysFileName_s8p()), basicInfo_->SystemSetPath_s16p());
        };
        l.showMessage = [this](int32_t item) {
            TMessageBoxForm message(panel::languageText(language_.get(), item), QString(), language_.get(),
                                    viewerEngine_->background().MaxBoundsRect_rp());
            message.ShowModal();
        };
        l.caseCycling = [this] { return caseCycler_ && caseCycler_->Cycling_b8p(); };
        l.refuseWhileCycling = [this] { refuseWhileCycling(QCursor::pos()); };
        l.confirm = [this](int32_t textItem, int32_t captionItem, QPoint at) {
            TMessageBoxForm message(panel::languageText(language_.get(), textItem),
                                    panel::languageText(language_.get(), captionItem), language_.get(),
                                    viewerEngine_->background().MaxBoundsRect_rp());
            message.SetLeft(at.x());
            message.SetTop(at.y());
            return message.ShowModal() == TMessageBoxForm::mrOk;
        };
        l.closePanel = [this] {
            if (panel_) panel_->hide();
        };
        l.applyWorkArea = [this](bool limit, int32_t left, int32_t top, int32_t right, int32_t bottom) {
            if (!geometry_->SaveLimitShowInfo({limit, {left, top, right, bottom}})) return false;
            viewerEngine_->background().InitWorkArea(true);
            platform::postMessage(mainForm_.get(), kMsgWorkAreaChanged, 0, 0);
            return true;
        };
        // The control server reads the same file at each login: it takes the new
        // account without being told.
        l.saveUser = [this](const std::u16string& name, const std::u16string& password) {
            const bool saved = users_->Save(name, password);
            users_->Refresh();
            return saved;
        };
        l.renameUser = [this](const std::u16string& name) {
            const bool saved = users_->Rename(name);
            users_->Refresh();
            return saved;
        };
        l.userName = [this] { return users_->UserInfo_rp(); };
        l.limitShown = [this] { return geometry_->LimitShow_b8p(); };
        l.limitRect = [this] { return geometry_->LimitRect_rp(); };
        l.backgroundBounds = [this] { return viewerEngine_->background().MaxBoundsRect_rp(); };
        links.system = std::move(l);
    }
    panel_ = std::make_unique<panel::TFunctionManagerForm>(std::move(links));
    commandPort_->PushConditions().add("operator panel", [this] { return panel_ != nullptr; });
    // The panel's current-window group follows the active viewer ($AC08).
    auto& viewerLinks = viewerEngine_->face().context().links;
    viewerLinks.activeViewerChanged = [this, before = viewerLinks.activeViewerChanged](
                                          viewers::TWindowViewer* v, bool sign, int8_t kind) {
        if (before) before(v, sign, kind);
        if (panel_) platform::postMessage(panel_.get(), kMsgCurrentViewerChanged, 0, 0);
    };
    viewerEngine_->face().OnShowPanel = [this](viewers::TPoint at) {
        // The sound and picture buttons name the wall as it is now.
        if (windowPage_) windowPage_->ShowObjectCaption();
        panel_->show();
        panel_->SetLeft(at.X);
        panel_->SetTop(at.Y);
        panel_->raise();
        panel_->activateWindow();
    };
    createWindowPage();
}

// The web-site and program pages over the lists the host keeps; made once both the panel and the lists exist.
void WallHost::createWebAndAppPages() {
    if (!panel_ || !panelLists_) return;
    auto confirm = [this](int32_t textItem, int32_t captionItem) {
        TMessageBoxForm box(panel::languageText(language_.get(), textItem),
                            panel::languageText(language_.get(), captionItem), language_.get(),
                            viewerEngine_->background().MaxBoundsRect_rp());
        const QPoint at = QCursor::pos();
        box.SetLeft(at.x());
        box.SetTop(at.y());
        return box.ShowModal() == TMessageBoxForm::mrOk;
    };
    auto toQFW = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    auto text = [this](int32_t item) { return panel::languageText(language_.get(), item); };
    auto& face = viewerEngine_->face();
    // The bars size the slot; the page fills it.
    auto fill = [](QWidget* page, QWidget& slot) {
        auto* layout = new QVBoxLayout(&slot);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        page->show();
    };
    {
        panel::TWebSitePage::Links l;
        l.confirm = confirm;
        l.sendToQFW = toQFW;
        l.autoLoginText = [this](const std::u16string& address, const std::u16string& user,
                                 const std::u16string& password) {
            return webAutoLoginText(*config_, address, user, password);
        };
        l.showInCurrentViewer = [&face](const std::u16string& text, uint8_t browser, uint32_t seconds, bool timed) {
            return showWebSiteInCurrentViewer(face, text, browser, seconds, timed);
        };
        l.text = text;
        auto* slot = panel_->page(panel::EPanelBar::WEBBrowser);
        webSitePage_ = new panel::TWebSitePage(std::move(l), *panelLists_->websites, slot);
        fill(webSitePage_.data(), *slot);
        panel_->AddCaptionStep([page = webSitePage_] {
            if (page) page->ShowObjectCaption();
        });
    }
    {
        panel::TAppDockPage::Links l;
        l.confirm = confirm;
        l.sendToQFW = toQFW;
        l.dockInCurrentViewer = [&face](uint64_t id, const std::u16string& program, const std::u16string& parameters,
                                        const std::u16string& alarm) {
            return dockAppInCurrentViewer(face, id, program, parameters, alarm);
        };
        l.text = text;
        auto* slot = panel_->page(panel::EPanelBar::AppDock);
        appDockPage_ = new panel::TAppDockPage(std::move(l), *panelLists_->apps, slot);
        fill(appDockPage_.data(), *slot);
        panel_->AddCaptionStep([page = appDockPage_] {
            if (page) page->ShowObjectCaption();
        });
    }
}
void WallHost::refuseWhileCycling(QPoint at) {
    TMessageBoxForm box(panel::languageText(language_.get(), 1839), panel::languageText(language_.get(), 119),
                        language_.get(), viewerEngine_->background().MaxBoundsRect_rp());
    box.SetKind_u8p(TMessageBoxForm::KindOk);
    box.SetLeft(at.x());
    box.SetTop(at.y());
    box.ShowModal();
}

