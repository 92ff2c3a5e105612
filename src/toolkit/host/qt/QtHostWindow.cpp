#include "toolkit/host/qt/QtHostWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <utility>

#include <xcb/xcb.h>

#include "toolkit/PaintManagerUI.h"
#include "toolkit/host/qt/QtRenderContext.h"

namespace DuiLib {

namespace {

constexpr int kMapCheckMs = 700;
constexpr int kMapRetries = 4;
constexpr int kFocusSettleMs = 150;

LPARAM ClientPoint(const QPointF& p) { return MakeLParam(static_cast<int>(p.x()), static_cast<int>(p.y())); }

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

LPARAM KeyMods(Qt::KeyboardModifiers mods) {
    LPARAM m = 0;
    if (mods & Qt::ShiftModifier) m |= KEYMOD_SHIFT;
    if (mods & Qt::ControlModifier) m |= KEYMOD_CONTROL;
    if (mods & Qt::AltModifier) m |= KEYMOD_ALT;
    return m;
}

int VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_F4: return VK_F4;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

// Whether pixels the window leaves see-through show what lies behind it: everywhere but on
// an X server with no compositing manager running, where they show black.
bool SeeThroughShows() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen)) free(host);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom) return false;
    xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    bool composited = owner && owner->owner != XCB_NONE;
    free(owner);
    return composited;
}

Qt::WindowFlags FlagsFor(const HostWindowParams& p) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    switch (p.kind) {
    case HostWindowKind::TopLevel:
        flags |= Qt::Window;
        break;
    case HostWindowKind::Dialog:
        flags |= Qt::Dialog;
        break;
    case HostWindowKind::PopupMenu:
    case HostWindowKind::DropDown:
        // Left alone by the window manager, as menus are: never in its window list, the task
        // bar or Alt+Tab. The toolkit gives them the keyboard itself.
        flags |= Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
        break;
    }
    if (p.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

}  // namespace

QtHostWindow::QtHostWindow(const HostWindowParams& params, QWidget* owner)
    : QWidget(owner, FlagsFor(params)), m_params(params) {
    m_mapCheck.setSingleShot(true);
    connect(&m_mapCheck, &QTimer::timeout, this, &QtHostWindow::CheckMapped);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QString::fromStdString(params.title));
    SetBounds(params.bounds);
}

QtHostWindow::~QtHostWindow() = default;

void QtHostWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_params.events) m_params.events->OnHostMessage(message, wParam, lParam);
}

void QtHostWindow::SetBounds(const RECT& rc) {
    setGeometry(rc.left, rc.top, std::max(1, rc.Width()), std::max(1, rc.Height()));
}

RECT QtHostWindow::GetBounds() const {
    QRect g = geometry();
    return RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// Show commands wait for the event loop and only the last one counts: a window that is
// hidden and shown again while one message is handled (as the main window does while it
// initialises) is never unmapped and mapped on the display. Each such round trip races
// with a window manager that is starting up or managing the window just then, and can
// leave the window withdrawn while the program takes it for shown.
void QtHostWindow::Show(int cmd) {
    bool scheduled = m_pendingShow >= 0;
    m_pendingShow = cmd;
    if (cmd == SW_HIDE) m_focusPending = false;
    if (!scheduled) QMetaObject::invokeMethod(this, &QtHostWindow::ApplyShow, Qt::QueuedConnection);
}

void QtHostWindow::ApplyShow() {
    int cmd = std::exchange(m_pendingShow, -1);
    switch (cmd) {
    case -1:
        return;
    case SW_HIDE:
        m_mapCheck.stop();
        hide();
        return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        m_mapCheck.stop();
        showMinimized();
        return;
    case SW_SHOWNOACTIVATE:
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case SW_SHOWMAXIMIZED:
        // The toolkit sets the work area as the bounds itself.
        m_maximized = true;
        BringUp();
        break;
    case SW_RESTORE:
        m_maximized = false;
        BringUp();
        break;
    default:
        BringUp();
        break;
    }
    if (std::exchange(m_focusPending, false)) SetFocus();
}

bool QtHostWindow::IsShownButNotOnDisplay() const {
    const QWindow* native = windowHandle();
    return isVisible() && !isMinimized() && native && !native->isExposed();
}

void QtHostWindow::BringUp() {
    // Shown by Qt but not on the display: only unmapping and mapping again makes a window
    // manager take it back.
    if (IsShownButNotOnDisplay()) hide();
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    m_mapRetries = 0;
    m_mapCheck.start(kMapCheckMs);
}

// A window manager that is starting up while the window is mapped can take the map request
// and never carry it out; the window then stays off the screen for good. A window that is
// still not on the display a while after it was shown is mapped again, a few times.
void QtHostWindow::CheckMapped() {
    if (m_pendingShow >= 0 || !IsShownButNotOnDisplay()) return;
    hide();
    show();
    raise();
    activateWindow();
    if (++m_mapRetries < kMapRetries) m_mapCheck.start(kMapCheckMs << m_mapRetries);
}

void QtHostWindow::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }
// Qt's own disabling would pass to every window owned by this one, so the pop-up a modal
// loop shows over its disabled owner could not be used either; a disabled window only
// drops the person's input.
void QtHostWindow::SetEnabled(bool enabled) { m_inputEnabled = enabled; }

