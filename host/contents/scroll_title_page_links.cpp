#include "host/contents/scroll_title_page_links.h"

#include "host/contents/scroll_titler.h"

namespace contents {

panel::TScrollTitlePage::Links scrollTitlePageLinks(TScrollTitler& titler) {
    panel::TScrollTitlePage::Links l;
    l.titles = [&titler] { return titler.List_Titles_tp(); };
    l.add = [&titler](const TScrollTitler::Info& t) { return titler.Add_Title(t); };
    l.modify = [&titler](const TScrollTitler::Info& t) { return titler.Modify_Title(t); };
    l.remove = [&titler](uint32_t id) { return titler.Delete_Title(id); };
    l.create = [&titler](uint32_t id) { titler.CreateTitle_ToControler(id); };
    l.change = [&titler](uint32_t id) { titler.ModifyTitle_ToControler(id); };
    l.close = [&titler](uint32_t id) { titler.CloseTitle_ToControler(id); };
    l.closeAll = [&titler] { titler.CloseAllTitle(); };
    l.compare = &TScrollTitler::CompareTitle;
    return l;
}

}  // namespace contents
