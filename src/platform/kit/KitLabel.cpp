/*
 * Holds a label's caption, font, alignment and colours and offers them as named properties. The
 * constructor takes the starting values from the design and the language database, then registers
 * a getter, and for most properties a setter, that work on the members. Setters leave early when
 * the value is unchanged and otherwise store it and call changed(). A language switch comes in
 * through the subscription and ends in setCaption(), as a write to Caption does.
 */
#include "platform/kit/KitLabel.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

namespace platform {

namespace {
// The label's own font, which it shows wherever its font class is not one the kit defines.
constexpr const char* kOwnFontName = "Lucida Sans Unicode";
} // namespace

// A text key the language does not know becomes the caption itself, so the label still shows
// something.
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
    // The Font property hands out this same object, so a change made through it has to be reported
    // as the label's change.
    m_font->onChanged = [this] { changed(); };

    registerGeometryProperties();
    registerProperty({"Caption", kCaptionDispatchId, [this] { return Variant(m_caption); },
                      [this](const Variant& v) { setCaption(toText(v)); }});
    // TextKey and Font are registered with an empty setter.
    registerProperty({"TextKey", 0, [this] { return Variant(m_textKey); }, {}});
    registerProperty({"FontClass", 0, [this] { return Variant(m_fontClass); },
                      [this](const Variant& v) { setFontClass(toText(v)); }});
    registerProperty({"Font", 0, [this] { return Variant(std::shared_ptr<Dispatchable>(m_font)); }, {}});
    registerProperty({"Alignment", 0, [this] { return Variant(m_alignment); },
                      [this](const Variant& v) { setAlignment(toInteger(v)); }});
    // A colour setter for one of the label's two colours.
    auto colorSetter = [this](uint32_t& color) {
        // The reference is to a member of this label, so the setter may only run while the label
        // lives.
        return [this, &color](const Variant& v) {
            // Colours cross the property as signed 32-bit numbers and are kept unsigned:
            // 0x80000005 reads as -2147483643 and is stored back as the same bits.
            auto value = static_cast<uint32_t>(toLong(v));
            if (value == color) return;
            color = value;
            changed();
        };
    };
    registerProperty({"ForeColor", 0, [this] { return Variant(static_cast<int32_t>(m_foreColor)); },
                      colorSetter(m_foreColor)});
    registerProperty({"BackColor", 0, [this] { return Variant(static_cast<int32_t>(m_backColor)); },
                      colorSetter(m_backColor)});
}

KitLabel::~KitLabel() {
    // Whoever still holds the font must not reach a label that is gone.
    m_font->onChanged = nullptr;
}

void KitLabel::followLanguage(const LanguageDatabase& language) {
    // A key missing from the new language leaves the caption as it was; a key that is found also
    // replaces a caption set by hand.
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

void KitLabel::setAlignment(int16_t value) {
    // Checked before anything is stored: 0 and 8 pass, -1 and 9 throw and leave the alignment as
    // it was.
    if (value < 0 || value > 8) throw Failure(380, "Invalid property value");
    if (value == m_alignment) return;
    m_alignment = value;
    changed();
}

} // namespace platform
