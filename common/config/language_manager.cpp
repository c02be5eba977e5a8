#include "common/config/language_manager.h"

#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace {

platform::Log& log() {
    static platform::Log instance{"language"};
    return instance;
}

// A real library holds a few thousand short texts per language; anything far
// beyond that is not a library.
constexpr size_t kMaxLibraryBytes = 64u << 20;
constexpr size_t kMaxWarnedNumbers = 64;

std::string utf8(const std::filesystem::path& path) { return path.string(); }

}  // namespace

TLanguageManager::TLanguageManager(std::filesystem::path exeFolder, SystemLanguage systemLanguage)
    : languageFileName_(exeFolder / "Bin" / "Lgg" / "LGG.llb"),
      languageSetFileName_(exeFolder / "System" / "Lgg" / "LGG.ifm"),
      systemLanguage_(systemLanguage ? systemLanguage : common::systemDefaultLanguageId) {
    std::error_code ec;
    std::filesystem::create_directories(languageSetFileName_.parent_path(), ec);
    if (ec)
        log().warn("cannot make %s: %s; the chosen language will not be remembered",
                   utf8(languageSetFileName_.parent_path()).c_str(), ec.message().c_str());
    open();
}

void TLanguageManager::open() {
    LanguageChosen notify;
    uint32_t chosen = kNoLanguage;
    {
        std::lock_guard lock(mutex_);
        if (!readLibrary() || !choose(rememberedOrSystemLanguage())) return;
        notify = onChosen_;
        chosen = currentLanguageId_;
    }
    if (notify) notify(chosen);
}

// Only the head and the language records are read here; a language's texts are
// checked when it is chosen.
bool TLanguageManager::readLibrary() {
    auto read = platform::readFile(languageFileName_, kMaxLibraryBytes);
    if (read.status != platform::FileRead::Status::Read) {
        log().warn("no language library %s (%s); every text stays empty",
                   utf8(languageFileName_).c_str(),
                   read.status == platform::FileRead::Status::Missing
                       ? "missing"
                       : std::generic_category().message(read.error).c_str());
        return false;
    }
    open_ = true;
    library_.file.assign(read.bytes.begin(), read.bytes.end());
    common::ByteReader r(library_.file);
    library_.head = common::lgg::readHead(r);
    const auto count = library_.head.LanguageCounts_n32;
    const char* fault = r.failed()   ? "the head is cut short"
                        : count <= 0 ? "it holds no language"
                                     : nullptr;
    for (int32_t i = 0; !fault && i < count; ++i) {
        library_.languages.push_back(common::lgg::readLanguageInfo(r));
        if (r.failed()) fault = "the language records are cut short";
    }
    if (fault) {
        log().error("language library %s (%zu bytes) is unusable: %s; every text stays empty",
                    utf8(languageFileName_).c_str(), library_.file.size(), fault);
        closeLocked();
        return false;
    }
    languageCounts_ = count;
    return true;
}

uint32_t TLanguageManager::rememberedOrSystemLanguage() const {
    const auto read = platform::readFile(languageSetFileName_, 64);
    if (read.status == platform::FileRead::Status::Read && read.bytes.size() == 4) {
        common::ByteReader r(read.bytes.data(), 4);
        return r.u32();
    }
    if (read.status != platform::FileRead::Status::Missing)
        log().warn("%s is not a 4-byte language id; the system language is taken",
                   utf8(languageSetFileName_).c_str());
    const uint32_t id = systemLanguage_();
    // Traditional Chinese outside Hong Kong gets English, not the Hong Kong texts.
    return id == 1028 || id == 4100 || id == 5124 ? common::kEnglishId : id;
}

bool TLanguageManager::choose(uint32_t id) {
    if (!open_ || library_.languages.empty()) return false;
    int32_t index = indexLocked(id);
    if (index < 0) {
        id = common::kEnglishId;
        index = indexLocked(id);
    }
    if (index < 0) {
        index = 0;
        id = library_.languages[0].ID_u32;
    }
    currentLanguageIndex_ = index;
    currentLanguageId_ = id;
    texts_ = {};
    warnedNumbers_.clear();
    std::string fault;
    auto texts = common::lgg::readLanguageTexts(library_.file, library_.languages[index], &fault);
    if (!texts) {
        log().error("language library %s: language %u is damaged (%s); its texts stay empty",
                    utf8(languageFileName_).c_str(), library_.languages[index].ID_u32, fault.c_str());
        return false;
    }
    texts_ = std::move(*texts);
    common::ByteWriter w;
    w.u32(id);
    const auto& bytes = w.data();
    if (const int error = platform::replaceFile(languageSetFileName_, bytes))
        log().warn("cannot write %s: %s; the language is not remembered",
                   utf8(languageSetFileName_).c_str(), std::generic_category().message(error).c_str());
    return true;
}

