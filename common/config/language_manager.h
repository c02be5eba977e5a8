#pragma once
// Interface texts by number in the chosen language. The texts come from the
// language library Bin/Lgg/LGG.llb beside the executable; the chosen language is
// remembered in System/Lgg/LGG.ifm (4 bytes: the u32 language id). One manager
// exists per program, made at start and kept for its whole life; it may be used
// from any thread.
//
// A missing, empty or damaged library leaves the manager closed: every text and
// name is empty and ids read 0, so the programs show empty captions but run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/config/language_ids.h"
#include "common/config/lgg_format.h"

class TLanguageManager {
public:
    static constexpr uint32_t kNoLanguage = 0xFFFFFFFF;
    using SystemLanguage = uint32_t (*)();
    // Told the id after every successful choice, so that the program can pass the
    // language on to its peers (the host tells the control server and the local
    // sub-controller). Called without the manager's lock held.
    using LanguageChosen = std::function<void(uint32_t languageId)>;

    // exeFolder: the folder of the running executable (the root of the tree that
    // holds Bin/ and System/). systemLanguage: where the system's own language is
    // read when nothing is remembered yet.
    explicit TLanguageManager(std::filesystem::path exeFolder,
                              SystemLanguage systemLanguage = common::systemDefaultLanguageId);
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    void Refresh();  // Close, then read the library again
    void Close();
    bool IsOpen() const;

    uint32_t GetCurrentLanguageID_u32p() const;  // kNoLanguage when none
    // Chooses and loads a language: the id itself, else its family's
    // representative, else English, else the first language of the library. The
    // id is kept as given when a family member stands in (2057 stays 2057 with
    // the English texts), and remembered in LGG.ifm.
    void SetCurrentLanguageID_u32p(uint32_t id);

    int32_t GetLanguageCounts_n32p() const;
    int32_t GetItemCounts_n32p() const;  // texts of the current language
    int32_t GetLanguageIndex(uint32_t id) const;  // -1 when none
    std::u16string GetLanguageName(uint32_t id) const;
    uint32_t GetLanguageID(int32_t index) const;  // 0 when none
    // Text number `index` of the current language; empty outside the library's
    // numbers, and for a number the library holds no text for.
    std::u16string GetItemName(int32_t index) const;
    uint32_t GetWindowsDefaultLanguageID() const { return systemLanguage_(); }

    const std::filesystem::path& GetFileName_s16p() const { return languageFileName_; }
    const std::filesystem::path& GetLanguageSetFileName() const { return languageSetFileName_; }
    static constexpr uint32_t GetChineseID_GB_u32p() { return common::kChineseGbId; }
    static constexpr uint32_t GetChineseID_Big_u32p() { return common::kChineseBigId; }
    static constexpr uint32_t GetEnglishID_u32p() { return common::kEnglishId; }

    // Which languages the operator may pick (0 simplified Chinese only, 1
    // traditional Chinese only, 2 all but the two Chinese, 3 all); set from the
    // host's language message, only carried here.
    int32_t GetLanguageKind_n32p() const;
    void SetLanguageKind_n32p(int32_t kind);

    void SetOnLanguageChosen(LanguageChosen onChosen);

private:
    struct Library {
        std::vector<uint8_t> file;  // the whole library, read once when opened
        common::lgg::RLanguageHeadHead head;
        std::vector<common::lgg::RLanguageInfo> languages;
    };

    void open();
    bool readLibrary();
    uint32_t rememberedOrSystemLanguage() const;
    bool choose(uint32_t id);
    void closeLocked();
    int32_t indexLocked(uint32_t id) const;
    void warnUnknownNumber(int32_t index) const;

    const std::filesystem::path languageFileName_;
    const std::filesystem::path languageSetFileName_;
    const SystemLanguage systemLanguage_;

    mutable std::mutex mutex_;  // guards everything below
    bool open_ = false;
    Library library_;
    int32_t languageCounts_ = 1;  // 1 until a library is read, 0 after Close
    int32_t currentLanguageIndex_ = -1;
    uint32_t currentLanguageId_ = kNoLanguage;
    common::lgg::LanguageTexts texts_;
    int32_t languageKind_ = 3;
    LanguageChosen onChosen_;
    mutable std::set<int32_t> warnedNumbers_;
};
