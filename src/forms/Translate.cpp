/*
 * Holds the process-wide translation hook and applies it to whole windows. Translate uses an
 * installed Translator first, then the metadata language table in builds with
 * YC_FORMS_WITH_METADATA, and otherwise returns the text unchanged. TranslateForm translates the
 * window caption, then walks every descendant object and rewrites the texts of the widget kinds it
 * recognises.
 */
#include "Translate.h"

#ifdef YC_FORMS_WITH_METADATA
#include "metadata/Language.h"
#endif

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>

namespace forms {

namespace {
Translator &currentTranslator()
{
    // A function-local static, so it is constructed on first use.
    static Translator translator;
    return translator;
}
} // namespace

void SetTranslator(Translator translator)
{
    currentTranslator() = std::move(translator);
}

QString Translate(const QString &text)
{
    const Translator &translator = currentTranslator();
    // An empty std::function tests false, which is how an empty translator falls back to the
    // default.
    if (translator)
        return translator(text);
#ifdef YC_FORMS_WITH_METADATA
    return metadata::Translate(text);
#else
    return text;
#endif
}

namespace {

void TranslateWidget(QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object)) {
        label->setText(Translate(label->text()));
        label->setToolTip(Translate(label->toolTip()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        button->setText(Translate(button->text()));
    } else if (auto *menu = qobject_cast<QMenu *>(object)) {
        // Sub-menus are children of their menu and come by themselves.
        for (QAction *action : menu->actions())
            action->setText(Translate(action->text()));
    } else if (auto *combo = qobject_cast<QComboBox *>(object)) {
        const QSignalBlocker quiet(combo);
        // The index is saved and restored around the rewrite, with signals blocked, so listeners
        // never see a change.
        const int selected = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, Translate(combo->itemText(i)));
        combo->setCurrentIndex(selected);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, Translate(tabs->tabText(i)));
    }
}

} // namespace

void TranslateForm(QWidget *form)
{
    if (!form)
        return;
    form->setWindowTitle(Translate(form->windowTitle()));
    // findChildren searches recursively, so widgets inside nested panels, tab pages and menus are
    // all reached.
    for (QObject *child : form->findChildren<QObject *>())
        TranslateWidget(child);
}

} // namespace forms
