#pragma once
// A page of the main window is a room of its own: an object in its own folder under pages/
// that finds its controls, keeps its state and binds its handlers when the window
// initialises. The main window knows pages only through this interface; the program hands it
// its pages, in the order they bind, before the window is created:
//
//   class ReportPage : public orvalis::shell::IPageHandler {
//       void Bind(orvalis::shell::CMainWnd& window) override {
//           list_ = window.FindPageControl<DuiLib::CListUI>("ReportList");
//           window.BindControl("BtnEmptyReport", "click", [this](TNotifyUI& m) { return OnEmpty(m); });
//           window.AddHook(orvalis::shell::MainWndHook::FillReportList, [this](int) { FillReportList(); });
//       }
//   };
//   window->AddPageHandler(std::make_unique<ReportPage>());

namespace orvalis::shell {

class CMainWnd;

class IPageHandler {
public:
    virtual ~IPageHandler() = default;
    // Finds the page's controls, binds the page's handlers to them by control name and adds
    // the page's part in the window's own moments (MainWndHook). Called once, from the main
    // window's initialisation, after the window's own controls are found.
    virtual void Bind(CMainWnd& window) = 0;
};

}  // namespace orvalis::shell
