#pragma once
// One shared library of the 64-bit programs' media stack, opened by its soname:
// the copy in the program's own folder when there is one, else the system's.
#include <filesystem>
#include <string>
#include <string_view>

struct link_map;

namespace binding {

// Where a library is looked for: folder is relative to the program's folder.
struct LibraryPlace {
    std::string_view folder;
    std::string_view soname;
};

enum class LibraryOrigin {
    Nowhere,        // neither copy could be opened
    ProgramFolder,  // the copy below the program's folder
    System,         // the system's search order found it by soname
};

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    ~LoadedLibrary();
    LoadedLibrary(LoadedLibrary&& other) noexcept;
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // A copy in the folder that does not open (damaged, wrong machine, missing
    // symbols) is logged and the system's tried instead. Never fails: the
    // result may hold nothing.
    static LoadedLibrary open(const std::filesystem::path& programFolder,
                              const LibraryPlace& place);

    void* handle() const { return handle_; }
    LibraryOrigin origin() const { return origin_; }
    // What was opened: the full path of the folder copy or the bare soname.
    const std::string& openedAs() const { return openedAs_; }

    // The address of an export of this library itself, or nullptr. A name that
    // only a library it depends on exports does not count: the field belongs
    // to the library the name is listed under.
    void* symbol(const char* name) const;

private:
    void close();

    void* handle_ = nullptr;
    link_map* map_ = nullptr;
    LibraryOrigin origin_ = LibraryOrigin::Nowhere;
    std::string openedAs_;
};

}  // namespace binding
