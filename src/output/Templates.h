#pragma once
// Print and export templates: workbooks with "{digit:caption}" placeholders, generated from module metadata
// when missing, filled from a document's head and lines or from a list of labels.
#include "output/Progress.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace core {
class DataSet;
}
namespace metadata {
class ModuleStores;
struct TModuleClass;
}

namespace output {

enum class TemplateKind { Printing, Exporting };

// dataFolder + module code without a leading "frm" + "-Printing-Template.xlsx" (or "-Exporting-").
QString TemplateFileName(const QString &dataFolder, const QString &moduleCode, TemplateKind kind);

struct TemplateField {
    QString caption;        // untranslated: placeholders name fields by it
    int columnWidth = 0;    // pixels
    bool sum = false;
};

struct DocumentTemplateLayout {
    QString title;          // shown translated as the sheet's heading
    QList<TemplateField> masterFields;
    QList<TemplateField> detailFields;
    bool smallPaper = false;
    QString barcodeCaption;   // when set, a barcode of this field stands right of the heading
};

// The printed fields of a module (table 1 head, table 2 lines) in field order.
DocumentTemplateLayout DocumentLayoutFromModule(const metadata::ModuleStores &stores,
                                                const metadata::TModuleClass &module, bool smallPaper);

// Writes a default template; returns an error text (empty on success).
QString CreateDocumentTemplate(const DocumentTemplateLayout &layout, const QString &path);
enum class LabelKind { Sku = 1, UniqueCode = 2 };
QString CreateLabelTemplate(const QString &path, LabelKind kind);

// Sets every field's display label to the caption of the module field of the same name.
void ApplyFieldCaptions(const metadata::ModuleStores &stores, int moduleNo, int tableNo, core::DataSet &dataSet);

struct FillResult {
    QString error;                      // empty on success
    QStringList unknownPlaceholders;    // placeholders naming no field: left as written, listed once each
    bool cancelled = false;
};

// Fills the template into outputPath (.xlsx); the template itself is only read. master may be null (label lists
// and base-data lists fill from `detail` alone). Captions "{0:...}" are translated with the language table.
FillResult FillTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                        const QString &outputPath, Progress *progress = nullptr);

// The text shown for placeholders that named no field (empty when there are none).
QString UnknownPlaceholdersText(const QStringList &placeholders);

} // namespace output
