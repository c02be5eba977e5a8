#pragma once
// The operator panel's title page over the titles manager: what its buttons
// and the consoles' title messages do to the list, the file and tickerband.
#include "host/panel/pages/scroll_title_page.h"

namespace contents {

class TScrollTitler;

panel::TScrollTitlePage::Links scrollTitlePageLinks(TScrollTitler& titler);

}  // namespace contents
