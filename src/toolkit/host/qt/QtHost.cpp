/*
 * Serves the toolkit's platform requests through Qt. The constructor makes a QApplication only
 * when none exists and then owns it, keeps the application running after its last window closes,
 * and installs the accessibility bridge; the destructor undoes these in reverse order. Wait and
 * Wake form the message loop: Wake posts one coalesced event to QtWakeTarget, which ends Wait's
 * blocking processEvents and dispatches sent messages. The other methods map requests onto Qt for
 * screens, image decoding, file icons, text measuring, file and message dialogs, application
 * identity and the clipboard.
 */
#include "toolkit/host/qt/QtHost.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "toolkit/MessageQueue.h"
#include "toolkit/WindowWnd.h"
#include "toolkit/host/qt/QtAccessible.h"
#include "toolkit/host/qt/QtHostWindow.h"
#include "toolkit/host/qt/QtRenderContext.h"

namespace DuiLib {

// Receives the wake-ups of other threads as Qt events, so that messages they send are
// handled also while a Qt dialog runs its own loop.
class QtWakeTarget : public QObject {
public:
    // Set by Wake and cleared when the event is handled, so at most one wake event is queued at a
    // time.
    std::atomic<bool> pending{false};
    // Its timeout only ends the wait Wait blocks in.
    QTimer timer;
    QtWakeTarget() { timer.setSingleShot(true); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            // Cleared before dispatching, so a Wake made while sent messages are handled posts a
            // fresh event and is not lost.
            pending = false;
            DispatchSentMessages();
            return true;
        }
        return QObject::event(e);
    }
};

namespace {

// Qt requires argc and argv to outlive the QApplication made from them, hence these statics.
int g_argc = 1;
char g_arg0[] = "orvalis";
char* g_argv[] = {g_arg0, nullptr};

// Null when the handle has no window or its host window is not a Qt one.
QWidget* WidgetOf(HWND hwnd) {
    CWindowWnd* w = CWindowWnd::FromHandle(hwnd);
    return w ? dynamic_cast<QtHostWindow*>(w->GetHostWindow()) : nullptr;
}

// "Video Files (*.rmvb|*.rm)" with "*.rmvb;*.rm" -> "Video Files (*.rmvb *.rm)": Qt reads the
// patterns from the last parentheses of the text.
QString QtFilter(const FileDialogFilter& f) {
    QString text = QString::fromStdString(f.text);
    int open = text.lastIndexOf('(');
    // The label before the last '(' is kept only when the text ends with ')' and the '(' is not
    // its first character; otherwise the whole text is the label.
    if (open > 0 && text.endsWith(')')) text = text.left(open).trimmed();
    QString patterns = QString::fromStdString(f.pattern);
    patterns.replace(';', ' ');
    return text + " (" + patterns + ")";
}

}  // namespace

CQtHost::CQtHost() : m_wake(std::make_unique<QtWakeTarget>()) {
    // The flag is set only when this host made the application, so the destructor deletes only its
    // own.
    if (!QCoreApplication::instance()) {
        new QApplication(g_argc, g_argv);
        m_ownsApplication = true;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtAccessibility();
}

CQtHost::~CQtHost() {
    // Accessibility goes first, while the application still exists, and the wake target goes
    // before the application it posts to.
    RemoveQtAccessibility();
    m_wake.reset();
    if (m_ownsApplication) delete QCoreApplication::instance();
}

std::unique_ptr<IHostWindow> CQtHost::CreateHostWindow(const HostWindowParams& params) {
    // An owner that is not a Qt host window gives a null parent.
    QWidget* owner = params.owner ? dynamic_cast<QtHostWindow*>(params.owner) : nullptr;
    return std::make_unique<QtHostWindow>(params, owner);
}

void CQtHost::Wait(int timeoutMs) {
    // A zero timeout only drains pending events. A negative one blocks with no timer until
    // something arrives. A positive one also arms the timer, which is stopped afterwards so a
    // later wait is not cut short.
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    if (timeoutMs > 0) m_wake->timer.start(timeoutMs);
    // Blocks in the event dispatcher until a native event, a wake-up or the timer.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    m_wake->timer.stop();
}

void CQtHost::Wake() {
    // exchange tests and sets in one step, so a burst of calls from any threads posts one event.
    if (!m_wake->pending.exchange(true)) QCoreApplication::postEvent(m_wake.get(), new QEvent(QEvent::User));
}

// Milliseconds since the first call plus one, so the result is never 0.
uint64_t CQtHost::NowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<uint64_t>(clock.elapsed()) + 1;
}

// RECT right and bottom are exclusive: a 1920x1040 work area at (0,40) becomes {0,40,1920,1080}.
std::vector<RECT> CQtHost::MonitorWorkAreas() {
    std::vector<RECT> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        QRect g = screen->availableGeometry();
        areas.push_back(RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
    }
    return areas;
}

