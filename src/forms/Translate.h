#pragma once
// The translation hook the window framework calls for the fixed words it adds itself.
// By default it is the process-wide language table (texts pass unchanged in a build without it);
// tests may install a translator of their own.
#include <QString>
#include <functional>

class QWidget;

namespace forms {

using Translator = std::function<QString(const QString &)>;

// An empty translator restores the default.
void SetTranslator(Translator translator);
QString Translate(const QString &text);
// Translates a window's caption and the texts of the widgets it holds: labels (text and hint), buttons and
// check boxes, menu items, combo-box items (selection kept, no change signal) and tab captions.
void TranslateForm(QWidget *form);

} // namespace forms
