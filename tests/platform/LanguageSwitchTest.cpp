// Switching the language while a window shows the kit's labels: they follow at once, and a label that
// is gone (or a database that is gone) is never reached.

#include "RecordingBackend.h"
#include "platform/controls/KitLabel.h"
#include "platform/runtime/Failure.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/toolkit/Form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::KitLabel;
using platform::LanguageDatabase;

// Three labels: a heading and two column titles, keyed as the window keys them.
class PanelForm : public platform::Form {
  public:
    // The database is held by reference and handed to each label when the controls are made, so it
    // has to outlive the form.
    PanelForm(platform::Backend& backend, const LanguageDatabase& language)
        : Form(backend, "PanelForm"), m_language(language) {}
    const std::string& shown(const char* name) { return controlAs<KitLabel>(name).caption(); }

  protected:
    void createControls() override {
        // One key serves both as the control's name and as the text key in its design, so a test
        // finds a label by its key and the names in shownAnew compare directly with the keys.
        for (const char* key : {"@PLCStatus.20", "@PLCStatus.21", "@PLCStatus.22"})
            add(std::make_unique<KitLabel>(key, platform::Control::kNoIndex,
                                           KitLabel::Design{0, 0, 1000, 300, key}, m_language),
                nullptr);
    }

  private:
    const LanguageDatabase& m_language;
};

// Member order matters: the form refers to the backend and the database, so both are built before
// it and destroyed after it.
struct OpenPanel {
    OpenPanel() {
        language.set("@PLCStatus.20", "Stoppdiagnose");
        language.set("@PLCStatus.21", "Aktuell");
        language.set("@PLCStatus.22", "Auslöser");
        form.setVisible(true);
        // Drops whatever was recorded while the window came up, so that a test sees just the
        // requests its own switch causes.
        backend.shownAnew.clear();
    }
    RecordingBackend backend;
    LanguageDatabase language;
    PanelForm form{backend, language};
};

TEST(LanguageSwitch, AnOpenWindowShowsTheNewTextsAtOnceAndKeepsTheOthers) {
    OpenPanel panel;
    // The new language has no text for the trigger column's key.
    panel.language.switchTo({{"@PLCStatus.20", "Stop diagnosis"}, {"@PLCStatus.21", "Current"}});
    EXPECT_EQ(panel.form.shown("@PLCStatus.20"), "Stop diagnosis");
    EXPECT_EQ(panel.form.shown("@PLCStatus.21"), "Current");
    EXPECT_EQ(panel.form.shown("@PLCStatus.22"), "Auslöser");
    // The whole list is compared, so a repaint of the third label, whose text stays, would fail
    // the test, and so would a label asked for twice.
    EXPECT_EQ(panel.backend.shownAnew, (std::vector<std::string>{"@PLCStatus.20", "@PLCStatus.21"}));

    // Switching to what is shown already shows nothing anew.
    panel.backend.shownAnew.clear();
    panel.language.switchTo({{"@PLCStatus.20", "Stop diagnosis"}});
    EXPECT_TRUE(panel.backend.shownAnew.empty());
}

TEST(LanguageSwitch, ALanguageFileSwitchesAndABrokenOneKeepsTheLanguage) {
    OpenPanel panel;
    panel.language.loadFile(platform::languageFilePath(OSTREL_ASSETS_DIR, "en"));
    std::string english = panel.form.shown("@PLCStatus.20");
    EXPECT_NE(english, "Stoppdiagnose");
    EXPECT_EQ(english, panel.language.lookup("@PLCStatus.20"));

    auto broken = std::filesystem::temp_directory_path() /
                  ("ostrel-switch-" + std::to_string(std::random_device()()) + ".lang");
    // The first line is well formed and the second is not: a loader that took over texts line by
    // line would already show "Arrêt" when it fails.
    std::ofstream(broken) << "@PLCStatus.20=Arrêt\nno equals sign here\n";
    EXPECT_THROW(panel.language.loadFile(broken.string()), platform::Failure);
    std::filesystem::remove(broken);
    EXPECT_EQ(panel.form.shown("@PLCStatus.20"), english);
    EXPECT_EQ(panel.language.lookup("@PLCStatus.20"), english);
}

TEST(LanguageSwitch, LabelsThatAreGoneAreNotReached) {
    OpenPanel panel;
    panel.form.unload();
    {
        KitLabel passing("Passing", platform::Control::kNoIndex, {0, 0, 10, 10, "@PLCStatus.20"},
                         panel.language);
    }
    // Uses the same key as the labels that are gone, so its new caption proves that the switch did
    // run and had a text to hand out.
    KitLabel staying("Staying", platform::Control::kNoIndex, {0, 0, 10, 10, "@PLCStatus.20"}, panel.language);
    panel.language.switchTo({{"@PLCStatus.20", "Stop diagnosis"}});
    EXPECT_EQ(staying.caption(), "Stop diagnosis");
    // Loaded anew, the window shows the language it finds.
    EXPECT_EQ(panel.form.shown("@PLCStatus.20"), "Stop diagnosis");
}

TEST(LanguageSwitch, ALabelMayOutliveItsDatabase) {
    auto language = std::make_unique<LanguageDatabase>();
    language->set("@PLCStatus.20", "Stoppdiagnose");
    KitLabel label("Heading", platform::Control::kNoIndex, {0, 0, 10, 10, "@PLCStatus.20"}, *language);
    // The label is destroyed at the end of the test, so its destructor, too, runs after the
    // database is gone.
    language.reset();
    EXPECT_EQ(label.caption(), "Stoppdiagnose");
}

TEST(LanguageSwitch, AFollowerMayEndAnothersFollowingWhileTheSwitchRuns) {
    LanguageDatabase language;
    std::vector<std::string> told;
    LanguageDatabase::Subscription second;
    LanguageDatabase::Subscription first = language.subscribe([&](const LanguageDatabase&) {
        told.push_back("first");
        second = {};
    });
    second = language.subscribe([&](const LanguageDatabase&) { told.push_back("second"); });
    // An empty set of texts changes nothing, yet followers are still told, in the order they
    // subscribed: "first" is called and ends the second subscription, and "second" must then not
    // be called in the same switch.
    language.switchTo({});
    EXPECT_EQ(told, std::vector<std::string>{"first"});
}

} // namespace