void TLanguageManager::Refresh() {
    Close();
    open();
}

void TLanguageManager::Close() {
    std::lock_guard lock(mutex_);
    closeLocked();
}

void TLanguageManager::closeLocked() {
    if (!open_) return;
    open_ = false;
    library_ = {};
    languageCounts_ = 0;
    currentLanguageIndex_ = -1;
    currentLanguageId_ = kNoLanguage;
    texts_ = {};
}

bool TLanguageManager::IsOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

uint32_t TLanguageManager::GetCurrentLanguageID_u32p() const {
    std::lock_guard lock(mutex_);
    return currentLanguageId_;
}

void TLanguageManager::SetCurrentLanguageID_u32p(uint32_t id) {
    LanguageChosen notify;
    {
        std::lock_guard lock(mutex_);
        if (!choose(id)) return;
        notify = onChosen_;
        id = currentLanguageId_;
    }
    if (notify) notify(id);
}

int32_t TLanguageManager::GetLanguageCounts_n32p() const {
    std::lock_guard lock(mutex_);
    return languageCounts_;
}

int32_t TLanguageManager::GetItemCounts_n32p() const {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(texts_.lengths.size());
}

int32_t TLanguageManager::GetLanguageIndex(uint32_t id) const {
    std::lock_guard lock(mutex_);
    return indexLocked(id);
}

int32_t TLanguageManager::indexLocked(uint32_t id) const {
    const auto find = [this](uint32_t wanted) -> int32_t {
        for (size_t i = 0; i < library_.languages.size(); ++i)
            if (library_.languages[i].ID_u32 == wanted) return static_cast<int32_t>(i);
        return -1;
    };
    if (!open_) return -1;
    if (const int32_t index = find(id); index >= 0) return index;
    const auto representative = common::familyRepresentative(id);
    return representative ? find(*representative) : -1;
}

std::u16string TLanguageManager::GetLanguageName(uint32_t id) const {
    std::lock_guard lock(mutex_);
    const int32_t index = indexLocked(id);
    return index < 0 ? std::u16string() : library_.languages[index].Name_ac16;
}

uint32_t TLanguageManager::GetLanguageID(int32_t index) const {
    std::lock_guard lock(mutex_);
    if (!open_ || index < 0 || static_cast<size_t>(index) >= library_.languages.size()) return 0;
    return library_.languages[index].ID_u32;
}

std::u16string TLanguageManager::GetItemName(int32_t index) const {
    std::lock_guard lock(mutex_);
    if (!open_ || currentLanguageIndex_ < 0 || texts_.lengths.empty()) return {};
    if (index < 0 || static_cast<size_t>(index) >= texts_.lengths.size() || texts_.lengths[index] == 0) {
        warnUnknownNumber(index);
        return {};
    }
    common::ByteReader r(std::span(texts_.content).subspan(static_cast<size_t>(texts_.offsets[index]),
                                                         static_cast<size_t>(texts_.lengths[index])));
    std::u16string text;
    while (r.remaining() > 0) text += static_cast<char16_t>(r.u16());
    return text;
}

// A caption asked for by number is asked again on every language change and
// repaint, so each missing number is reported once.
void TLanguageManager::warnUnknownNumber(int32_t index) const {
    if (warnedNumbers_.size() >= kMaxWarnedNumbers || !warnedNumbers_.insert(index).second) return;
    log().warn("language %u has no text %d (it holds %zu); shown empty%s", currentLanguageId_, index,
               texts_.lengths.size(),
               warnedNumbers_.size() == kMaxWarnedNumbers ? "; further numbers not reported" : "");
}

int32_t TLanguageManager::GetLanguageKind_n32p() const {
    std::lock_guard lock(mutex_);
    return languageKind_;
}

void TLanguageManager::SetLanguageKind_n32p(int32_t kind) {
    std::lock_guard lock(mutex_);
    languageKind_ = kind;
}

void TLanguageManager::SetOnLanguageChosen(LanguageChosen onChosen) {
    std::lock_guard lock(mutex_);
    onChosen_ = std::move(onChosen);
}
