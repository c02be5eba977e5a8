#include "media/binding/loaded_library.h"

#include <dlfcn.h>
#include <link.h>

#include <system_error>
#include <utility>

#include "platform/log.h"

namespace binding {
namespace {

const platform::Log kLog{"binding"};

// RTLD_NOW: a library whose own dependencies do not resolve fails here, where
// it is logged, and not at the first call of a missing symbol. RTLD_LOCAL: its
// names stay out of the global scope, so two copies never mix. RTLD_NODELETE:
// FFmpeg and SDL keep process-wide state in their own data (codec tables,
// hints, driver lists) that an unmap would orphan, and a thread of theirs may
// still be running; dlclose then only drops the reference.
void* openNow(const std::string& name, std::string& failure) {
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* text = ::dlerror();
        failure = text ? text : "unknown dlopen failure";
    }
    return handle;
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

LoadedLibrary::~LoadedLibrary() { close(); }

LoadedLibrary::LoadedLibrary(LoadedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      map_(std::exchange(other.map_, nullptr)),
      origin_(std::exchange(other.origin_, LibraryOrigin::Nowhere)),
      openedAs_(std::move(other.openedAs_)) {}

LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        map_ = std::exchange(other.map_, nullptr);
        origin_ = std::exchange(other.origin_, LibraryOrigin::Nowhere);
        openedAs_ = std::move(other.openedAs_);
    }
    return *this;
}

void LoadedLibrary::close() {
    if (handle_)
        ::dlclose(handle_);
    handle_ = nullptr;
    map_ = nullptr;
    origin_ = LibraryOrigin::Nowhere;
}

LoadedLibrary LoadedLibrary::open(const std::filesystem::path& programFolder,
                                  const LibraryPlace& place) {
    LoadedLibrary library;
    std::string failure;
    const auto local = programFolder / place.folder / place.soname;
    if (isFile(local)) {
        library.openedAs_ = local.string();
        library.handle_ = openNow(library.openedAs_, failure);
        library.origin_ = LibraryOrigin::ProgramFolder;
        if (!library.handle_)
            kLog.warn("%s does not open (%s); trying the system's copy", library.openedAs_.c_str(),
                      failure.c_str());
    }
    if (!library.handle_) {
        library.openedAs_ = std::string(place.soname);
        library.handle_ = openNow(library.openedAs_, failure);
        library.origin_ = LibraryOrigin::System;
    }
    if (!library.handle_) {
        kLog.warn("%s is not available (%s); its functions stay unbound",
                  library.openedAs_.c_str(), failure.c_str());
        library.origin_ = LibraryOrigin::Nowhere;
        return library;
    }
    if (::dlinfo(library.handle_, RTLD_DI_LINKMAP, &library.map_) != 0)
        library.map_ = nullptr;
    return library;
}

void* LoadedLibrary::symbol(const char* name) const {
    if (!handle_ || !map_)
        return nullptr;
    void* address = ::dlsym(handle_, name);
    if (!address)
        return nullptr;
    Dl_info info{};
    link_map* owner = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return owner == map_ ? address : nullptr;
}

}  // namespace binding