double CQtHost::DpiScale() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen's ratio, or 1 when there is no screen.
    return screen ? screen->devicePixelRatio() : 1.0;
}

std::shared_ptr<IHostImage> CQtHost::DecodeImage(std::string_view bytes) {
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    // Null when the bytes don't decode; otherwise the image is converted to premultiplied ARGB32.
    if (image.isNull()) return nullptr;
    return std::make_shared<QtHostImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

std::shared_ptr<IHostImage> CQtHost::DecodeScaledImage(std::string_view bytes, int scale) {
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    if (image.isNull() || scale < 1) return nullptr;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The ratio makes the image draw at 1/scale of its pixel size, so 64x64 pixels at scale 2
    // draws as 32x32. A scale below 1 gives null.
    image.setDevicePixelRatio(scale);
    return std::make_shared<QtHostImage>(std::move(image));
}

std::shared_ptr<IHostImage> CQtHost::SmallFileIcon(const std::string& pathOrName, bool isFolder) {
    QFileIconProvider provider;
    QIcon icon;
    QFileInfo info(QString::fromStdString(pathOrName));
    // A folder gets the folder icon and an existing file its own. A name that does not exist falls
    // back to the theme icon for its extension's MIME type, then the generic one, then a plain
    // file icon.
    if (isFolder) {
        icon = provider.icon(QFileIconProvider::Folder);
    } else if (info.exists()) {
        icon = provider.icon(info);
    } else {
        QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (icon.isNull()) icon = provider.icon(QFileIconProvider::File);
    }
    if (icon.isNull()) return nullptr;
    // As many pixels as the screen has to the point, so that the icon stays sharp there.
    const double density = std::max(1.0, DpiScale());
    QImage image = icon.pixmap(QSize(16, 16), density).toImage();
    if (image.isNull()) return nullptr;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The ratio comes from the width actually rendered, so a 32-pixel pixmap gets ratio 2 and
    // still draws 16 wide.
    image.setDevicePixelRatio(static_cast<double>(image.width()) / 16.0);
    return std::make_shared<QtHostImage>(std::move(image));
}

SIZE CQtHost::MeasureText(std::string_view text, const TFontInfo& font) {
    QFontMetrics metrics(ToQFont(font));
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Width is the whole string's advance, and height is the font's line height regardless of the
    // text.
    return SIZE{metrics.horizontalAdvance(s), metrics.height()};
}

// Gives an empty optional on cancel or when nothing is selected, otherwise the chosen paths as
// std::string.
FileDialogResult CQtHost::ShowFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(WidgetOf(request.owner));
    QStringList filters;
    for (const FileDialogFilter& f : request.filters) filters << QtFilter(f);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
    switch (request.kind) {
    case FileDialogKind::OpenFile:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        break;
    case FileDialogKind::OpenFolders:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // Several folders at once need Qt's own dialog, whose views allow it.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    case FileDialogKind::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The option is the negation of the request's flag.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.defaultExtension.empty()) {
            std::string ext = request.defaultExtension;
            // A leading dot is dropped, so ".txt" and "txt" both give the suffix txt.
            if (ext.front() == '.') ext.erase(0, 1);
            dialog.setDefaultSuffix(QString::fromStdString(ext));
        }
        if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));
        break;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
    if (paths.empty()) return std::nullopt;
    return paths;
}

int CQtHost::ShowSystemMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    // Only the error flag is read, to choose a critical icon over an information one; with a
    // single OK button the result is IDOK however the box closes.
    QMessageBox box(flags & MB_ICONERROR ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, WidgetOf(owner));
    box.exec();
    return static_cast<int>(IDOK);
}

bool CQtHost::IsApplicationActive() {
    // Qt keeps the application active while the focus moves between two of its windows, so
    // a progress window closing over the main window does not count as the person leaving.
    return QGuiApplication::applicationState() == Qt::ApplicationActive || QApplication::activeWindow() != nullptr;
}

void CQtHost::SetApplicationIdentity(const std::string& name, const std::vector<std::string>& iconPngs) {
    // The X11 window class is made from the application name when the first window appears.
    QGuiApplication::setApplicationName(QString::fromStdString(name));
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(name));
    QGuiApplication::setDesktopFileName(QString::fromStdString(name).toLower());
    QIcon icon;
    for (const std::string& png : iconPngs) {
        QPixmap picture;
        if (picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG"))
            icon.addPixmap(picture);
    }
    // Data that fails to load as PNG is skipped; with none loaded, the window icon stays as it
    // was.
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

// Converts between std::string and the clipboard's QString.
std::string CQtHost::GetClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void CQtHost::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace DuiLib
