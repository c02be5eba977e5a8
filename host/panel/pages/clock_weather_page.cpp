#include "host/panel/pages/clock_weather_page.h"

#include <climits>

#include "common/base/window_messages.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/track_bar.h"

namespace panel {

namespace {

constexpr int64_t kShowState = kClockWeatherShown;
constexpr int32_t kClockOff = 1000;
constexpr int32_t kClockOn = 1001;
constexpr int32_t kWeatherOff = 1050;
constexpr int32_t kWeatherCity = 1051;
constexpr char16_t kDefaultCity[] = u"深圳";
constexpr int32_t kClockCaption = 1832;
constexpr int32_t kWeatherCaption = 1833;
constexpr int32_t kOpacityCaption = 1815;
constexpr int32_t kCityCaption = 1876;

// A position nobody set reads as an empty box, not as the proxies' mark.
class TPositionSpinEdit final : public TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;

protected:
    QString textFromValue(int value) const override {
        return value == TClockWeatherPage::kPositionNotSet ? QString() : TSpinEdit::textFromValue(value);
    }
};

TLabel* fixedLabel(QWidget* parent, const QString& text, int32_t left, int32_t top, int32_t width) {
    auto* l = new TLabel(parent);
    l->setText(text);
    l->setGeometry(left, top, width, 32);
    return l;
}

// A value the page writes: the control's handler sees Tag -1 and stays quiet.
template <class Control, class Write>
void writeQuietly(Control& control, Write write) {
    control.Tag = -1;
    write();
    control.Tag = 0;
}

// The handlers' shared guard: a negative Tag was left by the page's own write.
template <class Control>
bool setByCode(Control& control) {
    if (control.Tag >= 0) return false;
    control.Tag = 0;
    return true;
}

}  // namespace

TClockWeatherPage::TClockWeatherPage(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    clock_.feature = &links_.clock;
    weather_.feature = &links_.weather;
    createBox(clock_, 0);
    createBox(weather_, 120);
    Clocker_Use_CheckBox_tc = clock_.use;
    X_Clocker_SpinEdit_tc = clock_.x;
    Y_Clocker_SpinEdit_tc = clock_.y;
    Clocker_BGAlphaBlend_TrackBar_tc = clock_.alpha;
    Weather_Use_CheckBox_tc = weather_.use;
    X_Weather_SpinEdit_tc = weather_.x;
    Y_Weather_SpinEdit_tc = weather_.y;
    Weather_BGAlphaBlend_TrackBar_tc = weather_.alpha;

    Weather_City_Label_tc = fixedLabel(this, QString(), 360, 120, 200);
    Weather_City_ComboBox_tc = new TComboBox(this);
    Weather_City_ComboBox_tc->setGeometry(360, 160, 200, 32);
    for (const auto& c : links_.cities) Weather_City_ComboBox_tc->addItem(QString::fromStdU16String(c));
    const std::u16string city = links_.city ? links_.city() : std::u16string();
    if (!selectCity(city)) selectCity(kDefaultCity);

    for (Box* box : {&clock_, &weather_}) {
        writeQuietly(*box->use, [&] { box->use->setChecked(box->feature->opened && box->feature->opened()); });
        showPosition(*box);
    }
    Clocker_Use_CheckBox_tc->OnClick = [this](TCheckBox&) { Clocker_Use_CheckBox_tcClick(); };
    Weather_Use_CheckBox_tc->OnClick = [this](TCheckBox&) { Weather_Use_CheckBox_tcClick(); };
    for (Box* box : {&clock_, &weather_}) {
        for (TSpinEdit* spin : {box->x, box->y})
            connect(spin, &QSpinBox::editingFinished, this, [this, spin] { Position_SpinEdit_tcExit(*spin); });
        TTrackBar* bar = box->alpha;
        connect(bar, &QSlider::valueChanged, this, [this, bar](int) { BGAlphaBlend_TrackBar_tcChange(*bar); });
        // The hold flag keeps $AC12 from pulling the slider under the user's hand.
        bar->OnMouseDown = [](TTrackBar& b, QMouseEvent&) { b.SetSliderMoving_b8p(true); };
        bar->OnMouseUp = [](TTrackBar& b, QMouseEvent&) { b.SetSliderMoving_b8p(false); };
    }
    connect(Weather_City_ComboBox_tc, &QComboBox::currentIndexChanged, this,
            [this](int) { Weather_City_ComboBox_tcChange(); });
    captions_.add(Clocker_Use_CheckBox_tc, kClockCaption);
    captions_.add(Weather_Use_CheckBox_tc, kWeatherCaption);
    captions_.add(clock_.alphaLabel, kOpacityCaption);
    captions_.add(weather_.alphaLabel, kOpacityCaption);
    captions_.add(Weather_City_Label_tc, kCityCaption);
    ShowObjectCaption();
}

void TClockWeatherPage::ShowObjectCaption() { captions_.apply(links_.text); }

void TClockWeatherPage::createBox(Box& box, int32_t top) {
    box.use = new TCheckBox(this);
    box.use->setGeometry(8, top, 300, 32);
    auto spin = [this, top](int32_t left) {
        fixedLabel(this, left < 200 ? QStringLiteral("X:") : QStringLiteral("Y:"), left - 32, top + 40, 30);
        auto* s = new TPositionSpinEdit(this);
        s->setRange(INT_MIN, INT_MAX);  // the proxies mark an unset position near INT_MAX
        s->setGeometry(left, top + 40, 140, 32);
        return s;
    };
    box.x = spin(40);
    box.y = spin(220);
    box.alphaLabel = fixedLabel(this, QString(), 8, top + 80, 100);
    box.alpha = new TTrackBar(this);
    box.alpha->setRange(0, 255);
    box.alpha->setGeometry(112, top + 80, 300, 32);
}

