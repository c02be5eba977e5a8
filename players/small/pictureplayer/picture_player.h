#pragma once
// One picture player: its form, its loading threads and, when it shows a real
// viewer window, its message thread, made from the host's command line.
#include <memory>
#include <optional>

#include "players/small/pictureplayer/picture_command_line.h"
#include "players/small/pictureplayer/picture_form.h"
#include "players/small/pictureplayer/picture_link.h"
#include "players/small/pictureplayer/picture_loader.h"

namespace pictureplayer {

class TPicturePlayer {
public:
    // Needs the Qt application. ended is called (on any thread) when the program
    // should end; cannotShow, when given, instead of it when the first picture failed.
    TPicturePlayer(const RPictureCommandLine& line, std::function<void()> ended, PictureLinkCounts counts = {},
                   std::function<void()> cannotShow = {});
    ~TPicturePlayer();

    TPictureState& state() { return state_; }
    TMainForm& form() { return *form_; }
    bool linked() const { return link_ != nullptr; }

private:
    TPictureState state_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TPictureLoader> loader_;
    std::unique_ptr<TPictureLink> link_;
};

// The program: exit code 0 however it ends.
int runPicturePlayer(int argc, char** argv);

}  // namespace pictureplayer
