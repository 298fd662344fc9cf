#include "ui/language_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

#include "platform/dialog/message_box.h"
#include "ui/language.h"

namespace {

constexpr char kContext[] = "LanguageMenu";

struct LanguageItem {
    Language language;
    const char* name;  // each in its own language in every language, so each reader finds theirs
};

constexpr LanguageItem kItems[] = {
    {Language::Chinese, QT_TRANSLATE_NOOP("LanguageMenu", "中文")},
    {Language::English, "English"},
};

void Choose(Language language) {
    RememberLanguage(language);
    if (language != InstalledLanguage()) {
        AfxMessageBox(QCoreApplication::translate(
            "LanguageMenu",
            "vemo 下次启动时将使用所选语言。\nvemo will use the chosen language "
            "when it starts again."));
    }
}

}  // namespace

void AddLanguageMenu(QMenu& menu, QWidget& owner) {
    QMenu* languages = menu.addMenu(QCoreApplication::translate("LanguageMenu", "语言 / Language"));
    auto* group = new QActionGroup(languages);
    const Language chosen = ChosenLanguage();
    for (const LanguageItem& item : kItems) {
        QAction* action = languages->addAction(QCoreApplication::translate(kContext, item.name));
        action->setCheckable(true);
        action->setChecked(item.language == chosen);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, &owner,
                         [language = item.language] { Choose(language); });
    }
}
