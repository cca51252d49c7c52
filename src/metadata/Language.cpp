/*
 * Keeps a phrase table whose rows are keyed by the text of the "Chinese" column and whose cells
 * follow the columns of the "SystemLanguage" data set, and translates interface texts through it.
 * load fixes the columns and empties the rows. mergeRows then adds or overwrites rows by key.
 * translateTo answers from the rows, falling back on fixed suffix and prefix words, trailing marks
 * and '|' splits. One table and one language index serve the whole process, and index 0 leaves
 * every text as it is.
 */
#include "metadata/Language.h"

#include "core/DataSet.h"

#include <cctype>

namespace metadata {

namespace {

const QString SourceColumn = QStringLiteral("Chinese");

// Characters of a trailing hot-key mark or decoration that stay untranslated after the text.
bool isTrailingCharacter(QChar c)
{
    static const QString marks = QStringLiteral("()& []%:+←↑→↓_");
    const char16_t u = c.unicode();
    return (u < 128 && (std::isalnum(int(u)) != 0)) || marks.contains(c);
}

} // namespace

QString LanguageDisplayName(const QString &columnName)
{
    // Built on the first call; value() turns a column name not listed here into "".
    static const QHash<QString, QString> names = {
        {QStringLiteral("Chinese"), QStringLiteral("中文")},
        {QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("French"), QStringLiteral("Français")},
        {QStringLiteral("Spanish"), QStringLiteral("Español")},
        {QStringLiteral("Russian"), QStringLiteral("Русский язык")},
        {QStringLiteral("Arabic"), QStringLiteral("العربية")},
        {QStringLiteral("Portuguese"), QStringLiteral("Português")},
        {QStringLiteral("TraditionalChinese"), QStringLiteral("繁體中文")},
    };
    return names.value(columnName);
}

QString LanguageTable::load(const core::DataSet &systemLanguage)
{
    // Everything is dropped first, so a failed load leaves no columns and translateTo then returns
    // each text unchanged.
    m_columnNames.clear();
    m_displayNames.clear();
    m_rows.clear();
    m_index.clear();
    if (!systemLanguage.isActive())
        return QStringLiteral("the system data \"SystemLanguage\" is empty");
    for (int i = 0; i < systemLanguage.fieldCount(); ++i) {
        m_columnNames.append(systemLanguage.field(i).name());
        m_displayNames.append(LanguageDisplayName(m_columnNames.last()));
    }
    m_index.reserve(systemLanguage.recordCount());
    return mergeRows(systemLanguage);
}

QString LanguageTable::mergeRows(const core::DataSet &dataSet)
{
    if (!dataSet.isActive())
        return {};
    // Each table column is mapped to its field index in this data set, or -1; only the first
    // missing name is kept for the message.
    const core::Field *key = dataSet.findField(SourceColumn);
    std::vector<int> columns;
    QString missing;
    for (const QString &name : m_columnNames) {
        const core::Field *field = dataSet.findField(name);
        if (!field && missing.isEmpty())
            missing = name;
        columns.push_back(field ? field->index() : -1);
    }
    if (!key)
        return QStringLiteral("the language rows lack the column \"%1\"").arg(SourceColumn);
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        // Like the original data access, a missing language column stops the merge at the first row.
        if (!missing.isEmpty())
            return QStringLiteral("the language rows lack the column \"%1\"").arg(missing);
        const QString text = dataSet.valueAt(row, key->index()).toString();
        auto it = m_index.constFind(text);
        int rowNo;
        // A new key gets one empty cell per column before it is filled; a key already present,
        // from this or an earlier merge, has all its cells overwritten, so the last row of a key
        // wins.
        if (it == m_index.cend()) {
            rowNo = int(m_rows.size());
            QStringList cells;
            cells.reserve(m_columnNames.size());
            for (int i = 0; i < m_columnNames.size(); ++i)
                cells.append(QString());
            m_rows.push_back(cells);
            m_index.insert(text, rowNo);
        } else {
            rowNo = *it;
        }
        QStringList &cells = m_rows[size_t(rowNo)];
        for (size_t i = 0; i < columns.size(); ++i)
            cells[qsizetype(i)] = dataSet.valueAt(row, columns[i]).toString();
    }
    return {};
}

bool LanguageTable::lookup(const QString &text, int languageIndex, QString &translation) const
{
    const auto it = m_index.constFind(text);
    if (it == m_index.cend())
        return false;
    const QStringList &cells = m_rows[size_t(*it)];
    // An index outside the row still answers true, with the text itself as the translation.
    translation = languageIndex >= 0 && languageIndex < cells.size() ? cells[languageIndex] : text;
    return true;
}

QString LanguageTable::exactOrSame(const QString &text, int languageIndex) const
{
    QString translation;
    return lookup(text, languageIndex, translation) ? translation : text;
}

