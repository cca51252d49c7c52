/*
 * Keeps one process-wide translator in a function-local static; Translate uses it when set,
 * otherwise the metadata language table when built with it, otherwise returns the text unchanged.
 */
#include "uTranslate.h"

#ifdef YC_FORMS_WITH_METADATA
#include "metadata/uLanguage.h"
#endif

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
    if (translator)
        return translator(text);
#ifdef YC_FORMS_WITH_METADATA
    return metadata::Translate(text);
#else
    return text;
#endif
}

} // namespace forms
