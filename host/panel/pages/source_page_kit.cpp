/*
 * Builds the head-only change notice and folds an editor's function panel to its bar or back out;
 * neither function keeps state.
 */
#include "host/panel/pages/source_page_kit.h"

#include "common/base/message.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/panel.h"

#include <QWidget>

namespace panel {

std::vector<uint8_t> sourceChangeNotice(uint16_t subType) {
    return makeHead(kMainCommand, subType, kComponentHost, kComponentSubController).bytes();
}

void foldFunctions(TButton& bar, TPanel& functions, const QWidget& lastButton) {
    // The flip comes first because the height follows the new state: an open 32-pixel bar leaves
    // 33.
    bar.SetOpened_b8p(!bar.Opened_b8p());
    if (bar.Opened_b8p())
        functions.SetHeight(bar.height() + 1);
    else
        functions.SetHeight(lastButton.y() + lastButton.height() + 1);
}

}  // namespace panel
