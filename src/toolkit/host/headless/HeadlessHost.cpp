/*
 * A display-free host for tests. Each HeadlessWindow adds itself to the host's window list when
 * built and removes itself when destroyed. PaintDirtyWindows hands each visible, dirty window a
 * RecordingContext that appends to the host's text and shape lists, and TakeDrawnTexts and
 * TakeDrawnShapes paint first and then empty those lists. Wait paints before blocking until Wake
 * or the timeout. NowMs is the steady clock plus an offset that AdvanceTime grows. File dialogs
 * and modal loops take the front entry of their scripts, and every request is recorded.
 */
#include "toolkit/host/headless/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "toolkit/ContainerUI.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowImplBase.h"
#include "toolkit/host/headless/HeadlessDriver.h"

namespace DuiLib {

namespace {

// An image that carries only its width and height, with no pixels.
class SizedImage : public IHostImage {
public:
    SizedImage(int w, int h) : w_(w), h_(h) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }

private:
    int w_, h_;
};

// Paints nowhere but keeps the texts, and the outlines and pictures, so that tests can see
// what a window shows.
class RecordingContext : public IRenderContext {
public:
    RecordingContext(std::vector<std::string>& texts, std::vector<DrawnShape>& shapes) : texts_(texts), shapes_(shapes) {}
    void PushClip(const RECT&) override { ++depth_; }
    void PopClip() override { --depth_; }
    void FillRect(const RECT&, ARGB) override {}
    void FillRoundRect(const RECT&, int, ARGB) override {}
    void DrawRect(const RECT& rc, int, ARGB color) override { shapes_.push_back({DrawnShape::Kind::Outline, rc, {}, color}); }
    void DrawLine(POINT, POINT, int, ARGB) override {}
    void DrawImage(const IHostImage&, const RECT& dest, const RECT& source, const RECT&, uint8_t) override {
        // A picture call has no colour of its own, so the record's colour is 0.
        shapes_.push_back({DrawnShape::Kind::Image, dest, source, 0});
    }
    void DrawText(const RECT&, std::string_view text, const TFontInfo&, ARGB, UINT) override {
        texts_.emplace_back(text);
    }

private:
    std::vector<std::string>& texts_;
    std::vector<DrawnShape>& shapes_;
    int depth_ = 0;
};

// Most significant byte first: the bytes 00 00 01 00 give 256.
uint32_t ReadBigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
// once; "é" (C3 A9) counts 1.
int CountCodePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The predicate always returns false, so FindControl visits every control. Controls without a name
// are skipped, and for a repeated name the first one reached keeps its text.
void CollectTexts(CControlUI* control, std::map<std::string, std::string>& out) {
    if (!control) return;
    control->FindControl(
        [&out](CControlUI* c) {
            if (!c->GetName().empty() && !out.count(c->GetName())) out[c->GetName()] = c->GetText();
            return false;
        },
        UIFIND_ALL);
}

}  // namespace

CHeadlessHost::CHeadlessHost() = default;
CHeadlessHost::~CHeadlessHost() {
    // A worker's last post may still be waking this host: wait until it has left Wake.
    std::lock_guard lock(m_mutex);
}

std::unique_ptr<IHostWindow> CHeadlessHost::CreateHostWindow(const HostWindowParams& params) {
    return std::make_unique<HeadlessWindow>(*this, params);
}

// Iterates over a copy because painting may create or destroy windows. Each pointer is checked
// against the live list so that a window destroyed during an earlier paint is not touched, and
// windows created during the pass wait for the next one.
int CHeadlessHost::PaintDirtyWindows() {
    int painted = 0;
    std::vector<HeadlessWindow*> windows = m_windows;
    for (HeadlessWindow* w : windows) {
        if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end()) continue;
        if (w->Paint()) ++painted;
    }
    return painted;
}

