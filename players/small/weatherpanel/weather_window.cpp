#include "players/small/weatherpanel/weather_window.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

#include "platform/log.h"

namespace weather {
namespace {

const platform::Log gLog("weather-window");

const QColor kPanelColour(0x03, 0x31, 0x6c);   // $6C3103
const QColor kBorderColour(0x0b, 0x48, 0xa1);  // $A1480B
constexpr const char* kFont = "华文细黑";

class TBackground : public QWidget {
public:
    explicit TBackground(QWidget* parent, const uint8_t& opacity, helper::EBlend blend)
        : QWidget(parent), opacity_(opacity), blend_(blend) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QColor c = kPanelColour;
        c.setAlpha(blend_ == helper::EBlend::Compositor ? opacity_ : 255);
        p.fillRect(rect(), c);
    }

private:
    const uint8_t& opacity_;
    const helper::EBlend blend_;
};

class TDayPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kPanelColour);
        p.setPen(QPen(kBorderColour, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Resource names compare without regard to case.
QString pictureResource(const QString& name) {
    static const std::map<QString, QString> byName = [] {
        std::map<QString, QString> out;
        for (const QString& file : QDir(":/weather").entryList(QDir::Files))
            out[file.section('.', 0, 0).toLower()] = ":/weather/" + file;
        return out;
    }();
    const auto it = byName.find(name.toLower());
    return it == byName.end() ? QString() : it->second;
}

}  // namespace

const char16_t* const kWeekDayNames[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                          u"星期四", u"星期五", u"星期六"};

TWeatherWindow::TWeatherWindow() : blend_(helper::prepareOverlayWindow(*this)) {
    QFont font(kFont);
    font.setPixelSize(18);
    setFont(font);
    background_ = new TBackground(this, opacity_, blend_);
    shower_ = new QWidget(this);
    shower_->setAttribute(Qt::WA_TranslucentBackground);
    buildToday(makePanel(shower_, {32, 56, 371, 361}));
    buildLaterDay(makePanel(shower_, {410, 56, 245, 361}), "Tomorrow");
    buildLaterDay(makePanel(shower_, {661, 56, 245, 361}), "ThirdDay");
    source_ = addLabel(shower_, "Source_Label_tc", {32, 426, 600, 22}, 14);
    source_->setText(QString::fromUtf16(u"数据来源：气象服务"));
    const QSize size(661 + 245 + 32, source_->geometry().bottom() + 1 + 32);
    shower_->setGeometry(0, 0, size.width(), size.height());
    background_->setGeometry(0, 0, size.width(), size.height());
    background_->lower();
    shower_->raise();
    setFixedSize(size);
}

QWidget* TWeatherWindow::makePanel(QWidget* parent, QRect at) {
    auto* panel = new TDayPanel(parent);
    panel->setGeometry(at);
    panels_.push_back(panel);
    return panel;
}

QLabel* TWeatherWindow::addLabel(QWidget* panel, const char* name, QRect at, int pixelSize, bool bold) {
    auto* label = new QLabel(panel);
    label->setObjectName(name);
    label->setGeometry(at);
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet("color: white; background: transparent;");
    labels_[name] = label;
    return label;
}

void TWeatherWindow::buildToday(QWidget* p) {
    addLabel(p, "City_Label_tc", {16, 8, 340, 60}, 48, true);
    addLabel(p, "Today_Label_tc", {16, 72, 170, 24});
    addLabel(p, "Week_Today_Label_tc", {190, 72, 160, 24});
    addLabel(p, "UpdateTime_Label_tc", {16, 100, 340, 24});
    addLabel(p, "WeatherStyle_Today_Image_tc", {16, 130, 70, 65});
    addLabel(p, "WeatherStyle_Today_Label_tc", {100, 134, 250, 24});
    addLabel(p, "WindStyle_Today_Label_tc", {100, 164, 250, 24});
    addLabel(p, "Temperature_Label_tc", {16, 196, 220, 130}, 120, true);
    addLabel(p, "Degree_Label_tc", {240, 210, 60, 40}, 32)->setText(QString::fromUtf16(u"℃"));
    addLabel(p, "WindLevel_Label_tc", {240, 256, 120, 24});
    addLabel(p, "Humidity_Label_tc", {240, 284, 120, 24});
    addLabel(p, "Ultraviolet_Label_tc", {16, 326, 170, 24});
    addLabel(p, "TempRange_Today_Label_tc", {190, 326, 170, 24});
}

void TWeatherWindow::buildLaterDay(QWidget* p, const char* suffix) {
    const std::string s = suffix;
    const std::string date = s == "Tomorrow" ? "Tomorrow_Label_tc" : "ThirdDay_Label_tc";
    addLabel(p, date.c_str(), {16, 16, 213, 24});
    addLabel(p, ("Week_" + s + "_Label_tc").c_str(), {16, 46, 213, 24});
    addLabel(p, ("WeatherStyle_" + s + "_Image_tc").c_str(), {16, 90, 70, 65});
    addLabel(p, ("WeatherStyle_" + s + "_Label_tc").c_str(), {16, 170, 213, 24});
    addLabel(p, ("WindStyle_" + s + "_Label_tc").c_str(), {16, 210, 213, 24});
    addLabel(p, ("TempRange_" + s + "_Label_tc").c_str(), {16, 250, 213, 24});
}

void TWeatherWindow::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    background_->update();
}

void TWeatherWindow::apply(const std::vector<LabelText>& texts) {
    for (const LabelText& t : texts) {
        const auto it = labels_.find(t.label);
        if (it == labels_.end()) continue;
        const QString text = QString::fromStdU16String(t.text);
        if (!t.picture) {
            it->second->setText(text);
            continue;
        }
        const QString resource = pictureResource(text);
        QPixmap picture;
        if (resource.isEmpty() || !picture.load(resource)) {
            gLog.warnEvery(std::chrono::minutes(1), "no picture %s", text.toUtf8().constData());
            continue;
        }
        it->second->setPixmap(picture);
        pictures_[t.label] = text;
    }
}

void TWeatherWindow::setWeekDays(int today) {
    const char* const names[] = {"Week_Today_Label_tc", "Week_Tomorrow_Label_tc", "Week_ThirdDay_Label_tc"};
    for (int i = 0; i < 3; ++i) labels_[names[i]]->setText(QString::fromUtf16(kWeekDayNames[(today + i) % 7]));
}

QString TWeatherWindow::labelText(const std::string& name) const {
    const auto it = labels_.find(name);
    return it == labels_.end() ? QString() : it->second->text();
}

QString TWeatherWindow::pictureOf(const std::string& name) const {
    const auto it = pictures_.find(name);
    return it == pictures_.end() ? QString() : it->second;
}

QRect TWeatherWindow::labelRect(const std::string& name) const {
    const auto it = labels_.find(name);
    if (it == labels_.end()) return {};
    QLabel* l = it->second;
    return QRect(l->mapTo(this, QPoint(0, 0)), l->size());
}

void TWeatherWindow::showEvent(QShowEvent*) { reshape(); }

void TWeatherWindow::reshape() {
    std::vector<QRect> foreground;
    for (QWidget* panel : panels_) foreground.push_back(panel->geometry());
    foreground.push_back(source_->geometry());
    helper::shapeOverlayWindow(*this, blend_, foreground);
}

}  // namespace weather
