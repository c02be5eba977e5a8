#include "host/panel/kit/edit.h"

#include <QStringList>
#include <QValidator>

#include "host/panel/kit/drag_start.h"

namespace panel {
namespace {

std::optional<uint8_t> octet(const QString& field) {
    if (field.isEmpty() || field.size() > 3) return std::nullopt;
    int v = 0;
    for (QChar c : field) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > 255) return std::nullopt;
    return static_cast<uint8_t>(v);
}

// While typing: up to four fields of up to three digits, none above 255.
class IPv4Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (parseDottedIPv4(input)) return Acceptable;
        const QStringList fields = input.split(u'.');
        if (fields.size() > 4) return Invalid;
        for (const QString& f : fields)
            if (!f.isEmpty() && !octet(f)) return Invalid;
        return Intermediate;
    }
};

}  // namespace

std::optional<std::array<uint8_t, 4>> parseDottedIPv4(const QString& text) {
    const QStringList fields = text.split(u'.');
    if (fields.size() != 4) return std::nullopt;
    std::array<uint8_t, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        const auto v = octet(fields[static_cast<qsizetype>(i)]);
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

QString dottedIPv4(const std::array<uint8_t, 4>& a) {
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { SetDisplayDragImage(this); }

void TEdit::SetIPFormat(bool on) {
    if (on == IPFormat_b8m) return;
    IPFormat_b8m = on;
    const QString kept = text();
    if (on) {
        setValidator(new IPv4Validator(this));
        SetText(kept);
    } else {
        const QValidator* old = validator();
        setValidator(nullptr);
        delete old;
    }
}

QString TEdit::Text() const {
    if (!IPFormat_b8m) return text();
    const auto address = parseDottedIPv4(text());
    return address ? dottedIPv4(*address) : QString();
}

void TEdit::SetText(const QString& text) {
    if (!IPFormat_b8m) {
        setText(text);
        return;
    }
    const auto address = parseDottedIPv4(text);
    setText(address ? dottedIPv4(*address) : QString());
}

}  // namespace panel
