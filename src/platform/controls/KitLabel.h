#pragma once
// The kit's language-aware label. It shows the language database's text for its text key, or the
// key itself where the database has none, and follows the database when it switches language; the
// shown text is also the property with dispatch identifier 28. Mouse events report X and Y in twips.

#include "platform/controls/FontObject.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/toolkit/Control.h"

#include <memory>

namespace platform {

class KitLabel : public Control {
  public:
    static constexpr int32_t kCaptionDispatchId = 28;

    struct Design {
        float left{0}, top{0}, width{0}, height{0};
        std::string textKey;
        float fontSize{8.25f};
        int16_t alignment{0};
        uint32_t foreColor{0x00000000};
        uint32_t backColor{0x00C0C0C0};
    };

    KitLabel(std::string name, int16_t index, const Design& design, const LanguageDatabase& language);
    ~KitLabel() override;

    const std::string& textKey() const { return m_textKey; }
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string text);
    const std::string& fontClass() const { return m_fontClass; }
    void setFontClass(std::string name);
    FontObject& font() { return *m_font; }
    const FontObject& font() const { return *m_font; }
    // v / 3 horizontal (0 left, 1 right, 2 centre), v % 3 vertical (0 top, 1 middle, 2 bottom);
    // 3, 4, 5 are the right-to-left mirrors of 0, 1, 2.
    int16_t alignment() const { return m_alignment; }
    void setAlignment(int16_t value);
    uint32_t foreColor() const { return m_foreColor; }
    void setForeColor(uint32_t color);
    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);

    bool hasSurface() const override { return true; }

  private:
    // A switched language shows its text for the key; a key it has no text for keeps the shown one.
    void followLanguage(const LanguageDatabase& language);
    const std::shared_ptr<FontObject>& sharedFont() const { return m_font; }
    void setColor(uint32_t& color, uint32_t value);

    std::string m_textKey;
    std::string m_caption;
    std::string m_fontClass;
    std::shared_ptr<FontObject> m_font;
    int16_t m_alignment{0};
    uint32_t m_foreColor{0};
    uint32_t m_backColor{0x00C0C0C0};
    // Last, so that it is left first: no switch reaches a label that is being taken down.
    LanguageDatabase::Subscription m_languageSwitch;
};

} // namespace platform
