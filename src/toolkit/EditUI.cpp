/*
 * Implements a single-line text box on top of the label. The text lives in m_sText as UTF-8, and
 * m_caret and m_anchor are byte offsets whose ordered pair is the selection. DoEvent turns keys,
 * mouse and input-method events into MoveCaret for navigation or ReplaceSel for edits. ReplaceSel
 * applies the character limit and calls Changed, which rescrolls, repaints, moves the host's
 * text-input rectangle and sends the text-changed notification. Every pixel position comes from
 * measuring prefixes of the displayed text through the paint manager, so without a manager all
 * widths are zero.
 */
#include "toolkit/EditUI.h"

#include <algorithm>

#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/WindowWnd.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("Edit", CEditUI);

namespace {

// Edit-only attributes; SetAttribute tries these first and hands unknown names to the label's
// table.
const AttributeTable<CEditUI> kAttributes = {
    {"maxchar", AttrInt<CEditUI>(&CEditUI::SetMaxChar)},
    {"readonly", AttrBool<CEditUI>(&CEditUI::SetReadOnly)},
    {"password", AttrBool<CEditUI>(&CEditUI::SetPasswordMode)},
    {"nativebkcolor", AttrColor<CEditUI>(&CEditUI::SetNativeBkColor)},
};

// UTF-8 continuation bytes have the form 10xxxxxx, e.g. 0xA9 & 0xC0 == 0x80.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Steps back over continuation bytes to the lead byte of the previous character. For "aé" (bytes
// 'a', 0xC3, 0xA9), PrevChar(s, 3) passes 0xA9 and stops at 1.
size_t PrevChar(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

// Steps forward past the next character's continuation bytes and never goes beyond the size. For
// "aé", NextChar(s, 1) skips 0xA9 and returns 3.
size_t NextChar(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

// Counts lead bytes, so "aé" counts 2 characters although it is 3 bytes.
size_t CountChars(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

// Returns 1 to 4 bytes for a code point. Surrogates and values from 0x110000 up give an empty
// string, which ReplaceSel treats as nothing to insert. Example: 0xE9 gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
std::string EncodeUtf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF) return {};
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Cuts a text to at most `chars` characters on a character boundary.
std::string TruncateChars(const std::string& s, size_t chars) {
    // With chars 0 the result is empty. For "aé!" and 2 chars, i goes 0, 1, 3 and "aé" is
    // returned.
    size_t i = 0, n = 0;
    while (i < s.size() && n < chars) {
        i = NextChar(s, i);
        ++n;
    }
    return s.substr(0, i);
}

}  // namespace

CEditUI::CEditUI() {
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    m_rcTextPadding = {4, 0, 4, 0};
    m_dwBorderColor = 0xFFC5CBD3;
    m_dwFocusBorderColor = 0xFF3B82F6;
    m_nBorderSize = 1;
}

std::string CEditUI::GetClass() const { return "EditUI"; }

void* CEditUI::GetInterface(std::string_view name) {
    if (name == "Edit" || name == "EditUI") return this;
    return CLabelUI::GetInterface(name);
}

// A disabled edit reports no flags, so it is not a tab stop and the focus order passes over it.
UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0; }

// Truncates to m_iMaxChar characters when the limit is positive, and an unchanged result does
// nothing. It sets m_sText directly and does not go through Changed, so no text-changed
// notification is sent. Caret and anchor collapse at the end of the text.
void CEditUI::SetText(const std::string& text) {
    std::string limited = m_iMaxChar > 0 ? TruncateChars(text, static_cast<size_t>(m_iMaxChar)) : text;
    if (limited == m_sText) return;
    m_sText = limited;
    m_caret = m_anchor = m_sText.size();
    KeepCaretInView();
    Invalidate();
}

// A new width changes how much text fits, so the scroll is recomputed.
void CEditUI::SetPos(RECT rc, bool needInvalidate) {
    CLabelUI::SetPos(rc, needInvalidate);
    KeepCaretInView();
}

// start becomes the anchor and end the caret, so SetSel(5, 0) leaves the caret at 0. Offsets past
// the end clamp to the size; one inside a character moves back to its lead byte.
void CEditUI::SetSel(size_t start, size_t end) {
    m_anchor = std::min(start, m_sText.size());
    m_caret = std::min(end, m_sText.size());
    // Keep both ends on character boundaries.
    while (m_anchor > 0 && m_anchor < m_sText.size() && IsContinuation(static_cast<unsigned char>(m_sText[m_anchor]))) --m_anchor;
    while (m_caret > 0 && m_caret < m_sText.size() && IsContinuation(static_cast<unsigned char>(m_sText[m_caret]))) --m_caret;
    KeepCaretInView();
    Invalidate();
}

// Empty when caret equals anchor.
std::string CEditUI::GetSelText() const {
    size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    return m_sText.substr(a, b - a);
}

void CEditUI::ReplaceSel(const std::string& text) {
    size_t a = std::min(m_anchor, m_caret), b = std::max(m_anchor, m_caret);
    std::string insert = text;
    if (m_iMaxChar > 0) {
        // Room is the limit minus the characters that stay outside the selection, floored at zero
        // by the min. Example: limit 5, text "hello", selection "ll": 3 stay, so room is 2 and
        // pasting "abc" inserts "ab".
        size_t room = static_cast<size_t>(m_iMaxChar) - std::min<size_t>(m_iMaxChar, CountChars(m_sText) - CountChars(m_sText.substr(a, b - a)));
        insert = TruncateChars(insert, room);
    }
    // Nothing to insert and nothing selected means no change and no notification. A selection is
    // still deleted when the limit cuts the insert to nothing.
    if (insert.empty() && a == b) return;
    m_sText.replace(a, b - a, insert);
    // The caret lands after the inserted bytes with nothing selected.
    m_caret = m_anchor = a + insert.size();
    Changed();
}

void CEditUI::Changed() {
    // Scrolling first so the input rectangle below is placed with the new m_scrollX.
    KeepCaretInView();
    Invalidate();
    UpdateInputRect();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::Value);
    if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

std::string CEditUI::DisplayText(const std::string& text) const {
    if (!m_bPassword) return text;
    // One star per character, so width measuring and drawing in password mode use the mask, never
    // the real glyphs.
    return std::string(CountChars(text), '*');
}

RECT CEditUI::TextRect() const {
    RECT rc = m_rcItem;
    rc.Deflate(m_rcTextPadding);
    return rc;
}

// Width of the displayed prefix up to a byte offset: the stars in password mode.
int CEditUI::TextWidth(size_t offset) const {
    if (!m_pManager) return 0;
    return m_pManager->MeasureText(DisplayText(m_sText.substr(0, offset)), m_iFont).cx;
}

// Example: text left 14, scrolled 30, prefix width 50 gives x 34.
int CEditUI::XAtOffset(size_t offset) const { return TextRect().left - m_scrollX + TextWidth(offset); }

// A text wider than the box scrolls sideways so that the caret is always in view, and no
// more than needed: the end of the text stays at the right edge while the caret is there.
void CEditUI::KeepCaretInView() {
    // Usable width leaves kCaretRoom pixels for the caret and is at least 1.
    int width = std::max(1, TextRect().Width() - kCaretRoom);
    // Composing text is drawn at the caret, so its width moves the caret right.
    int caret = TextWidth(m_caret) + (m_composition.empty() || !m_pManager ? 0 : m_pManager->MeasureText(m_composition, m_iFont).cx);
    int total = TextWidth(m_sText.size());
    // Example: width 100 and caret at 250 with scroll 0 gives scroll 150. The clamp below keeps
    // the scroll between 0 and total minus width, so the text end stays at the right edge.
    if (caret - m_scrollX > width) m_scrollX = caret - width;
    if (caret < m_scrollX) m_scrollX = caret;
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, total - width));
}

