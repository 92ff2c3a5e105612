#include "pages/disc/DiscPage.h"

#include "shell/CMainWnd.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

void Show(CControlUI* control, bool visible) {
    if (control) control->SetVisible(visible);
}

}  // namespace

DiscPage::DiscPage() : Project(std::make_unique<media::DiscProject>()) {}

DiscPage::~DiscPage() = default;

void DiscPage::FindControls(shell::CMainWnd& window) {
    Controls& c = ctl_;
    c.LblRevereREZTitle = window.FindPageControl("LblRevereREZTitle");
    c.LblBurnISOTitle = window.FindPageControl("LblBurnISOTitle");
    c.FileList = window.FindPageControl<CListUI>("FileList");
    c.ToolBar1 = window.FindPageControl("ToolBar1");
    c.OptDVDT1 = window.FindPageControl<COptionUI>("OptDVDT1");
    c.OptDVDT2 = window.FindPageControl<COptionUI>("OptDVDT2");
    c.OptDVDT3 = window.FindPageControl<COptionUI>("OptDVDT3");
    c.ToolBar2 = window.FindPageControl("ToolBar2");
    c.OptCloseMedia = window.FindPageControl<COptionUI>("OptCloseMedia");
    c.OptEject = window.FindPageControl<COptionUI>("OptEject");
    c.EdtVolumeLabel = window.FindPageControl<CEditUI>("EdtVolumeLabel");
    c.ComboDevice = window.FindPageControl<CComboUI>("ComboDevice");
    c.ComboMediaType = window.FindPageControl<CComboUI>("ComboMediaType");
    c.ToolBar3 = window.FindPageControl("ToolBar3");
    c.LblCurCapacity = window.FindPageControl("LblCurCapacity");
    c.LblMaxCapacity = window.FindPageControl("LblMaxCapacity");
    c.ISOCapacity = window.FindPageControl<CProgressUI>("ISOCapacity");
    c.BtnCreateFileISO = window.FindPageControl("BtnCreateFileISO");
    c.BtnBurnISO = window.FindPageControl("BtnBurnISO");
}

void DiscPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    FindControls(window);
    window.AddHook(shell::MainWndHook::ShowDiscKind, [this](int kind) { ShowKind(kind); });

    // The DVD output modes and the image's file system.
    const std::pair<const char*, int32_t> modes[] = {
        {"OptDVDT1", kDvdBurnToDisc}, {"OptDVDT2", kDvdSaveAsIso}, {"OptDVDT3", kDvdSaveAsFolder}};
    for (const auto& [name, value] : modes) {
        const int32_t mode = value;  // a binding cannot be captured by every compiler we build with
        window.BindControl(name, DUI_MSGTYPE_SELECTCHANGED, [this, mode](TNotifyUI&) {
            DvdOutputMode = mode;
            return true;
        });
    }
    const std::pair<const char*, int32_t> systems[] = {
        {"OptISOT1", disc::kFileSystemJoliet}, {"OptISOT2", disc::kFileSystemIso9660}, {"OptISOT3", disc::kFileSystemUdf}};
    for (const auto& [name, value] : systems) {
        const int32_t choice = value;
        window.BindControl(name, DUI_MSGTYPE_SELECTCHANGED, [this, choice](TNotifyUI&) {
            FileSystemChoice = choice;
            return true;
        });
    }
}

void DiscPage::ShowKind(int32_t kind) {
    kind_ = kind;
    const bool dvd = kind == shell::kPageDvdBurner;
    Show(ctl_.LblRevereREZTitle, !dvd);
    Show(ctl_.BtnCreateFileISO, !dvd);
    Show(ctl_.LblBurnISOTitle, dvd);
    Show(ctl_.ToolBar1, dvd);
    Show(ctl_.ToolBar2, dvd);
    Show(ctl_.BtnBurnISO, dvd);
    Show(ctl_.ToolBar3, true);
}

}  // namespace orvalis::pages
