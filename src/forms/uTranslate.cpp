#include "uTranslate.h"

namespace forms {

namespace {
Translator &currentTranslator()
{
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
    return translator ? translator(text) : text;
}

} // namespace forms
