// The kit's controls: the language-aware label with its font, and the variable-server control.

#include "platform/controls/KitLabel.h"
#include "FailureOf.h"
#include "RecordingBackend.h"
#include "platform/controls/FontObject.h"
#include "platform/controls/KitVarServer.h"
#include "platform/toolkit/Form.h"

#include <gtest/gtest.h>

namespace {

using platform::KitLabel;
using platform::Variant;

// A form with a single label, which gives the label a backend to send its repaint requests to. The
// language database is held by reference and must outlive the form.
class LabelForm : public platform::Form {
  public:
    LabelForm(platform::Backend& backend, const platform::LanguageDatabase& language)
        : Form(backend, "LabelForm"), m_language(language) {}

  protected:
    void createControls() override {
        add(std::make_unique<KitLabel>("Heading", platform::Control::kNoIndex, design("@PLCStatus.20"),
                                       m_language),
            nullptr);
    }

  private:
    // The values are left, top, width, height, text key, font size, alignment and two colours, the
    // background last. They are positional, so a change in the order of Design's fields would
    // silently shift them.
    static KitLabel::Design design(const char* key) {
        return {30, 30, 12480, 420, key, 18, 1, 0x00FFFFFF, 0x00C0C0C0};
    }
    const platform::LanguageDatabase& m_language;
};

TEST(KitLabel, ShowsTheDatabasesTextOrItsKey) {
    platform::LanguageDatabase language;
    language.set("@PLCStatus.20", "Stop diagnosis");
    // A key with an empty text is still a known key, so the label shows nothing instead of falling
    // back to the key as it does for @PLCStatus.99.
    language.set("@Empty", "");
    struct {
        const char* key;
        const char* shown;
    } cases[] = {{"@PLCStatus.20", "Stop diagnosis"}, {"@PLCStatus.99", "@PLCStatus.99"}, {"@Empty", ""}};
    for (const auto& c : cases) {
        KitLabel label("L", 3, {1, 2, 3, 4, c.key, 14.25f, 7, 0, 0}, language);
        EXPECT_EQ(label.caption(), c.shown) << c.key;
        // The shown text is read a second way, through its dispatch id, and must agree with
        // caption().
        EXPECT_EQ(label.getProperty(KitLabel::kCaptionDispatchId), Variant(c.shown)) << c.key;
        // TextKey keeps the key itself, whatever text was found for it.
        EXPECT_EQ(label.getProperty("TextKey"), Variant(c.key));
    }
}

TEST(KitLabel, ItsOwnFontIsTheBoldLucidaSansUnicodeAtTheDesignSize) {
    platform::LanguageDatabase language;
    // The design supplies just the size of 14.25; family and boldness come from the label's own
    // font, and the weight of 700 goes with bold.
    KitLabel label("Beschriftung", 0, {4230, 450, 2010, 345, "@PLCStatus.21", 14.25f, 7, 0, 0}, language);
    auto font = label.getProperty("Font").asObject();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getProperty("Name"), Variant("Lucida Sans Unicode"));
    EXPECT_EQ(font->getProperty("Size"), Variant(14.25f));
    EXPECT_EQ(font->getProperty("Bold"), Variant(true));
    EXPECT_EQ(font->getProperty("Weight"), Variant(int16_t(700)));
    // What a label shows without a font class the kit defines.
    platform::FontChoice shown = platform::fontForClass("", label.font());
    EXPECT_EQ(shown.family, "Lucida Sans Unicode");
    EXPECT_TRUE(shown.bold);
}

TEST(KitLabel, TheShownTextIsDispatchId28AndTheDesignIsApplied) {
    platform::LanguageDatabase language;
    KitLabel label("BeschriftungFehler", 2, {30, 1845, 4200, 525, "@PLCStatus.32", 14.25f, 1, 0, 0x00C0C0C0},
                   language);
    EXPECT_EQ(label.className(), "KitLabel");
    // The control index follows the name in parentheses, which tells apart controls that share a
    // name.
    EXPECT_EQ(label.qualifiedName(), "BeschriftungFehler(2)");
    EXPECT_EQ(label.top(), 1845.0f);
    EXPECT_EQ(label.getProperty("Width"), Variant(4200.0f));
    EXPECT_EQ(label.getProperty("Alignment"), Variant(int16_t(1)));
    EXPECT_EQ(label.getProperty("BackColor"), Variant(int32_t(0x00C0C0C0)));

    // Writing through the dispatch id replaces the shown text but leaves the text key as it was
    // designed.
    label.setProperty(KitLabel::kCaptionDispatchId, "Positionierter Schnellhalt");
    EXPECT_EQ(label.caption(), "Positionierter Schnellhalt");
    // The lower-case spelling reaches the same property, so property names are matched without
    // regard to case.
    EXPECT_EQ(label.getProperty("caption"), Variant("Positionierter Schnellhalt"));
    EXPECT_EQ(label.textKey(), "@PLCStatus.32");
    EXPECT_EQ(failureOf([&] { label.setProperty("TextKey", "@x"); }), 383);
    // Nine lies outside the accepted alignments, and the write fails instead of being clamped.
    EXPECT_EQ(failureOf([&] { label.setProperty("Alignment", int16_t(9)); }),
              platform::kInvalidPropertyValue);
    // An id the label does not know is reported as not supported and does not yield an empty
    // value.
    EXPECT_EQ(failureOf([&] { label.getProperty(27); }), platform::kNotSupported);
}

