#include "media/binding/bound_set.h"

#include "platform/log.h"

namespace binding {

void logBound(const LoadedLibrary& library, std::size_t bound, std::size_t listed) {
    static const platform::Log log{"binding"};
    if (library.origin() == LibraryOrigin::Nowhere)
        return;  // LoadedLibrary::open said why
    const bool local = library.origin() == LibraryOrigin::ProgramFolder;
    log.info("%s (%s): %zu of %zu functions bound", library.openedAs().c_str(),
             local ? "program folder" : "system", bound, listed);
}

}  // namespace binding
