/*
 * Keeps a label's text, font, alignment and colours, and exposes them as named properties. Each
 * setter stores a value and calls changed() only when it differs from the present one. The text
 * comes from the language database at construction and again at each switch, until which a caption
 * set directly stays.
 */
#include "platform/controls/KitLabel.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

namespace platform {

namespace {
// The label's own font, which it shows wherever its font class is not one the kit defines.
constexpr const char* kOwnFontName = "Lucida Sans Unicode";
} // namespace

KitLabel::KitLabel(std::string name, int16_t index, const Design& design, const LanguageDatabase& language)
    : Control("KitLabel", std::move(name), index), m_textKey(design.textKey),
      m_caption(language.lookup(design.textKey).value_or(design.textKey)),
      m_font(std::make_shared<FontObject>(kOwnFontName, design.fontSize, true)),
      m_alignment(design.alignment), m_foreColor(design.foreColor), m_backColor(design.backColor),
      m_languageSwitch(
          language.subscribe([this](const LanguageDatabase& switched) { followLanguage(switched); })) {
    setLeft(design.left);
    setTop(design.top);
    setWidth(design.width);
    setHeight(design.height);
    // The font is shared through the Font property, so its size can change without the label being
    // called; this hook turns that into a change of the label.
    m_font->onChanged = [this] { changed(); };

    registerGeometryProperties();
    property("Caption", &KitLabel::caption, &KitLabel::setCaption, kCaptionDispatchId);
    property("TextKey", &KitLabel::textKey);
    property("FontClass", &KitLabel::fontClass, &KitLabel::setFontClass);
    property("Font", &KitLabel::sharedFont);
    property("Alignment", &KitLabel::alignment, &KitLabel::setAlignment);
    property("ForeColor", &KitLabel::foreColor, &KitLabel::setForeColor);
    property("BackColor", &KitLabel::backColor, &KitLabel::setBackColor);
}

KitLabel::~KitLabel() {
    // Whoever still holds the font must not reach a label that is gone.
    m_font->onChanged = nullptr;
}

void KitLabel::followLanguage(const LanguageDatabase& language) {
    // A found text goes through setCaption, so it replaces a caption set by hand, and an equal
    // text causes no change.
    if (auto text = language.lookup(m_textKey)) setCaption(*text);
}

void KitLabel::setCaption(std::string text) {
    if (text == m_caption) return;
    m_caption = std::move(text);
    changed();
}

void KitLabel::setFontClass(std::string name) {
    if (name == m_fontClass) return;
    m_fontClass = std::move(name);
    changed();
}

void KitLabel::setForeColor(uint32_t color) {
    setColor(m_foreColor, color);
}

void KitLabel::setBackColor(uint32_t color) {
    setColor(m_backColor, color);
}

void KitLabel::setColor(uint32_t& color, uint32_t value) {
    if (value == color) return;
    color = value;
    changed();
}

void KitLabel::setAlignment(int16_t value) {
    // A value out of range is refused before anything is stored, so the label keeps its former
    // alignment.
    if (value < 0 || value > 8) throw Failure::standard(kInvalidPropertyValue);
    if (value == m_alignment) return;
    m_alignment = value;
    changed();
}

} // namespace platform
