#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSettings>

#include "tests/support/modal_helpers.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/language.h"

namespace {

class LanguageChoice : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        qunsetenv("VEMO_LANG");
        QSettings().remove(QStringLiteral("language"));
    }
};

TEST_F(LanguageChoice, TheVariableWinsOverTheKeptChoiceAndTheLocaleCountsForNothing) {
    struct Case {
        const char* variable;  // nullptr: unset
        std::optional<Language> kept;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, std::nullopt, Language::Chinese},
        {nullptr, Language::English, Language::English},
        {"en", std::nullopt, Language::English},
        {"en_GB.UTF-8", Language::Chinese, Language::English},
        {"zh", Language::English, Language::Chinese},
        {"fr", Language::English, Language::English},
        {"", std::nullopt, Language::Chinese},
    };
    qputenv("LANG", "en_US.UTF-8");
    for (const Case& c : cases) {
        Reset();
        if (c.variable != nullptr) {
            qputenv("VEMO_LANG", c.variable);
        }
        if (c.kept) {
            RememberLanguage(*c.kept);
        }
        EXPECT_EQ(ChosenLanguage(), c.expected)
            << "VEMO_LANG=" << (c.variable ? c.variable : "(unset)");
    }
}

// The list's menu keeps the choice for the next start and says so; the window itself stays as it
// is.
TEST_F(LanguageChoice, TheListMenuKeepsTheChoiceForTheNextStart) {
    auto window = NewIdleMainWindow();
    QMenu menu;
    window->FillDeviceListMenu(menu);
    QMenu* languages = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("语言 / Language")) {
            languages = action->menu();
        }
    }
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(languages->actions().size(), 2);
    QAction* chinese = languages->actions()[0];
    QAction* english = languages->actions()[1];
    EXPECT_EQ(chinese->text(), QStringLiteral("中文"));
    EXPECT_EQ(english->text(), QStringLiteral("English"));
    EXPECT_TRUE(chinese->isChecked());

    MessageBoxRecorder boxes;
    english->trigger();
    EXPECT_EQ(ChosenLanguage(), Language::English);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("when it starts again")));
    EXPECT_EQ(InstalledLanguage(), Language::Chinese);

    QMenu again;
    window->FillDeviceListMenu(again);
    EXPECT_TRUE(again.actions().constLast()->menu()->actions()[1]->isChecked());
}

}  // namespace