TEST(KitLabel, AskForARepaintOnlyWhenAValueChanged) {
    RecordingBackend backend;
    platform::LanguageDatabase language;
    LabelForm form(backend, language);
    // The database is empty, so the label starts out showing its key "@PLCStatus.20". The first
    // row of the table relies on that to be a write without a change.
    auto& label = form.controlAs<KitLabel>("Heading");
    auto font = label.getProperty("Font").asObject();
    ASSERT_NE(font, nullptr);

    // The rows run in order on one label and build on each other: "same font class" changes
    // nothing because the row before it set LSU18, and likewise for alignment and font size.
    // Reordering them changes the expected counts.
    struct {
        const char* what;
        std::function<void()> write;
        int repaints;
    } cases[] = {
        {"same caption", [&] { label.setProperty("Caption", "@PLCStatus.20"); }, 0},
        {"new caption", [&] { label.setProperty("Caption", "Stoppdiagnose"); }, 1},
        {"font class", [&] { label.setProperty("FontClass", "LSU18"); }, 1},
        {"same font class", [&] { label.setFontClass("LSU18"); }, 0},
        {"alignment", [&] { label.setProperty("Alignment", int16_t(4)); }, 1},
        {"same alignment", [&] { label.setAlignment(4); }, 0},
        {"fore colour", [&] { label.setProperty("ForeColor", int32_t(0x000000FF)); }, 1},
        {"font size", [&] { font->setProperty("Size", 9.75); }, 1},
        {"same font size", [&] { font->setProperty("Size", 9.75f); }, 0},
        {"geometry", [&] { label.setProperty("Left", 45); }, 1},
    };
    for (const auto& c : cases) {
        // Cleared before each write, so a row counts its own repaints and none from loading the
        // form or from earlier rows.
        backend.shownAnew.clear();
        c.write();
        EXPECT_EQ(backend.shownAnew.size(), size_t(c.repaints)) << c.what;
    }
    // The size was written once as a double and once as a float. 9.75 is exact in both types, so
    // the second write compares equal and asks for no repaint.
    EXPECT_EQ(label.font().size(), 9.75f);
    EXPECT_EQ(failureOf([&] { font->setProperty("Size", 0); }), platform::kInvalidPropertyValue);
}

TEST(KitLabel, TheFontOutlivingItsLabelNoLongerReachesIt) {
    platform::LanguageDatabase language;
    // The font is held outside the inner block, so this shared pointer keeps it alive after the
    // label is destroyed.
    std::shared_ptr<platform::Dispatchable> font;
    {
        KitLabel label("L", platform::Control::kNoIndex, {}, language);
        font = label.getProperty("Font").asObject();
    }
    font->setProperty("Size", 12); // must not call into the destroyed label
    // The font stays usable on its own, and the integer 12 reads back as a float.
    EXPECT_EQ(font->getProperty("Size"), Variant(12.0f));
}

TEST(FontClasses, LSU8ToLSU18AreTheKitsBoldLucidaOtherNamesKeepTheOwnFont) {
    // The fallback differs from the kit's font in family, size and boldness, so each check can
    // tell which of the two was chosen.
    platform::FontObject own("Arial", 10.5f, false);
    struct {
        const char* fontClass;
        const char* family;
        float points;
        bool bold;
    } cases[] = {
        {"LSU8", "Lucida Sans Unicode", 8, true},
        {"LSU18", "Lucida Sans Unicode", 18, true},
        {"LSU12", "Lucida Sans Unicode", 12, true},
        {"LSU7", "Arial", 10.5f, false},
        {"LSU19", "Arial", 10.5f, false},
        {"LSU08", "Arial", 10.5f, false},
        {"lsu9", "Arial", 10.5f, false},
        {"LSU9x", "Arial", 10.5f, false},
        {"", "Arial", 10.5f, false},
    };
    // The name must match exactly, and its number becomes the point size: LSU12 gives 12 points.
    // LSU7 and LSU19 lie just outside the range; a leading zero, lower case or a trailing
    // character also leads to the own font.
    for (const auto& c : cases) {
        platform::FontChoice choice = platform::fontForClass(c.fontClass, own);
        EXPECT_EQ(choice.family, c.family) << c.fontClass;
        EXPECT_EQ(choice.points, c.points) << c.fontClass;
        EXPECT_EQ(choice.bold, c.bold) << c.fontClass;
    }
    EXPECT_EQ(own.className(), "Font");
    EXPECT_EQ(own.getProperty("Name"), Variant("Arial"));
    EXPECT_EQ(own.getProperty("Bold"), Variant(false));
}

TEST(KitVarServer, IsASquareBoundToItsVariable) {
    // The one size of 450 serves as both width and height.
    platform::KitVarServer server("LineGroup", "Ch-1.int_linie<.li_neu_g>", 450);
    EXPECT_EQ(server.className(), "KitVarServer");
    EXPECT_EQ(server.width(), 450.0f);
    EXPECT_EQ(server.height(), 450.0f);
    EXPECT_EQ(server.getProperty("Variable"), Variant("Ch-1.int_linie<.li_neu_g>"));
    // The variable name is fixed at construction; writing it fails with the same number as writing
    // a label's TextKey.
    EXPECT_EQ(failureOf([&] { server.setProperty("Variable", "x"); }), 383);
}

} // namespace