void CHeadlessHost::Wait(int timeoutMs) {
    // Painting happens when the thread would otherwise sleep, as a windowing system does.
    PaintDirtyWindows();
    std::unique_lock lock(m_mutex);
    // A Wake that came before this call has already set the flag, so there is no block. Clearing
    // the flag afterwards makes one wake satisfy one wait. A negative timeout waits without limit.
    if (!m_woken) {
        if (timeoutMs < 0) m_cv.wait(lock, [this] { return m_woken; });
        else m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_woken; });
    }
    m_woken = false;
}

void CHeadlessHost::Wake() {
    // Notified under the lock, so that a host going away waits for a waking thread.
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_cv.notify_all();
}

// Example: a real reading of 5000 after AdvanceTime(300) twice gives 5600.
uint64_t CHeadlessHost::NowMs() {
    using namespace std::chrono;
    uint64_t real = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(m_mutex);
    return real + m_offset;
}

void CHeadlessHost::AdvanceTime(uint64_t ms) {
    std::lock_guard lock(m_mutex);
    m_offset += ms;
}

std::vector<RECT> CHeadlessHost::MonitorWorkAreas() { return {RECT{0, 0, 1920, 1080}}; }

// In a PNG the 8-byte signature is followed by the IHDR length and type, so the width sits at byte
// 16 and the height at byte 20. Other formats, and sizes of 0 or 65536 and above, give null.
std::shared_ptr<IHostImage> CHeadlessHost::DecodeImage(std::string_view bytes) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPng, 8) == 0) {
        auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        uint32_t w = ReadBigEndian(p + 16), h = ReadBigEndian(p + 20);
        if (w > 0 && h > 0 && w < 65536 && h < 65536) return std::make_shared<SizedImage>(int(w), int(h));
    }
    return nullptr;
}

std::shared_ptr<IHostImage> CHeadlessHost::SmallFileIcon(const std::string&, bool) {
    return std::make_shared<SizedImage>(16, 16);
}

// Example: size 20 and "abc" give a width of 3*20*6/10 = 36 and a height of 20*12/10+1 = 25. A
// size of 0 or less counts as 1.
SIZE CHeadlessHost::MeasureText(std::string_view text, const TFontInfo& font) {
    // A fixed advance of six tenths of the pixel size: enough for layout and ellipsis logic.
    int size = std::max(1, font.size);
    return {CountCodePoints(text) * size * 6 / 10, size * 12 / 10 + 1};
}

// The request is recorded even when no answer is scripted; the result is then nullopt, which
// stands for a cancel.
FileDialogResult CHeadlessHost::ShowFileDialog(const FileDialogRequest& request) {
    m_fileDialogs.push_back({request});
    if (m_fileScript.empty()) {
        std::fprintf(stderr, "headless host: a file dialog was shown without a scripted answer; cancelled\n");
        ++m_unanswered;
        return std::nullopt;
    }
    FileDialogResult result = m_fileScript.front();
    m_fileScript.pop_front();
    return result;
}

// Nothing is scripted for the system box: it is recorded and answered with IDOK every time.
int CHeadlessHost::ShowSystemMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    m_systemBoxes.push_back({owner, text, caption, flags});
    return static_cast<int>(IDOK);
}

std::string CHeadlessHost::GetClipboardText() { return m_clipboard; }
void CHeadlessHost::SetClipboardText(const std::string& text) { m_clipboard = text; }

void CHeadlessHost::ScriptModal(ModalAnswer answer) { m_modalScript.push_back(std::move(answer)); }
void CHeadlessHost::ScriptFileDialog(FileDialogResult result) { m_fileScript.push_back(std::move(result)); }

// Scripts and drawn texts and shapes are left as they are.
void CHeadlessHost::ClearRecords() {
    m_modals.clear();
    m_fileDialogs.clear();
    m_systemBoxes.clear();
    m_unanswered = 0;
}

// Paints first so that pending invalidations appear in the result; the swap leaves the host's list
// empty.
std::vector<std::string> CHeadlessHost::TakeDrawnTexts() {
    PaintDirtyWindows();
    std::vector<std::string> out;
    out.swap(m_drawnTexts);
    return out;
}

std::vector<DrawnShape> CHeadlessHost::TakeDrawnShapes() {
    PaintDirtyWindows();
    std::vector<DrawnShape> out;
    out.swap(m_drawnShapes);
    return out;
}

