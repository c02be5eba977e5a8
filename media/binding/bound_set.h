#pragma once
// The common part of every binder: it opens one library and looks each name of
// its function list up into a field named after the function with the suffix
// _fm. A field whose export is missing stays nullptr and must not be called;
// callers test it (or bound()) first.
//
// A binder declares its fields with WALL_BINDING_FIELDS(list) from one of the
// *_functions.h lists; the base reaches them through the generated
// visitFields, so the list is written once.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <type_traits>
#include <vector>

#include "media/binding/loaded_library.h"

namespace binding {

struct BoundName {
    const char* name;
    void* address;  // nullptr: unbound
};

// One line per library at start-up: where it came from and how much of the
// list it covers, so a partial copy in the program folder is seen at once.
void logBound(const LoadedLibrary& library, std::size_t bound, std::size_t listed);

template <class Derived>
class BoundSet {
public:
    BoundSet(const BoundSet&) = delete;
    BoundSet& operator=(const BoundSet&) = delete;

    // LibHandle_u64m: nullptr when the library was not loaded.
    void* LibHandle_u64m() const { return library_.handle(); }
    LibraryOrigin origin() const { return library_.origin(); }
    const std::string& openedAs() const { return library_.openedAs(); }

    // Every listed name with its address, in list order.
    std::vector<BoundName> names() const {
        std::vector<BoundName> out;
        out.reserve(Derived::kNameCount);
        Derived::visitFields(derived(), [&](const char* name, const auto& field) {
            out.push_back({name, addressOf(field)});
        });
        return out;
    }
    // nullptr for an unbound or an unlisted name.
    void* address(std::string_view name) const {
        void* found = nullptr;
        Derived::visitFields(derived(), [&](const char* listed, const auto& field) {
            if (name == listed)
                found = addressOf(field);
        });
        return found;
    }
    bool bound(std::string_view name) const { return address(name) != nullptr; }
    std::size_t boundCount() const {
        std::size_t count = 0;
        for (const auto& entry : names())
            count += entry.address != nullptr;
        return count;
    }

protected:
    BoundSet(const std::filesystem::path& programFolder, const LibraryPlace& place)
        : library_(LoadedLibrary::open(programFolder, place)) {}
    ~BoundSet() = default;

    // Called by the derived constructor, once its fields exist.
    void bindAll() {
        Derived::visitFields(derived(), [&](const char* name, auto& field) {
            using Field = std::remove_reference_t<decltype(field)>;
            void* address = library_.symbol(name);
            if constexpr (std::is_same_v<Field, void*>)
                field = address;
            else
                field = reinterpret_cast<Field>(address);
        });
        logBound(library_, boundCount(), Derived::kNameCount);
    }

private:
    template <class Field>
    static void* addressOf(const Field& field) {
        if constexpr (std::is_same_v<Field, void*>)
            return field;
        else
            return reinterpret_cast<void*>(field);
    }
    Derived& derived() { return static_cast<Derived&>(*this); }
    const Derived& derived() const { return static_cast<const Derived&>(*this); }

    LoadedLibrary library_;
};

}  // namespace binding

#define WALL_BINDING_TYPED_FIELD(name) decltype(&::name) name##_fm = nullptr;
#define WALL_BINDING_UNTYPED_FIELD(name) void* name##_fm = nullptr;
#define WALL_BINDING_VISIT(name) visit(#name, self.name##_fm);
#define WALL_BINDING_COUNT(name) +1

// Deprecated FFmpeg functions stay in the lists (later programs may still call
// them), so naming their type must not warn.
#define WALL_BINDING_FIELDS(LIST)                                               \
    _Pragma("GCC diagnostic push")                                              \
    _Pragma("GCC diagnostic ignored \"-Wdeprecated-declarations\"")             \
    LIST(WALL_BINDING_TYPED_FIELD, WALL_BINDING_UNTYPED_FIELD)                  \
    _Pragma("GCC diagnostic pop")                                               \
    static constexpr std::size_t kNameCount = 0 LIST(WALL_BINDING_COUNT, WALL_BINDING_COUNT); \
    template <class Self, class Visit>                                          \
    static void visitFields(Self& self, Visit&& visit) {                        \
        LIST(WALL_BINDING_VISIT, WALL_BINDING_VISIT)                            \
    }
