/*
 * Implements the base control. Its setters store a value and then either repaint through
 * Invalidate or ask for a new layout through NeedParentUpdate. An attribute table maps layout-file
 * attribute names to those setters, and ApplyAttributeList runs a whole `name="value"` list
 * through it. DoEvent handles focus, timer and context-menu events and passes the rest up to the
 * parent's DoEvent. DoPaint draws the layers in a fixed order. Painting, notifications, focus and
 * timers all go through the manager set by SetManager; before that, setters only store their
 * values.
 */
#include "toolkit/ControlUI.h"

#include <algorithm>

#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

// Registers this class under the tag "Control".
DUI_REGISTER_CONTROL("Control", CControlUI);

namespace {

// Looks the value up as a named style in the manager and applies that style's attribute list. A
// missing manager or an unknown style name gives Malformed, and a style's own list may in turn
// contain a "style" attribute.
AttrResult SetStyleAttribute(CControlUI& c, std::string_view value) {
    CPaintManagerUI* pm = c.GetManager();
    const std::string* style = pm ? pm->GetStyle(std::string(value)) : nullptr;
    if (!style) return AttrResult::Malformed("no style named " + QuoteForMessage(value));
    return c.ApplyAttributeList(*style);
}

// Each entry pairs an attribute name with a typed wrapper that parses the value and calls the
// setter. The unary plus turns each capture-less lambda into a plain function pointer. For "tag",
// a negative int becomes a very large UINT_PTR through the cast.
const AttributeTable<CControlUI> kAttributes = {
    {"name", AttrString<CControlUI>(&CControlUI::SetName)},
    {"text", AttrString<CControlUI>(&CControlUI::SetText)},
    {"tooltip", AttrString<CControlUI>(&CControlUI::SetToolTip)},
    {"userdata", AttrString<CControlUI>(&CControlUI::SetUserData)},
    {"tag", AttrInt<CControlUI>(+[](CControlUI& c, int v) { c.SetTag(static_cast<UINT_PTR>(v)); })},
    {"pos", AttrRect<CControlUI>(&CControlUI::SetFloatPos)},
    {"padding", AttrRect<CControlUI>(&CControlUI::SetPadding)},
    {"width", AttrInt<CControlUI>(&CControlUI::SetFixedWidth)},
    {"height", AttrInt<CControlUI>(&CControlUI::SetFixedHeight)},
    {"minwidth", AttrInt<CControlUI>(&CControlUI::SetMinWidth)},
    {"maxwidth", AttrInt<CControlUI>(&CControlUI::SetMaxWidth)},
    {"minheight", AttrInt<CControlUI>(&CControlUI::SetMinHeight)},
    {"maxheight", AttrInt<CControlUI>(&CControlUI::SetMaxHeight)},
    {"bkcolor", AttrColor<CControlUI>(&CControlUI::SetBkColor)},
    {"bkcolor2", AttrColor<CControlUI>(&CControlUI::SetBkColor2)},
    {"forecolor", AttrColor<CControlUI>(&CControlUI::SetForeColor)},
    {"bordercolor", AttrColor<CControlUI>(&CControlUI::SetBorderColor)},
    {"focusbordercolor", AttrColor<CControlUI>(&CControlUI::SetFocusBorderColor)},
    {"bordersize", AttrInt<CControlUI>(&CControlUI::SetBorderSize)},
    {"borderround", AttrSize<CControlUI>(&CControlUI::SetBorderRound)},
    {"bkimage", AttrImage<CControlUI>(&CControlUI::SetBkImage)},
    {"foreimage", AttrImage<CControlUI>(&CControlUI::SetForeImage)},
    {"visible", AttrBool<CControlUI>(+[](CControlUI& c, bool v) { c.SetVisible(v); })},
    {"enabled", AttrBool<CControlUI>(+[](CControlUI& c, bool v) { c.SetEnabled(v); })},
    {"mouse", AttrBool<CControlUI>(+[](CControlUI& c, bool v) { c.SetMouseEnabled(v); })},
    {"keyboard", AttrBool<CControlUI>(&CControlUI::SetKeyboardEnabled)},
    {"float", AttrBool<CControlUI>(&CControlUI::SetFloat)},
    {"menu", AttrBool<CControlUI>(&CControlUI::SetContextMenuUsed)},
    {"style", SetStyleAttribute},
};

}  // namespace