QString LanguageTable::translateTo(const QString &text, int languageIndex) const
{
    // Index 0 is the source column, so it, any index past the columns and an empty text all come
    // back unchanged.
    if (languageIndex <= 0 || languageIndex >= m_columnNames.size() || text.isEmpty())
        return text;
    QString translation;
    if (lookup(text, languageIndex, translation))
        return translation;

    // A known phrase followed by one of these words is translated in two parts joined by a space.
    // The word falls back to its own text when it has no row, and the first suffix that matches
    // wins.
    static const QString suffixes[] = {QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("名称"),
                                       QStringLiteral("报表"), QStringLiteral("审核标志")};
    for (const QString &word : suffixes) {
        if (text.endsWith(word) && lookup(text.left(text.size() - word.size()), languageIndex, translation))
            return translation + QLatin1Char(' ') + exactOrSame(word, languageIndex);
    }
    static const QString prefixes[] = {QStringLiteral("入库"), QStringLiteral("退回"), QStringLiteral("统计")};
    for (const QString &word : prefixes) {
        if (text.startsWith(word) && lookup(text.mid(word.size()), languageIndex, translation))
            return exactOrSame(word, languageIndex) + QLatin1Char(' ') + translation;
    }

    // For a phrase P followed by "(&S):", split stops on the last character of P, P is translated
    // on its own and the tail is appended as it is; a text made only of trailing characters is
    // returned whole.
    qsizetype split = text.size() - 1;
    while (split >= 0 && isTrailingCharacter(text[split]))
        --split;
    if (split < 0)
        return text;
    const QString tail = text.mid(split + 1);
    if (!tail.isEmpty())
        return translateTo(text.left(split + 1), languageIndex) + tail;

    // Reached only when the last character is not a trailing one. The text is split at its first
    // '|', each side is translated on its own, and an empty right side stays empty.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return text;
    const QString right = text.mid(bar + 1);
    return translateTo(text.left(bar), languageIndex) + QLatin1Char('|')
           + (right.isEmpty() ? QString() : translateTo(right, languageIndex));
}

// ---- process-wide

namespace {
int g_languageIndex = 0;
}

LanguageTable &CurrentLanguageTable()
{
    static LanguageTable table;
    return table;
}

int LanguageIndex() { return g_languageIndex; }

// Only negatives are clamped; an index past the columns is kept, and translateTo then leaves texts
// unchanged.
void SetLanguageIndex(int index) { g_languageIndex = index < 0 ? 0 : index; }

QString LoadLanguageTable(const core::DataSet &systemLanguage) { return CurrentLanguageTable().load(systemLanguage); }

QString MergeLanguageRows(const core::DataSet &dataSet) { return CurrentLanguageTable().mergeRows(dataSet); }

QString Translate(const QString &text) { return CurrentLanguageTable().translateTo(text, g_languageIndex); }

QString TranslateTo(const QString &text, int languageIndex) { return CurrentLanguageTable().translateTo(text, languageIndex); }

QStringList TranslateDataSetFields(core::DataSet &dataSet, const QString &fieldNames)
{
    QStringList messages;
    // With the source language, or an inactive or empty data set, nothing is translated and no
    // message is given.
    if (LanguageIndex() == 0 || !dataSet.isActive() || dataSet.isEmpty())
        return messages;
    std::vector<core::Field *> fields;
    for (const QString &name : fieldNames.split(QLatin1Char(','))) {
        if (core::Field *field = dataSet.findField(name.trimmed()))
            fields.push_back(field);
    }
    // Translated names are for display only: they must not turn into edits that are sent back.
    const bool hadChanges = dataSet.hasChanges();
    dataSet.disableControls();
    const core::Bookmark position = dataSet.bookmark();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        for (core::Field *field : fields) {
            const QString value = field->asString();
            const QString translation = Translate(value);
            if (translation == value)
                continue;
            // A size of 0 means no limit; a longer translation keeps the old value and adds a
            // message made of translated words.
            if (field->size() > 0 && translation.size() > field->size()) {
                messages.append(QStringLiteral("【") + value + QStringLiteral("】:") + Translate(QStringLiteral("错误"))
                                + QStringLiteral(". \n") + Translate(QStringLiteral("请与系统管理员联系")) + QLatin1Char('.'));
                continue;
            }
            try {
                field->setReadOnly(false);
                dataSet.edit();
                field->setValue(translation);
                dataSet.post();
            } catch (const core::DataSetError &e) {
                dataSet.cancel();
                messages.append(e.message());
            }
        }
    }
    // The change log is merged only when nothing was pending before, so the translated values do
    // not stay as edits; changes pending beforehand keep the translations among them.
    if (!hadChanges)
        dataSet.mergeChangeLog();
    dataSet.gotoBookmark(position);
    dataSet.enableControls();
    return messages;
}

} // namespace metadata
