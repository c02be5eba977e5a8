#include "platform/secret_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/files.h"
#include "testsupport/scratch.h"

namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(SecretStore, MakesAnOwnerOnlyKeyAndOpensWhatItSealed) {
    testsupport::ScratchDir dir;
    const auto keyFile = dir.path() / "config" / "wallhost" / "secret.key";
    platform::SecretStore store(keyFile);
    ASSERT_TRUE(store.ready());
    EXPECT_EQ(platform::fileMode(keyFile), 0600);
    EXPECT_EQ(platform::fileMode(keyFile.parent_path()), 0700);
    const auto plain = bytesOf("cam-pass\xe4\xb8\xad");
    const auto sealed = store.seal(plain);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(platform::SecretStore::isSealed(*sealed));
    EXPECT_EQ(sealed->find("cam-pass"), std::string::npos);
    EXPECT_EQ(store.open(*sealed), plain);
    // Another program of the same user reads the same key.
    platform::SecretStore second(keyFile);
    EXPECT_EQ(second.open(*sealed), plain);
    // Two seals of one secret differ: the nonce is fresh.
    EXPECT_NE(store.seal(plain), sealed);
    EXPECT_EQ(store.open(*store.seal({})), std::vector<uint8_t>{});
}

TEST(SecretStore, OpensNothingChangedOrForeign) {
    testsupport::ScratchDir dir;
    platform::SecretStore store(dir.path() / "a.key");
    platform::SecretStore other(dir.path() / "b.key");
    const std::string sealed = *store.seal(bytesOf("secret"));
    // A character inside the text: near the end, before '=' padding, some bits
    // of a character are dropped by the decoder and a change there changes nothing.
    std::string flipped = sealed;
    const size_t at = sealed.size() / 2;
    flipped[at] = flipped[at] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        flipped,
        sealed.substr(0, sealed.size() - 4),
        sealed.substr(std::string(platform::kSealedMarker).size()),  // no marker
        std::string(platform::kSealedMarker) + "!!!not base64",
        std::string(platform::kSealedMarker) + "AAAA",  // shorter than nonce and tag
        std::string(platform::kSealedMarker),
        "secret",
    };
    for (const auto& c : cases) EXPECT_FALSE(store.open(c)) << c;
    EXPECT_FALSE(other.open(sealed));
}

TEST(SecretStore, RefusesAKeyOthersCanRead) {
    testsupport::ScratchDir dir;
    const auto keyFile = dir.path() / "secret.key";
    const std::string sealed = *platform::SecretStore(keyFile).seal(bytesOf("x"));
    for (const mode_t mode : {0644, 0640, 0604, 0660}) {
        ASSERT_EQ(::chmod(keyFile.c_str(), mode), 0);
        platform::SecretStore store(keyFile);
        EXPECT_FALSE(store.ready()) << std::oct << mode;
        EXPECT_FALSE(store.seal(bytesOf("x")));
        EXPECT_FALSE(store.open(sealed));
    }
    // The refused key stays as it is: the owner repairs the mode, nothing is lost.
    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);
    EXPECT_EQ(platform::SecretStore(keyFile).open(sealed), bytesOf("x"));
}

TEST(SecretStore, RefusesAKeyOfTheWrongSize) {
    testsupport::ScratchDir dir;
    const auto keyFile = dir.path() / "secret.key";
    for (const size_t size : {size_t{0}, size_t{31}, size_t{33}}) {
        ASSERT_EQ(platform::replaceFile(keyFile, std::vector<uint8_t>(size, 7), platform::FileAccess::OwnerOnly), 0);
        EXPECT_FALSE(platform::SecretStore(keyFile).ready()) << size;
    }
}

}  // namespace