void QtHostWindow::SetFocus() {
    if (m_pendingShow >= 0) {
        m_focusPending = true;
        return;
    }
    if (!isVisible()) return;
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void QtHostWindow::SetTopmost(bool topmost) {
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
}

void QtHostWindow::SetRoundCorners(SIZE radius) {
    m_round = radius;
    UpdateShape();
    update();
}

void QtHostWindow::SetBorderColor(ARGB color) {
    m_border = color;
    update();
}

void QtHostWindow::Invalidate(const RECT& rc) { update(QRect(rc.left, rc.top, rc.Width(), rc.Height())); }

// Qt gives the pressed widget every mouse event until the release on its own.
void QtHostWindow::SetCapture(bool) {}

void QtHostWindow::BeginMove() {
    if (QWindow* w = windowHandle()) w->startSystemMove();
}

void QtHostWindow::BeginResize(LRESULT edge) {
    Qt::Edges edges;
    if (edge == HTLEFT || edge == HTTOPLEFT || edge == HTBOTTOMLEFT) edges |= Qt::LeftEdge;
    if (edge == HTRIGHT || edge == HTTOPRIGHT || edge == HTBOTTOMRIGHT) edges |= Qt::RightEdge;
    if (edge == HTTOP || edge == HTTOPLEFT || edge == HTTOPRIGHT) edges |= Qt::TopEdge;
    if (edge == HTBOTTOM || edge == HTBOTTOMLEFT || edge == HTBOTTOMRIGHT) edges |= Qt::BottomEdge;
    if (QWindow* w = windowHandle(); w && edges) w->startSystemResize(edges);
}

void QtHostWindow::SetPointerFor(LRESULT hit) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: shape = Qt::SizeHorCursor; break;
    case HTTOP:
    case HTBOTTOM: shape = Qt::SizeVerCursor; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = Qt::SizeFDiagCursor; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = Qt::SizeBDiagCursor; break;
    default: break;
    }
    if (cursor().shape() != shape) setCursor(shape);
}

void QtHostWindow::SetMinimumSize(SIZE size) { setMinimumSize(std::max(0, size.cx), std::max(0, size.cy)); }

void QtHostWindow::ShowToolTip(const std::string& text, POINT client) {
    if (text.empty()) QToolTip::hideText();
    else QToolTip::showText(mapToGlobal(QPoint(client.x, client.y)), QString::fromStdString(text), this);
}

void QtHostWindow::SetTextInputRect(const RECT& rc, bool active) {
    m_inputRect = rc;
    setAttribute(Qt::WA_InputMethodEnabled, active);
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImCursorRectangle | Qt::ImEnabled);
}

CPaintManagerUI* QtHostWindow::PaintManager() const { return CPaintManagerUI::FromWindow(m_params.hwnd); }

bool QtHostWindow::RenderToPng(const std::string& path) {
    QPixmap picture = grab();
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

void QtHostWindow::paintEvent(QPaintEvent* event) {
    // The toolkit paints straight into the window's backing store: a frame of its own would
    // be a second copy of every pixel of the window, kept for as long as the window lives.
    QPainter painter(this);
    const QRect r = event->rect();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(r, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    {
        QtRenderContext ctx(painter);
        if (m_params.events) m_params.events->OnHostPaint(ctx, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    PaintEdge(painter);
}

bool QtHostWindow::HasRoundCorners() const {
    return (m_round.cx > 0 || m_round.cy > 0) && !m_maximized && !isMaximized() && !isFullScreen();
}

// Where the X server composites, the corners are cut away along an anti-aliased curve and
// the edge is drawn along it. Without a compositor a see-through pixel shows black, so the
// window is cut to its rounded shape by the window system instead (every pixel it keeps is
// opaque) and only the edge is smoothed. Either way no dark specks are left at the corners.
void QtHostWindow::PaintEdge(QPainter& painter) {
    const bool round = HasRoundCorners();
    const QRectF all(rect());
    const double rx = m_round.cx;
    const double ry = m_round.cy > 0 ? m_round.cy : m_round.cx;
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (round && m_seeThrough) {
        QPainterPath outside;
        outside.addRect(all);
        QPainterPath inside;
        inside.addRoundedRect(all, rx, ry);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(outside.subtracted(inside));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (m_border >> 24) {
        // A one-pixel line whose centre lies half a pixel inside the window's outline.
        QPen pen(ToQColor(m_border));
        pen.setWidthF(1.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF line = all.adjusted(0.5, 0.5, -0.5, -0.5);
        if (round) painter.drawRoundedRect(line, std::max(0.0, rx - 0.5), std::max(0.0, ry - 0.5));
        else painter.drawRect(line);
    }
}

void QtHostWindow::UpdateShape() {
    if (HasRoundCorners() && !m_seeThrough) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_round.cx, m_round.cy > 0 ? m_round.cy : m_round.cx);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    } else if (!mask().isEmpty()) {
        clearMask();
    }
}

void QtHostWindow::showEvent(QShowEvent* event) {
    m_seeThrough = SeeThroughShows();
    UpdateShape();
    QWidget::showEvent(event);
}

void QtHostWindow::mousePressEvent(QMouseEvent* e) {
    WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) Send(WM_LBUTTONDOWN, keys, ClientPoint(e->position()));
    else if (e->button() == Qt::RightButton) Send(WM_RBUTTONDOWN, keys, ClientPoint(e->position()));
}

void QtHostWindow::mouseReleaseEvent(QMouseEvent* e) {
    WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) Send(WM_LBUTTONUP, keys, ClientPoint(e->position()));
    else if (e->button() == Qt::RightButton) Send(WM_RBUTTONUP, keys, ClientPoint(e->position()));
}

void QtHostWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton) Send(WM_LBUTTONDBLCLK, keys, ClientPoint(e->position()));
    else if (e->button() == Qt::RightButton) Send(WM_RBUTTONDBLCLK, keys, ClientPoint(e->position()));
}