// Tries every character boundary, measuring each prefix, and keeps the nearest one. On a tie the
// earlier offset wins because of the strict comparison.
size_t CEditUI::OffsetAtX(int x) const {
    size_t best = 0;
    int bestDistance = std::abs(x - XAtOffset(0));
    for (size_t i = NextChar(m_sText, 0); i <= m_sText.size(); i = NextChar(m_sText, i)) {
        int d = std::abs(x - XAtOffset(i));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        // NextChar keeps returning the size at the end, so without this break the loop would never
        // end.
        if (i == m_sText.size()) break;
    }
    return best;
}

void CEditUI::MoveCaret(size_t to, bool extend) {
    m_caret = std::min(to, m_sText.size());
    // Extending keeps the anchor where it was, which is how Shift and dragging select.
    if (!extend) m_anchor = m_caret;
    KeepCaretInView();
    Invalidate();
    UpdateInputRect();
}

// Gives the host a 1-pixel rectangle at the caret, the full height of the control. Input is marked
// active only when the edit is focused and writable.
void CEditUI::UpdateInputRect() {
    if (!m_pManager || !m_pManager->GetWindow() || !m_pManager->GetWindow()->GetHostWindow()) return;
    int x = XAtOffset(m_caret);
    RECT caret{x, m_rcItem.top, x + 1, m_rcItem.bottom};
    m_pManager->GetWindow()->GetHostWindow()->SetTextInputRect(caret, IsFocused() && !m_bReadOnly);
}

void CEditUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, input events other than timers go to the parent and are dropped
    // when there is none.
    if (!IsMouseEnabled() && event.Type > UIEVENT_FIRST && event.Type < UIEVENT_LAST && event.Type != UIEVENT_TIMER) {
        if (m_pParent) m_pParent->DoEvent(event);
        return;
    }
    bool shift = (event.wKeyState & MK_SHIFT) != 0;
    bool ctrl = (event.wKeyState & MK_CONTROL) != 0;
    IHost* host = GetHost();
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        CLabelUI::DoEvent(event);
        UpdateInputRect();
        return;
    case UIEVENT_KILLFOCUS:
        m_composition.clear();
        CLabelUI::DoEvent(event);
        UpdateInputRect();
        return;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            // Shift keeps the old anchor. m_bSelecting lets mouse moves drag the selection until
            // the button is released.
            MoveCaret(OffsetAtX(event.ptMouse.x), shift);
            m_bSelecting = true;
        }
        return;
    case UIEVENT_DBLCLICK:
        SetSelAll();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_bSelecting) MoveCaret(OffsetAtX(event.ptMouse.x), true);
        return;
    case UIEVENT_BUTTONUP:
        m_bSelecting = false;
        return;
    case UIEVENT_KEYDOWN:
        switch (event.chKey) {
        case VK_LEFT:
            // Without Shift an existing selection collapses to its left end; otherwise the caret
            // goes back one character. Right mirrors this.
            MoveCaret(!shift && m_caret != m_anchor ? std::min(m_caret, m_anchor) : PrevChar(m_sText, m_caret), shift);
            return;
        case VK_RIGHT:
            MoveCaret(!shift && m_caret != m_anchor ? std::max(m_caret, m_anchor) : NextChar(m_sText, m_caret), shift);
            return;
        case VK_HOME:
            MoveCaret(0, shift);
            return;
        case VK_END:
            MoveCaret(m_sText.size(), shift);
            return;
        case VK_BACK:
            if (m_bReadOnly) return;
            // With no selection, the previous character is selected and then deleted. At offset 0
            // the anchor stays put and ReplaceSel does nothing.
            if (m_caret == m_anchor) m_anchor = PrevChar(m_sText, m_caret);
            ReplaceSel("");
            return;
        case VK_DELETE:
            if (m_bReadOnly) return;
            if (m_caret == m_anchor) m_anchor = NextChar(m_sText, m_caret);
            ReplaceSel("");
            return;
        case VK_RETURN:
            // Sent even when read-only.
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_RETURN);
            return;
        default:
            break;
        }
        // Navigation keys are handled above whatever Ctrl is, so Ctrl+Left acts as Left.
        if (ctrl) {
            switch (event.chKey) {
            case 'A':
                SetSelAll();
                return;
            case 'C':
                // In password mode, copy and cut do nothing, so the hidden text never reaches the
                // clipboard.
                if (host && !m_bPassword) host->SetClipboardText(GetSelText());
                return;
            case 'X':
                if (host && !m_bPassword && !m_bReadOnly) {
                    host->SetClipboardText(GetSelText());
                    ReplaceSel("");
                }
                return;
            case 'V':
                if (host && !m_bReadOnly) {
                    std::string text = host->GetClipboardText();
                    // Line breaks are removed because the box holds a single line.
                    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
                               text.end());
                    ReplaceSel(text);
                }
                return;
            default:
                break;
            }
        }
        return;
    case UIEVENT_CHAR:
        // Control characters, DEL and Ctrl combinations are not inserted; Backspace and Enter
        // arrive as KEYDOWN instead.
        if (m_bReadOnly || event.chKey < 0x20 || event.chKey == 0x7F || ctrl) return;
        ReplaceSel(EncodeUtf8(event.chKey));
        return;
    case UIEVENT_IME:
        // lParam 0: composing text to show at the caret; 1: committed text.
        if (m_bReadOnly) return;
        // A wParam of 1 commits: the composition is dropped and the text goes through ReplaceSel,
        // limit and notification included. Any other value only replaces the composition shown at
        // the caret.
        if (event.wParam == 1) {
            m_composition.clear();
            ReplaceSel(event.text);
        } else {
            m_composition = event.text;
            KeepCaretInView();
            Invalidate();
        }
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CEditUI::PaintStatusImage(IRenderContext& ctx) {
    // The edit's own background is painted only when it is non-zero and no ordinary back colour is
    // set.
    if (m_dwEditBkColor && !m_dwBackColor) ctx.FillRect(m_rcItem, m_dwEditBkColor);
    CLabelUI::PaintStatusImage(ctx);
}