CControlUI::CControlUI() = default;

// Notifies assistive technology of the destruction, then hands this control to the manager's
// ReapObjects while the object still exists.
CControlUI::~CControlUI() {
    accessibility::Notify(this, AccessibleChange::Destroyed);
    if (m_pManager) m_pManager->ReapObjects(this);
}

// Setting the same name again does nothing. Otherwise the previous name is kept so that
// NameChanged receives both the control and its old name.
void CControlUI::SetName(const std::string& name) {
    if (name == m_sName) return;
    std::string old = m_sName;
    m_sName = name;
    if (m_pManager) m_pManager->NameChanged(this, old);
}

std::string CControlUI::GetClass() const { return "ControlUI"; }

// Answers only to "Control" and "ControlUI"; any other name gives null.
void* CControlUI::GetInterface(std::string_view name) {
    if (name == "Control" || name == "ControlUI") return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const { return 0; }

// Init runs only when `init` is true and a parent is given. The builder passes false and null, so
// building a control never runs Init here.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_pManager = manager;
    m_pParent = parent;
    if (init && m_pParent) Init();
}

// The DoInit hook runs first, then every OnInit listener receives this control.
void CControlUI::Init() {
    DoInit();
    OnInit(*this);
}

void CControlUI::DoInit() {}

// Unchanged text neither repaints nor notifies; the Name notification needs a manager.
void CControlUI::SetText(const std::string& text) {
    if (m_sText == text) return;
    m_sText = text;
    Invalidate();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::Name);
}

void CControlUI::SetBkColor(ARGB color) { m_dwBackColor = color; Invalidate(); }
void CControlUI::SetBkColor2(ARGB color) { m_dwBackColor2 = color; Invalidate(); }
void CControlUI::SetForeColor(ARGB color) { m_dwForeColor = color; Invalidate(); }
void CControlUI::SetBorderColor(ARGB color) { m_dwBorderColor = color; Invalidate(); }
void CControlUI::SetFocusBorderColor(ARGB color) { m_dwFocusBorderColor = color; Invalidate(); }
// A negative size is clamped, e.g. -3 becomes 0, and PaintBorder then draws nothing.
void CControlUI::SetBorderSize(int size) { m_nBorderSize = std::max(0, size); Invalidate(); }
void CControlUI::SetBorderRound(SIZE round) { m_cxyBorderRound = round; Invalidate(); }

void CControlUI::SetBkImage(const std::string& image) {
    if (m_sBkImage == image) return;
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetForeImage(const std::string& image) {
    if (m_sForeImage == image) return;
    m_sForeImage = image;
    Invalidate();
}

// An inverted rectangle collapses to zero size: left 50, right 20 gives right 50. The first
// Invalidate repaints the old area before the rectangle is replaced, and the second repaints the
// new one. Clearing the update flag records that the layout has just placed the control.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    if (needInvalidate && !(rc == m_rcItem)) Invalidate();
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (needInvalidate) Invalidate();
}

void CControlUI::SetPadding(RECT rc) { m_rcPadding = rc; NeedParentUpdate(); }
// Negative values are ignored without any error or relayout; the same holds for the five setters
// below.
void CControlUI::SetFixedWidth(int cx) { if (cx >= 0) { m_cxyFixed.cx = cx; NeedParentUpdate(); } }
void CControlUI::SetFixedHeight(int cy) { if (cy >= 0) { m_cxyFixed.cy = cy; NeedParentUpdate(); } }
void CControlUI::SetMinWidth(int cx) { if (cx >= 0) { m_cxyMin.cx = cx; NeedParentUpdate(); } }
void CControlUI::SetMaxWidth(int cx) { if (cx >= 0) { m_cxyMax.cx = cx; NeedParentUpdate(); } }
void CControlUI::SetMinHeight(int cy) { if (cy >= 0) { m_cxyMin.cy = cy; NeedParentUpdate(); } }
void CControlUI::SetMaxHeight(int cy) { if (cy >= 0) { m_cxyMax.cy = cy; NeedParentUpdate(); } }
void CControlUI::SetFloat(bool floating) { m_bFloat = floating; NeedParentUpdate(); }

