#pragma once
// A frameless top-level or pop-up Qt widget standing for one toolkit window.

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "toolkit/Host.h"

namespace DuiLib {

class QtHostWindow : public QWidget, public IHostWindow {
public:
    QtHostWindow(const HostWindowParams& params, QWidget* owner);
    ~QtHostWindow() override;

    void SetBounds(const RECT& screen) override;
    RECT GetBounds() const override;
    void Show(int showCommand) override;
    bool IsMinimized() const override { return isMinimized(); }
    bool IsMaximized() const override { return m_maximized; }
    void SetTitle(const std::string& title) override;
    void SetEnabled(bool enabled) override;
    void SetFocus() override;
    void SetTopmost(bool topmost) override;
    void SetRoundCorners(SIZE radius) override;
    void SetBorderColor(ARGB color) override;
    void Invalidate(const RECT& client) override;
    void SetCapture(bool capture) override;
    void BeginMove() override;
    void BeginResize(LRESULT edge) override;
    void SetPointerFor(LRESULT hit) override;
    void SetMinimumSize(SIZE size) override;
    void ShowToolTip(const std::string& text, POINT client) override;
    void SetTextInputRect(const RECT& client, bool active) override;
    bool RenderToPng(const std::string& path) override;

    // The control tree this window shows, for the accessibility objects.
    class CPaintManagerUI* PaintManager() const;
    HostWindowKind Kind() const { return m_params.kind; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Carries out the last show command asked for since the previous one was carried out.
    void ApplyShow();
    // Raises and activates the window; maps it again when the window system has it unmapped
    // although it should show (withdrawn by a window manager, or never mapped).
    void BringUp();
    bool IsShownButNotOnDisplay() const;
    void CheckMapped();
    bool HasRoundCorners() const;
    void PaintEdge(QPainter& painter);
    // Cuts the window to its rounded outline where see-through corners would show black.
    void UpdateShape();

    HostWindowParams m_params;
    SIZE m_round;
    ARGB m_border = 0;
    bool m_seeThrough = true;
    RECT m_inputRect;
    bool m_maximized = false;
    // The show command waiting for the event loop, -1 for none; see Show.
    int m_pendingShow = -1;
    bool m_focusPending = false;
    QTimer m_mapCheck;
    int m_mapRetries = 0;
    bool m_inputEnabled = true;
};

}  // namespace DuiLib
