#pragma once
// The interface language: a table of whole phrases keyed by their Chinese text, one column per language.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace core { class DataSet; }

namespace metadata {

class LanguageTable final {
public:
    // Takes the columns of `systemLanguage` as the languages (column 0 is the source) and merges its rows.
    QString load(const core::DataSet &systemLanguage);
    // Adds or overwrites the rows of `dataSet` (keyed by its "Chinese" column). Error text naming a missing
    // language column; rows merged before it stay.
    QString mergeRows(const core::DataSet &dataSet);

    const QStringList &columnNames() const { return m_columnNames; }
    const QStringList &displayNames() const { return m_displayNames; }
    int rowCount() const { return int(m_rows.size()); }

    // Exact lookup: true with the cell of `languageIndex` (as stored, possibly empty) when the text is a key.
    bool lookup(const QString &text, int languageIndex, QString &translation) const;
    QString translateTo(const QString &text, int languageIndex) const;

private:
    QString exactOrSame(const QString &text, int languageIndex) const;

    QStringList m_columnNames;
    QStringList m_displayNames;
    std::vector<QStringList> m_rows;
    QHash<QString, int> m_index;
};

// Display name of a language column ("Chinese" -> "中文" ...); "" for a column name not in the fixed table.
QString LanguageDisplayName(const QString &columnName);

// ---- process-wide table and language index
LanguageTable &CurrentLanguageTable();
int LanguageIndex();
void SetLanguageIndex(int index);               // a negative index is taken as 0
// Builds the process-wide table from the "SystemLanguage" data set. Error text or "".
QString LoadLanguageTable(const core::DataSet &systemLanguage);
QString MergeLanguageRows(const core::DataSet &dataSet);
QString Translate(const QString &text);
QString TranslateTo(const QString &text, int languageIndex);

// Translates the values of the named text fields (comma list) in every record; the current record is kept.
// A translation longer than its field keeps the value and yields a message; returns the messages.
QStringList TranslateDataSetFields(core::DataSet &dataSet, const QString &fieldNames);

} // namespace metadata