// The fixed size follows the float rectangle's Width() and Height(), so {10,20,110,70} also makes
// the fixed size 100 by 50.
void CControlUI::SetFloatPos(RECT rc) {
    m_rcFloat = rc;
    m_cxyFixed = {rc.Width(), rc.Height()};
    NeedParentUpdate();
}

// Returns the fixed size whatever space is offered; a 0 in either dimension therefore asks to
// stretch.
SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

// Effective visibility is compared before and after the change. A control already hidden by its
// container does not change on screen, so it requests no relayout. An effectively hidden control
// also loses the window's focus.
void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) return;
    bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible) m_bFocused = false;
    if (wasVisible != IsVisible()) NeedParentUpdate();
    if (!IsVisible() && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
    if (m_pManager) accessibility::Notify(this, AccessibleChange::State);
}

// Unlike SetVisible, this has no early return and requests no relayout. It only drops the window's
// focus when the control is being hidden.
void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) return;
    m_bEnabled = enabled;
    Invalidate();
    if (m_pManager) accessibility::Notify(this, AccessibleChange::State);
}

void CControlUI::SetMouseEnabled(bool enabled) { m_bMouseEnabled = enabled; }

void CControlUI::SetFocus() {
    if (m_pManager) m_pManager->SetFocus(this);
}

// The base control does nothing on activation and only reports whether it is visible and enabled.
bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

// As a leaf, this control is its own whole subtree. Each requested flag filters it out first, with
// a hit test needing the mouse enabled, and only then is the predicate asked.
CControlUI* CControlUI::FindControl(const FindPredicate& pred, UINT flags) {
    if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
    if ((flags & UIFIND_HITTEST) && !m_bMouseEnabled) return nullptr;
    return pred(this) ? this : nullptr;
}

// A listener on OnEvent returning false stops the event before DoEvent runs.
void CControlUI::Event(TEventUI& event) {
    if (OnEvent(event)) DoEvent(event);
}

// Focus and timer events end here. A context menu ends here only when the menu is used and a
// manager exists; otherwise it falls through to the parent.
void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed() && m_pManager) {
            m_pManager->SendNotify(this, DUI_MSGTYPE_MENU, event.wParam, event.lParam);
            return;
        }
        break;
    default:
        break;
    }
    // Bubbling calls the parent's DoEvent directly, so the parent's OnEvent listeners never see
    // the event.
    if (m_pParent) m_pParent->DoEvent(event);
}

AttrResult CControlUI::SetAttribute(std::string_view name, std::string_view value) {
    return kAttributes.Apply(*this, name, value);
}

// Pairs are applied in order, and the first failure returns. Pairs applied before it keep their
// effect. An unknown name becomes Malformed naming this control's class.
AttrResult CControlUI::ApplyAttributeList(std::string_view list) {
    auto pairs = ParseAttributeList(list);
    if (!pairs) return AttrResult::Malformed("attribute list " + QuoteForMessage(list) + " is not of the form name=\"value\"");
    for (auto& [name, value] : *pairs) {
        AttrResult r = SetAttribute(name, value);
        if (r.outcome == AttrOutcome::Unknown)
            return AttrResult::Malformed("unknown attribute " + QuoteForMessage(name) + " for " + GetClass());
        if (!r.ok()) return AttrResult::Malformed("attribute '" + name + "': " + r.message);
    }
    return AttrResult::Ok();
}

// Nothing is repainted while hidden or without a manager.
void CControlUI::Invalidate() {
    if (!IsVisible() || !m_pManager) return;
    RECT rc = m_rcItem;
    // A control clipped by its ancestors only repaints the part that shows.
    for (CControlUI* p = m_pParent; p; p = p->GetParent()) {
        // The rectangle shrinks to its overlap with each ancestor in turn. If any ancestor shows
        // none of it, no repaint is requested.
        if (!IntersectRect(&rc, rc, p->GetPos())) return;
    }
    m_pManager->Invalidate(rc);
}

// Hidden controls are not marked, so they are not laid out again until they are shown.
void CControlUI::NeedUpdate() {
    if (!IsVisible()) return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager) m_pManager->NeedUpdate();
}

// A change to size, padding or floating moves this control within its parent, so the parent is
// laid out again. A control without a parent marks itself instead.
void CControlUI::NeedParentUpdate() {
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager) m_pManager->NeedUpdate();
}

