#pragma once
// The kit's edit. In IP format it takes only a dotted IPv4 address: typing
// is held to what can still become one, and a text given in code that is no
// such address leaves the edit empty (never a made-up address a form would
// then store).
#include <QLineEdit>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace panel {

// Four decimal fields 0..255 joined by dots, nothing around them.
std::optional<std::array<uint8_t, 4>> parseDottedIPv4(const QString& text);
QString dottedIPv4(const std::array<uint8_t, 4>& address);

class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);

    bool IPFormat() const { return IPFormat_b8m; }
    // Takes effect at once, on the text already there too.
    void SetIPFormat(bool on);

    // In IP format: the address as shown, empty while it is not complete.
    QString Text() const;
    void SetText(const QString& text);
    int32_t Tag = 0;

private:
    bool IPFormat_b8m = false;
};

}  // namespace panel
