/*
 * A text row whose first column can also show an image and an icon, with the text moved right past
 * them. While the row is selected, a second image replaces the first if one is set. Every other
 * column is drawn by the text row as usual. The two images come from attributes, which are checked
 * before the text row's own.
 */
#include "toolkit/ListImageTextElementUI.h"

#include <algorithm>

#include "toolkit/Attributes.h"
#include "toolkit/ControlFactory.h"
#include "toolkit/PaintManagerUI.h"

namespace DuiLib {

DUI_REGISTER_CONTROL("ListImageTextElement", CListImageTextElementUI);

namespace {
constexpr int kIconGap = 4;
const AttributeTable<CListImageTextElementUI> kAttributes = {
    {"image", AttrImage<CListImageTextElementUI>(&CListImageTextElementUI::SetImage)},
    {"selectedimage", AttrImage<CListImageTextElementUI>(&CListImageTextElementUI::SetSelectedImage)},
};
}  // namespace

std::string CListImageTextElementUI::GetClass() const { return "ListImageTextElementUI"; }

void* CListImageTextElementUI::GetInterface(std::string_view name) {
    if (name == "ListImageTextElement" || name == "ListImageTextElementUI") return this;
    return CListTextElementUI::GetInterface(name);
}

void CListImageTextElementUI::DrawColumnText(IRenderContext& ctx, int column, const RECT& rc) {
    if (column != 0) {
        CListTextElementUI::DrawColumnText(ctx, column, rc);
        return;
    }
    RECT textRect = rc;
    const std::string& desc = m_bSelected && !m_sSelectedImage.empty() ? m_sSelectedImage : m_sImage;
    if (!desc.empty() && DrawImage(ctx, desc, &rc)) {
        // An image placed inside the column keeps the text to its right.
        std::optional<TImageDesc> image = ParseImageDesc(desc, nullptr);
        if (image && !image->dest.IsEmpty()) textRect.left = std::max(textRect.left, rc.left + image->dest.right);
    }
    if (m_icon) {
        // The icon is scaled to fit the row height while keeping its aspect ratio, and is centred
        // vertically. A 32 by 16 icon in a 10 pixel row becomes 10 high and 20 wide; an icon with
        // zero height gets no width.
        int size = std::min(m_icon->Height(), rc.Height());
        int w = m_icon->Height() > 0 ? m_icon->Width() * size / m_icon->Height() : 0;
        int top = rc.top + (rc.Height() - size) / 2;
        RECT dest{rc.left + kIconGap, top, rc.left + kIconGap + w, top + size};
        ctx.DrawImage(*m_icon, dest, RECT{0, 0, m_icon->Width(), m_icon->Height()}, RECT{}, 255);
        // Text starts right after the icon, replacing any start set by the image.
        textRect.left = dest.right;
    }
    if (column < static_cast<int>(m_texts.size())) CListTextElementUI::DrawColumnText(ctx, column, textRect);
}

AttrResult CListImageTextElementUI::SetAttribute(std::string_view name, std::string_view value) {
    AttrResult r = kAttributes.Apply(*this, name, value);
    if (r.outcome != AttrOutcome::Unknown) return r;
    return CListTextElementUI::SetAttribute(name, value);
}

}  // namespace DuiLib
