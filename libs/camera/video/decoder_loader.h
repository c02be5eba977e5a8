#pragma once
// Finds, loads and unloads decoder plug-ins named by "KQDecode.xml" in a
// folder: a hardware list and a software list, each by card code.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "libs/camera/include/camdecode.h"

namespace camvideo {

// The first four characters in memory order; "NONE" for a shorter id.
uint32_t cardCode(std::string_view id);
std::string cardText(uint32_t card);

class DecoderLoader {
public:
    // folder: where the list file and the plug-ins lie; defaultPlugin: the
    // file name of a plug-in that is never released.
    DecoderLoader(std::filesystem::path folder, std::string defaultPlugin);
    ~DecoderLoader();

    VideoFactory* factory(uint32_t card, bool soft);
    bool scanHardware(uint32_t* card);
    // Unloads every hardware plug-in and forgets the hardware list.
    void releaseHardware();

private:
    struct Entry {
        VideoFactory* factory = nullptr;
        std::filesystem::path path;
        void* handle = nullptr;
        bool failed = false;  // InitHardware answered 0: skipped for good
        bool soft = false;
    };
    struct List {
        std::mutex mutex;  // guards the rest
        std::map<uint32_t, Entry> entries;
        std::vector<uint32_t> order;  // of the file, hardware list only
    };

    bool loadList(List& list, bool soft);
    bool load(Entry& entry, uint32_t card);
    void unload(Entry& entry);

    const std::filesystem::path folder_;
    const std::string defaultPlugin_;
    List hard_;
    List soft_;
};

}  // namespace camvideo