void QtHostWindow::mouseMoveEvent(QMouseEvent* e) {
    Send(WM_MOUSEMOVE, MouseKeys(e->buttons(), e->modifiers()), ClientPoint(e->position()));
}

void QtHostWindow::leaveEvent(QEvent*) { Send(WM_MOUSELEAVE, 0, 0); }

void QtHostWindow::wheelEvent(QWheelEvent* e) {
    int delta = e->angleDelta().y();
    if (delta == 0) return;
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))),
         ClientPoint(e->position()));
}

void QtHostWindow::keyPressEvent(QKeyEvent* e) {
    int vk = VirtualKey(e->key());
    LPARAM mods = KeyMods(e->modifiers());
    if (vk) Send((mods & KEYMOD_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), mods);
    QString text = e->text();
    if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (char32_t cp : text.toUcs4()) {
            if (cp >= 0x20 && cp != 0x7F) Send(WM_CHAR, cp, mods);
        }
    }
}

void QtHostWindow::keyReleaseEvent(QKeyEvent* e) {
    int vk = VirtualKey(e->key());
    LPARAM mods = KeyMods(e->modifiers());
    if (vk) Send((mods & KEYMOD_ALT) ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), mods);
}

void QtHostWindow::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) {
        std::string text = e->commitString().toStdString();
        Send(WM_IME_COMPOSITION, 1, reinterpret_cast<LPARAM>(&text));
    }
    std::string preedit = e->preeditString().toStdString();
    Send(WM_IME_COMPOSITION, 0, reinterpret_cast<LPARAM>(&preedit));
    e->accept();
}

QVariant QtHostWindow::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle) return QRect(m_inputRect.left, m_inputRect.top, m_inputRect.Width(), m_inputRect.Height());
    if (query == Qt::ImEnabled) return testAttribute(Qt::WA_InputMethodEnabled);
    return QWidget::inputMethodQuery(query);
}

void QtHostWindow::resizeEvent(QResizeEvent*) {
    UpdateShape();
    Send(WM_SIZE, 0, MakeLParam(width(), height()));
}
void QtHostWindow::moveEvent(QMoveEvent*) { Send(WM_MOVE, 0, 0); }

void QtHostWindow::closeEvent(QCloseEvent* e) {
    // The toolkit decides: the window manager's close is the system close command.
    e->ignore();
    Send(WM_CLOSE, 0, 0);
}

void QtHostWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            Send(WM_SETFOCUS, 0, 0);
        } else {
            // Activation moving to a window that is not ours takes the focus away. Between two
            // of our windows there can be a moment with no active window at all (the window
            // system takes the focus from one before it gives it to the other), so the
            // question waits a little.
            QPointer<QtHostWindow> self(this);
            QTimer::singleShot(kFocusSettleMs, [self] {
                if (self && !QApplication::activeWindow()) self->Send(WM_KILLFOCUS, 0, 0);
            });
        }
    }
    QWidget::changeEvent(e);
}

bool QtHostWindow::event(QEvent* e) {
    if (!m_inputEnabled) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            return true;
        default:
            break;
        }
    }
    // Tab and Shift+Tab (Qt's back tab) must reach the toolkit rather than move Qt's focus.
    int key = e->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(e)->key() : 0;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

}  // namespace DuiLib