void CEditUI::PaintText(IRenderContext& ctx) {
    if (!m_pManager) return;
    RECT rc = TextRect();
    const TFontInfo& font = m_pManager->GetFont(m_iFont);
    if (IsFocused() && m_caret != m_anchor) {
        int x1 = XAtOffset(std::min(m_caret, m_anchor)), x2 = XAtOffset(std::max(m_caret, m_anchor));
        // Selection band inset 3 pixels top and bottom, drawn only while focused.
        ctx.FillRect({x1, rc.top + 3, x2, rc.bottom - 3}, m_dwSelColor);
    }
    // The composition is spliced in at the caret position.
    std::string shown = DisplayText(m_sText.substr(0, m_caret)) + m_composition + DisplayText(m_sText.substr(m_caret));
    if (!shown.empty()) {
        // Drawn whole from its scrolled start, and cut at the box.
        RECT line = rc;
        line.left -= m_scrollX;
        // The line is wide enough for the whole string plus caret room, so the text is laid out in
        // full and only the clip to rc trims it.
        line.right = std::max(rc.right, line.left + m_pManager->MeasureText(shown, m_iFont).cx + kCaretRoom);
        ctx.PushClip(rc);
        ctx.DrawText(line, shown, font, CurrentTextColor(), DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        ctx.PopClip();
    }
    if (IsFocused() && !m_bReadOnly) {
        int x = XAtOffset(m_caret) + (m_composition.empty() ? 0 : m_pManager->MeasureText(m_composition, m_iFont).cx);
        // Caret height is the font size plus 4, centred vertically in the text rectangle.
        int h = font.size + 4;
        int top = (rc.top + rc.bottom - h) / 2;
        ctx.DrawLine({x, top}, {x, top + h}, 1, CurrentTextColor());
    }
}

AttrResult CEditUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CLabelUI::SetAttribute(name, value);
}

}  // namespace DuiLib