void TClockWeatherPage::showPosition(Box& box) {
    const Feature& f = *box.feature;
    if (f.position) {
        const common::TPoint p = f.position();
        writeQuietly(*box.x, [&] { box.x->setValue(p.X); });
        writeQuietly(*box.y, [&] { box.y->setValue(p.Y); });
        box.shownX = box.x->value();
        box.shownY = box.y->value();
    }
    if (f.alpha && !box.alpha->SliderMoving_b8p())
        writeQuietly(*box.alpha, [&] { box.alpha->setValue(255 - f.alpha()); });
}

void TClockWeatherPage::setChecked(TCheckBox& check, bool on) {
    if (check.isChecked() != on) writeQuietly(check, [&] { check.setChecked(on); });
}

bool TClockWeatherPage::selectCity(const std::u16string& city) {
    const int i = Weather_City_ComboBox_tc->findText(QString::fromStdU16String(city));
    if (i < 0) return false;
    writeQuietly(*Weather_City_ComboBox_tc, [&] { Weather_City_ComboBox_tc->setCurrentIndex(i); });
    return true;
}

TClockWeatherPage::Box* TClockWeatherPage::boxOf(const QWidget& control) {
    for (Box* box : {&clock_, &weather_})
        if (&control == box->x || &control == box->y || &control == box->alpha) return box;
    return nullptr;
}

void TClockWeatherPage::Clocker_Use_CheckBox_tcClick() {
    if (setByCode(*Clocker_Use_CheckBox_tc)) return;
    if (Clocker_Use_CheckBox_tc->isChecked()) {
        if (links_.openClock) links_.openClock();
    } else if (links_.clock.close) {
        links_.clock.close();
    }
}

void TClockWeatherPage::Weather_Use_CheckBox_tcClick() {
    if (setByCode(*Weather_Use_CheckBox_tc)) return;
    if (!Weather_Use_CheckBox_tc->isChecked()) {
        if (links_.weather.close) links_.weather.close();
        return;
    }
    if (Weather_City_ComboBox_tc->currentIndex() < 0) {
        setChecked(*Weather_Use_CheckBox_tc, false);
        return;
    }
    if (links_.openWeather) links_.openWeather(Weather_City_ComboBox_tc->currentText().toStdU16String());
}

void TClockWeatherPage::Position_SpinEdit_tcExit(TSpinEdit& spin) {
    if (setByCode(spin)) return;
    Box* box = boxOf(spin);
    if (box == nullptr || !box->use->isChecked() || !box->feature->position || !box->feature->setPosition) return;
    // Leaving a box the operator did not change sends nothing: what it shows
    // may be older than what the proxy stored since, or no position at all.
    int32_t& shown = &spin == box->x ? box->shownX : box->shownY;
    if (spin.value() == shown || spin.value() == kPositionNotSet) return;
    common::TPoint p = box->feature->position();
    int32_t& axis = &spin == box->x ? p.X : p.Y;
    shown = spin.value();
    if (spin.value() == axis) return;
    axis = spin.value();
    box->feature->setPosition(p);
}

void TClockWeatherPage::BGAlphaBlend_TrackBar_tcChange(TTrackBar& bar) {
    if (setByCode(bar)) return;
    const Box* box = boxOf(bar);
    if (box == nullptr || !box->use->isChecked() || !box->feature->alpha || !box->feature->setAlpha) return;
    const auto opacity = static_cast<uint8_t>(255 - bar.value());
    if (opacity != box->feature->alpha()) box->feature->setAlpha(opacity);
}

void TClockWeatherPage::Weather_City_ComboBox_tcChange() {
    if (setByCode(*Weather_City_ComboBox_tc)) return;
    if (Weather_Use_CheckBox_tc->isChecked() && links_.switchCity)
        links_.switchCity(Weather_City_ComboBox_tc->currentText().toStdU16String());
}

void TClockWeatherPage::UpdateFromMessage(int64_t wParam, int64_t lParam, const std::u16string* city) {
    if (lParam == kShowState && (wParam == 0 || wParam == 1)) {
        Box& box = wParam == 0 ? clock_ : weather_;
        showPosition(box);
        if (wParam == 1 && links_.city) {
            const std::u16string stored = links_.city();
            if (QString::fromStdU16String(stored) != Weather_City_ComboBox_tc->currentText()) selectCity(stored);
        }
        return;
    }
    switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case kClockOff:
        setChecked(*Clocker_Use_CheckBox_tc, false);
        break;
    case kClockOn:
        setChecked(*Clocker_Use_CheckBox_tc, true);
        break;
    case kWeatherOff:
        setChecked(*Weather_Use_CheckBox_tc, false);
        break;
    case kWeatherCity:
        if (city == nullptr) break;
        if (QString::fromStdU16String(*city) == Weather_City_ComboBox_tc->currentText() || selectCity(*city))
            setChecked(*Weather_Use_CheckBox_tc, true);
        break;
    default:
        break;
    }
}

}  // namespace panel