// Nothing is drawn when the dirty area misses the control. The layers go background, background
// image, status, text, then border, each drawn over the earlier ones. With rounded corners and a
// background colour, only the first colour fills the rounded shape and the second is not used.
void CControlUI::DoPaint(IRenderContext& ctx, const RECT& paint) {
    RECT clip;
    if (!IntersectRect(&clip, paint, m_rcItem)) return;
    bool rounded = m_cxyBorderRound.cx > 0;
    if (rounded && m_dwBackColor != 0) {
        ctx.FillRoundRect(m_rcItem, m_cxyBorderRound.cx, m_dwBackColor);
    } else {
        PaintBkColor(ctx);
    }
    PaintBkImage(ctx);
    PaintStatusImage(ctx);
    PaintText(ctx);
    PaintBorder(ctx);
}

void CControlUI::PaintBkColor(IRenderContext& ctx) {
    // A colour of 0 means no background.
    if (m_dwBackColor == 0) return;
    if (m_dwBackColor2 != 0) {
        // A two-colour background: the upper half in the first colour, the lower in the second.
        RECT top = m_rcItem, bottom = m_rcItem;
        // The split falls on integer half the height: with top 10 and bottom 31 (height 21), the
        // halves meet at 20.
        top.bottom = bottom.top = m_rcItem.top + m_rcItem.Height() / 2;
        ctx.FillRect(top, m_dwBackColor);
        ctx.FillRect(bottom, m_dwBackColor2);
        return;
    }
    ctx.FillRect(m_rcItem, m_dwBackColor);
}

void CControlUI::PaintBkImage(IRenderContext& ctx) {
    if (!m_sBkImage.empty()) DrawImage(ctx, m_sBkImage);
}

void CControlUI::PaintStatusImage(IRenderContext& ctx) {
    // The fore colour fills the whole rectangle, over the background image.
    if (m_dwForeColor != 0) ctx.FillRect(m_rcItem, m_dwForeColor);
    if (!m_sForeImage.empty()) DrawImage(ctx, m_sForeImage);
}

void CControlUI::PaintText(IRenderContext&) {}

void CControlUI::PaintBorder(IRenderContext& ctx) {
    // The focus colour replaces the border colour only while focused and only when it is nonzero.
    ARGB color = (m_bFocused && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
    if (m_nBorderSize > 0 && color != 0) ctx.DrawRect(m_rcItem, m_nBorderSize, color);
}

// The description text is resolved through the manager, and its file through the manager's image
// cache; any missing step returns false. A destination in the description is relative to the base
// and cut at its right and bottom. With base {100,50,300,150} and dest {10,10,500,40}, the offset
// gives {110,60,600,90}, and the clip gives {110,60,300,90}. An empty source means the whole
// image.
bool CControlUI::DrawImage(IRenderContext& ctx, const std::string& descText, const RECT* rc) {
    if (!m_pManager || descText.empty()) return false;
    const TImageDesc* desc = m_pManager->GetImageDesc(descText);
    if (!desc) return false;
    std::shared_ptr<IHostImage> image = m_pManager->GetImage(desc->file);
    if (!image) return false;
    RECT base = rc ? *rc : m_rcItem;
    RECT dest = base;
    if (!desc->dest.IsEmpty()) {
        dest = desc->dest;
        dest.Offset(base.left, base.top);
        if (dest.right > base.right) dest.right = base.right;
        if (dest.bottom > base.bottom) dest.bottom = base.bottom;
    }
    RECT source = desc->source.IsEmpty() ? RECT{0, 0, image->Width(), image->Height()} : desc->source;
    RECT visible;
    // A destination that ends up outside the base, such as one offset past its right edge, draws
    // nothing and returns false.
    if (!IntersectRect(&visible, dest, base)) return false;
    ctx.DrawImage(*image, dest, source, desc->corner, desc->fade);
    return true;
}

// Without a manager, no timer is set and the result is false.
bool CControlUI::SetTimer(UINT_PTR id, UINT elapseMs) {
    return m_pManager && m_pManager->SetTimer(this, id, elapseMs);
}

bool CControlUI::KillTimer(UINT_PTR id) { return m_pManager && m_pManager->KillTimer(this, id); }

void CControlUI::KillAllTimers() {
    // Calling KillTimer with no id stops every timer of this control.
    if (m_pManager) m_pManager->KillTimer(this);
}

}  // namespace DuiLib
