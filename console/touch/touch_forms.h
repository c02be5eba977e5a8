#pragma once
// The forms the touch console's window opens from its right bar: the depot,
// the scroll titles, the system manager, the cameras, the split templates and
// the splitter, each on the one host the touch console keeps, opened without
// a host or login test (the one host is always there). The cameras' commands
// go over the control link as the touch console's. A new language from the
// host re-captions every form that is open, one at a time, so that one form's
// failure spares the others.
#include <QPointer>

#include <memory>

class TLanguageManager;

namespace console {
struct RMainFormHooks;
class TConsoleCameras;
class TLEDClocker;
class TMainForm;
class TMirrorForms;
class TScrollTitleForm;
class TSystemManagerForm;
class TWeatherShower;
}  // namespace console

namespace console::touch {

class TQDMX_MessageManager;
class TTouchHost;

struct TTouchForms {
    TTouchForms();
    ~TTouchForms();
    TTouchForms(const TTouchForms&) = delete;
    TTouchForms& operator=(const TTouchForms&) = delete;

    // The one host's cameras: the camera page's list and the button's form.
    std::unique_ptr<console::TConsoleCameras> cameras;
    QPointer<console::TScrollTitleForm> titles;           // one at a time, freed when closed
    QPointer<console::TSystemManagerForm> systemManager;  // made once, shown again
    // The wall's clock and weather panel as the host reports them; the link
    // feeds them while they live, whichever of the two goes first.
    std::shared_ptr<console::TLEDClocker> clock;
    std::shared_ptr<console::TWeatherShower> weather;
    // The mirror's splitter and template forms, made with the mirror and
    // gone before it and the window; until then their buttons do nothing.
    std::unique_ptr<console::TMirrorForms> mirror;
};

// Before the window is made: its depot, title, system-manager, camera,
// template and viewer-manager buttons open these forms. host, forms and
// language outlive the window.
void hookTouchForms(console::RMainFormHooks& hooks, TTouchForms& forms, TTouchHost& host, TQDMX_MessageManager* link,
                    TLanguageManager* language);

// The host's language changed: the window's captions, then those of each
// open form in this order: depot, titles, system manager, cameras, cycle
// teams, splitter;
// the system manager's language box shows the current language when the box
// lists it, without taking that as the operator's choice.
void recaptionTouchForms(console::TMainForm& window, TTouchForms& forms, const TLanguageManager* language);

}  // namespace console::touch
