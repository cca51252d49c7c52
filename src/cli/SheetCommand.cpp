// yanchuan-tool sheet read / code39: check a workbook before importing it, draw a barcode.
#ifdef YC_WITH_OUTPUT
#include "Command.h"

#include "output/Code39.h"
#include "output/SheetReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonArray jsonRow(const QStringList &cells) { return QJsonArray::fromStringList(cells); }

int sheetCommand(const QStringList &args)
{
    // --all may stand anywhere among the arguments; what remains must be exactly "read" and a file
    // name.
    const bool all = args.contains(QStringLiteral("--all"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--all"));
    if (rest.size() != 2 || rest.first() != QLatin1String("read"))
        return cli::fail(QStringLiteral("usage: sheet read [--all] FILE"));
    const output::SheetReadResult read = output::ReadWorkbookSheet(rest.at(1));
    if (!read.error.isEmpty())
        return cli::fail(read.error);
    QJsonArray rows;
    // With --all every row of the used range is printed. Otherwise the rows come from
    // ToImportTable: the header row, left out when it has no fields, and then the records an
    // import takes.
    if (all) {
        for (const QStringList &row : read.table.rows)
            rows.append(jsonRow(row));
    } else {
        const output::ImportTable import = output::ToImportTable(read.table);
        if (!import.fields.isEmpty())
            rows.append(jsonRow(import.fields));
        for (const QStringList &record : import.records)
            rows.append(jsonRow(record));
    }
    // Written by hand so that "sheet" comes first, as documented (a JSON object would sort its keys).
    const QByteArray name = QJsonDocument(QJsonArray{read.table.sheetName}).toJson(QJsonDocument::Compact);
    // The sheet name is escaped by the same one-element-array trick as the rows, with its brackets
    // cut off, and the rows follow as one compact array.
    cli::out() << "{\"sheet\":" << QString::fromUtf8(name.mid(1, name.size() - 2)) << ",\"rows\":"
               << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) << '}' << Qt::endl;
    return 0;
}

int code39Command(const QStringList &args)
{
    // Exactly two arguments: the text to draw and the image file to write.
    if (args.size() != 2)
        return cli::fail(QStringLiteral("usage: code39 TEXT OUT.png"));
    // A failed save gives a fail message naming the output file.
    if (!output::DrawCode39(args.at(0)).save(args.at(1)))
        return cli::fail(QStringLiteral("cannot write \"%1\"").arg(args.at(1)));
    return 0;
}

const cli::CommandRegistration sheetRegistration({"sheet",
    "  sheet read [--all] FILE     the active worksheet of an .xlsx or .xls as JSON {\"sheet\",\"rows\"}: the header\n"
    "                              row and the rows an import takes (--all: every row of the used range)",
    sheetCommand});
const cli::CommandRegistration code39Registration({"code39",
    "  code39 TEXT OUT.png         draws the Code 39 barcode of TEXT", code39Command});

} // namespace
#endif
