#pragma once
// The translation hook the window framework calls for the fixed words it adds itself.
// The language table installs its translator at start-up; until then texts pass unchanged.
#include <QString>
#include <functional>

namespace forms {

using Translator = std::function<QString(const QString &)>;

// An empty translator restores the pass-through.
void SetTranslator(Translator translator);
QString Translate(const QString &text);

} // namespace forms