// Null when no live window has that handle.
HeadlessWindow* CHeadlessHost::WindowOf(HWND hwnd) const {
    for (HeadlessWindow* w : m_windows) {
        if (w->hwnd() == hwnd) return w;
    }
    return nullptr;
}

// With an empty script, the answer stays an empty function and the window is closed in the task
// below.
void CHeadlessHost::OnModalLoopStarted(HWND hwnd) {
    ModalAnswer answer;
    if (!m_modalScript.empty()) {
        answer = std::move(m_modalScript.front());
        m_modalScript.pop_front();
    }
    // The answer runs inside the modal loop, once the window has been laid out and told
    // that it is initialised, the way a person answers what is on the screen.
    PostTask(hwnd, [this, hwnd, answer = std::move(answer)] {
        CPaintManagerUI* pm = CPaintManagerUI::FromWindow(hwnd);
        // Forces the first layout so that the controls and their texts exist before they are
        // recorded.
        if (pm && !pm->IsInitialised()) SendMessage(hwnd, WM_DUI_FIRSTLAYOUT);
        // The layout message may have destroyed the window.
        if (!IsWindow(hwnd)) return;
        ModalRecord record;
        record.hwnd = hwnd;
        if (CWindowWnd* w = CWindowWnd::FromHandle(hwnd)) {
            record.windowClass = w->GetWindowClassName();
            RECT rc = w->GetWindowRect();
            record.size = {rc.Width(), rc.Height()};
            record.owner = w->GetOwner();
            if (auto* impl = dynamic_cast<WindowImplBase*>(w)) record.skinFile = impl->GetSkinFile();
        }
        if (pm) CollectTexts(pm->GetRoot(), record.texts);
        m_modals.push_back(record);
        CHeadlessDriver driver(*this);
        driver.SetPumping(false);
        if (answer) {
            answer(driver, hwnd);
        } else {
            std::fprintf(stderr, "headless host: modal window %s without a scripted answer; closed with 0\n",
                         record.windowClass.c_str());
            ++m_unanswered;
            // ShowModal returns the wParam of the first WM_CLOSE, so the loop ends with 0.
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        }
    });
}

HeadlessWindow::HeadlessWindow(CHeadlessHost& host, const HostWindowParams& params)
    : m_host(host), m_params(params), m_bounds(params.bounds), m_title(params.title) {
    // Registers with the host so that painting and WindowOf can find this window; the destructor
    // removes it.
    m_host.m_windows.push_back(this);
}

HeadlessWindow::~HeadlessWindow() { std::erase(m_host.m_windows, this); }

// SW_RESTORE always clears the maximized flag, because m_minimized is false for that command.
// Other commands keep the maximized flag as it was. Showing marks the whole client area, from the
// origin to the bounds' size, as dirty.
void HeadlessWindow::Show(int cmd) {
    m_visible = cmd != SW_HIDE;
    m_minimized = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED;
    if (cmd == SW_SHOWMAXIMIZED) m_maximized = true;
    if (cmd == SW_RESTORE && !m_minimized) m_maximized = false;
    if (m_visible) Invalidate({0, 0, m_bounds.Width(), m_bounds.Height()});
}

void HeadlessWindow::Invalidate(const RECT& client) {
    // Accumulates until the next paint; the first invalidation after a paint replaces the old
    // rectangle because Paint cleared m_dirty.
    m_dirtyRect = m_dirty ? UnionRect(m_dirtyRect, client) : client;
    m_dirty = true;
}

bool HeadlessWindow::Paint() {
    // A hidden window keeps its dirty flag, so it paints once it is shown.
    if (!m_dirty || !m_visible) return false;
    // Cleared before the callback, so an invalidation made while painting leaves the window dirty
    // for the next pass.
    m_dirty = false;
    RecordingContext ctx(m_host.m_drawnTexts, m_host.m_drawnShapes);
    m_params.events->OnHostPaint(ctx, m_dirtyRect);
    ++m_paintCount;
    return true;
}

}  // namespace DuiLib
