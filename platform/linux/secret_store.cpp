/*
 * Seals small secrets into text and opens them again, using AES-256-GCM with a key kept in a file
 * of the user's own. The constructor loads the key, or makes one when there is no file; a file
 * that is refused leaves the key empty and is not replaced. Sealed text is a marker followed by
 * the Base64 of nonce, ciphertext and tag, in that order, and sealing and opening must agree on
 * this layout.
 */
#include "platform/secret_store.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/random.h"

namespace platform {
namespace {

const Log gLog("secrets");

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Has three results: nullopt when stat fails, which makes the constructor create a key; an empty
// vector when the file is refused; otherwise the key. Merging the first two would overwrite a
// refused key file, and with it the means to open what was sealed before.
std::optional<std::vector<uint8_t>> readKey(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        gLog.error("key file %s is open to others (mode %o, owner %u): refused, nothing is sealed or opened",
                   file.c_str(), static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid));
        return std::vector<uint8_t>{};
    }
    // The limit is one byte above the key size, so that a longer file cannot be cut down to a key
    // that looks right.
    const FileRead read = readFile(file, SecretStore::kKeyBytes + 1);
    if (read.status != FileRead::Status::Read || read.bytes.size() != SecretStore::kKeyBytes) {
        gLog.error("key file %s unreadable or not %zu bytes: refused", file.c_str(), SecretStore::kKeyBytes);
        return std::vector<uint8_t>{};
    }
    return read.bytes;
}

std::vector<uint8_t> makeKey(const std::filesystem::path& file) {
    std::vector<uint8_t> key(SecretStore::kKeyBytes);
    if (!randomBytes(key)) {
        gLog.error("no random bytes for a new key: nothing is sealed");
        return {};
    }
    if (const int e = makeFolders(file.parent_path(), FileAccess::OwnerOnly); e != 0) {
        gLog.error("key folder %s not made: %s", file.parent_path().c_str(), errorText(e).c_str());
        return {};
    }
    // The key is returned only once it is on disk; otherwise secrets sealed now could not be
    // opened after a restart.
    if (const int e = replaceFile(file, key, FileAccess::OwnerOnly); e != 0) {
        gLog.error("key file %s not written: %s", file.c_str(), errorText(e).c_str());
        return {};
    }
    gLog.info("new key file %s", file.c_str());
    return key;
}

}  // namespace

std::filesystem::path SecretStore::defaultKeyFile() {
    std::filesystem::path base;
    // An empty variable counts as unset, so XDG_CONFIG_HOME="" moves on to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".config";
    else base = "/tmp";
    return base / "wallhost" / "secret.key";
}

SecretStore::SecretStore(std::filesystem::path keyFile) {
    if (auto key = readKey(keyFile)) key_ = std::move(*key);
    else key_ = makeKey(keyFile);
}

std::optional<std::string> SecretStore::seal(std::span<const uint8_t> plain) const {
    if (!ready()) return std::nullopt;
    std::vector<uint8_t> out(kNonceBytes + plain.size() + kTagBytes);
    // A fresh nonce for each call: GCM loses its protection when a nonce repeats under the same
    // key.
    if (!randomBytes(std::span(out.data(), kNonceBytes))) return std::nullopt;
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    // No nonce length is set, so GCM's default of 12 bytes applies. The tag exists only after the
    // final step and goes right behind the ciphertext, which is as long as the plain text.
    if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key_.data(), out.data()) != 1 ||
        EVP_EncryptUpdate(c.get(), out.data() + kNonceBytes, &n, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(c.get(), out.data() + kNonceBytes + n, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + kNonceBytes + plain.size()) != 1)
        return std::nullopt;
    const QByteArray text = QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()))
                                .toBase64();
    return std::string(kSealedMarker) + text.toStdString();
}

std::optional<std::vector<uint8_t>> SecretStore::open(std::string_view sealed) const {
    if (!ready() || !isSealed(sealed)) return std::nullopt;
    sealed.remove_prefix(kSealedMarker.size());
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(sealed.data(), static_cast<qsizetype>(sealed.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& raw = *decoded;
    // Ensures that the subtraction below cannot wrap. Exactly nonce plus tag is allowed and stands
    // for an empty secret.
    if (static_cast<size_t>(raw.size()) < kNonceBytes + kTagBytes) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(raw.constData());
    const size_t cipherBytes = static_cast<size_t>(raw.size()) - kNonceBytes - kTagBytes;
    std::vector<uint8_t> plain(cipherBytes);
    std::vector<uint8_t> tag(bytes + kNonceBytes + cipherBytes, bytes + raw.size());
    Cipher c(EVP_CIPHER_CTX_new());
    int n = 0;
    // The tag must be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so a wrong key or altered text returns nullopt and not the
    // buffer.
    if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, key_.data(), bytes) != 1 ||
        EVP_DecryptUpdate(c.get(), plain.data(), &n, bytes + kNonceBytes, static_cast<int>(cipherBytes)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.get(), plain.data() + n, &n) != 1)
        return std::nullopt;
    return plain;
}

}  // namespace platform
