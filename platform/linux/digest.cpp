#include "platform/digest.h"

#include <QCryptographicHash>
#include <QByteArray>

#include <algorithm>

namespace platform {
namespace {

QByteArrayView view(std::span<const uint8_t> data) {
    return QByteArrayView(reinterpret_cast<const char*>(data.data()),
                          static_cast<qsizetype>(data.size()));
}

}  // namespace

Sha256 sha256(std::span<const uint8_t> data) {
    const QByteArray digest = QCryptographicHash::hash(view(data), QCryptographicHash::Sha256);
    Sha256 out{};
    std::copy_n(reinterpret_cast<const uint8_t*>(digest.constData()),
                std::min<size_t>(out.size(), static_cast<size_t>(digest.size())), out.begin());
    return out;
}

std::string md5HexUpper(std::span<const uint8_t> data) {
    const QByteArray digest = QCryptographicHash::hash(view(data), QCryptographicHash::Md5);
    return digest.toHex().toUpper().toStdString();
}

}  // namespace platform
