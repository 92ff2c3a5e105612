#pragma once
// What the page screenshot tests share: an offscreen full-HD screen set up before the first
// QApplication, the main window's fixture and message pump, a click through the host's input path, and pictures of
// windows drawn by the Qt host into the artifacts folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "QtMainWindowBase.h"
#include "toolkit/Host.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"

namespace page_screenshots {

// One full-HD screen at one pixel to the point, so that windows open where they would on a
// desktop. Set while the program starts, before any test makes the Qt host.
inline const bool kOffscreen = [] {
    const std::string config =
        std::filesystem::temp_directory_path() / ("orvalis-page-screens-" + std::to_string(getpid()) + ".json");
    std::ofstream(config) << R"({"screens":[{"name":"screen","x":0,"y":0,"width":1920,"height":1080,)"
                             R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    return setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1) == 0;
}();

inline std::string Artifact(const std::string& name) { return std::string(ORVALIS_ARTIFACTS_DIR) + "/" + name; }

inline void Pump() { orvalis::testing::PumpMessages(); }

// A click at the centre of a control, through the host's input path.
inline void Click(DuiLib::HWND window, DuiLib::CControlUI* control) {
    DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(window);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(control, nullptr);
    const DuiLib::RECT& rc = control->GetPos();
    const DuiLib::LPARAM at = DuiLib::MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    for (DuiLib::UINT m : {DuiLib::WM_MOUSEMOVE, DuiLib::WM_LBUTTONDOWN, DuiLib::WM_LBUTTONUP}) {
        w->OnHostMessage(m, m == DuiLib::WM_LBUTTONDOWN ? DuiLib::MK_LBUTTON : 0, at);
    }
}

// The newest open window of a class; null when there is none.
inline DuiLib::HWND WindowOfClass(const std::string& className) {
    DuiLib::HWND found = nullptr;
    for (DuiLib::HWND hwnd : DuiLib::EnumWindows()) {
        DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hwnd);
        if (w && w->GetWindowClassName() == className) found = hwnd;
    }
    return found;
}

// Lays out a window that has just opened (a modal one inside its own loop), so that it can be
// drawn.
inline void Ready(DuiLib::HWND hwnd) {
    DuiLib::CPaintManagerUI* pm = DuiLib::CPaintManagerUI::FromWindow(hwnd);
    if (pm && !pm->IsInitialised()) DuiLib::SendMessage(hwnd, DuiLib::WM_DUI_FIRSTLAYOUT);
    QCoreApplication::processEvents();
}

inline QImage Grab(DuiLib::HWND hwnd) {
    const std::string path = Artifact(".grab-" + std::to_string(getpid()) + ".png");
    Ready(hwnd);
    DuiLib::CWindowWnd* w = DuiLib::CWindowWnd::FromHandle(hwnd);
    if (!w || !w->GetHostWindow() || !w->GetHostWindow()->RenderToPng(path)) return {};
    QImage image(QString::fromStdString(path));
    std::filesystem::remove(path);
    return image;
}

// Several windows in one picture, placed as they are on the screen.
inline bool Compose(const std::vector<DuiLib::HWND>& windows, const std::string& file) {
    DuiLib::RECT all = DuiLib::CWindowWnd::FromHandle(windows[0])->GetWindowRect();
    for (DuiLib::HWND hwnd : windows) all = DuiLib::UnionRect(all, DuiLib::CWindowWnd::FromHandle(hwnd)->GetWindowRect());
    const double scale = DuiLib::GetHost()->DpiScale();
    QImage canvas(int(all.Width() * scale), int(all.Height() * scale), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    for (DuiLib::HWND hwnd : windows) {
        const DuiLib::RECT rc = DuiLib::CWindowWnd::FromHandle(hwnd)->GetWindowRect();
        QImage picture = Grab(hwnd);
        if (picture.isNull()) return false;
        painter.drawImage(QPointF((rc.left - all.left) * scale, (rc.top - all.top) * scale), picture);
    }
    painter.end();
    return canvas.save(QString::fromStdString(Artifact(file)), "PNG");
}

// The file is a picture with more than a flat colour or two in it.
inline void ExpectAPicture(const std::string& file) {
    QImage picture(QString::fromStdString(Artifact(file)));
    ASSERT_FALSE(picture.isNull()) << file;
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << file;
}

}  // namespace page_screenshots
