// The dialogs of the output services: file choice, progress with cancel, and the messages of failures.
#include "output/widgets/OutputDialogs.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "output/Printing.h"
#include "output/SheetReader.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QProgressDialog>
#include <QUrl>

namespace output {
namespace Internal {

// The folder of the last file chosen in this process; the dialogs start there.
QString &lastFolder()
{
    // Created on the first call and empty until a file is chosen, so the first dialog opens in the
    // file dialog's own default folder.
    static QString folder;
    return folder;
}

void rememberFolder(const QString &path)
{
    // A cancelled dialog gives an empty path, which keeps the folder remembered before.
    if (!path.isEmpty())
        lastFolder() = QFileInfo(path).absolutePath();
}

QString filterFor(const QString &extension)
{
    // "xlsx" gives "(*.xlsx)"; an empty extension gives no filter, so every file is listed.
    return extension.isEmpty() ? QString() : QStringLiteral("(*.%1)").arg(extension);
}

// Progress in a dialog with a cancel button; events are processed on each step so the window stays responsive.
class DialogProgress final : public Progress {
public:
    explicit DialogProgress(QWidget *parent) : m_parent(parent) {}
    void begin(const QString &title, int maximum) override
    {
        // Each begin replaces any dialog left from an earlier run.
        m_dialog = std::make_unique<QProgressDialog>(forms::Translate(title), forms::Translate(QStringLiteral("取消")), 0,
                                                     maximum, m_parent);
        m_dialog->setWindowModality(Qt::WindowModal);
        // Work that ends within 500 ms never shows a window.
        m_dialog->setMinimumDuration(500);
        m_dialog->setValue(0);
    }
    bool step(int position) override
    {
        // Before begin there is no dialog, and the work is told to go on.
        if (!m_dialog)
            return true;
        // A maximum of 0 shows a busy bar, so no value is set; a position past the maximum is held
        // at the maximum.
        if (m_dialog->maximum() > 0)
            m_dialog->setValue(qMin(position, m_dialog->maximum()));
        // Events are processed here so that a click on Cancel is seen by wasCanceled right after.
        QApplication::processEvents();
        return !m_dialog->wasCanceled();
    }
    void end() override { m_dialog.reset(); }

private:
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
};

bool ensureTemplate(const QString &path, const TemplateCreator &create)
{
    // An existing template is used as it stands and is never regenerated here.
    if (QFileInfo::exists(path))
        return true;
    const QString error = create(path);
    if (!error.isEmpty())
        forms::ShowErrorMessage(error);
    // The creator reports success with an empty text.
    return error.isEmpty();
}

void reportUnknown(const FillResult &result)
{
    if (!result.unknownPlaceholders.isEmpty())
        forms::ShowErrorMessage(UnknownPlaceholdersText(result.unknownPlaceholders));
}

// The printer to use: the only one, or the user's choice among several (the default first); empty when cancelled.
bool choosePrinter(QWidget *parent, QString &printer)
{
    const QStringList printers = AvailablePrinters();
    if (printers.size() <= 1) {
        printer = printers.value(0);   // none: the print service's default answers for itself
        return true;
    }
    bool ok = false;
    // The list is fixed (not editable) and the first entry is preselected; ok is false when the
    // user cancels.
    printer = QInputDialog::getItem(parent, forms::Translate(QStringLiteral("打印")),
                                    forms::Translate(QStringLiteral("打印机")), printers, 0, false, &ok);
    return ok;
}

} // namespace Internal

std::unique_ptr<Progress> CreateProgressDialog(QWidget *parent)
{
    return std::make_unique<Internal::DialogProgress>(parent);
}

QString ChooseOpenFile(const QString &extension, QWidget *parent)
{
    // Unlike ChooseSaveFile, no extension is added.
    const QString path = QFileDialog::getOpenFileName(parent, QString(), Internal::lastFolder(), Internal::filterFor(extension));
    Internal::rememberFolder(path);
    return path;
}

QString ChooseSaveFile(const QString &defaultName, const QString &extension, QWidget *parent)
{
    // With no remembered folder the default name alone is given, and the dialog picks its own
    // folder.
    const QString start = Internal::lastFolder().isEmpty() ? defaultName : QDir(Internal::lastFolder()).filePath(defaultName);
    QString path = QFileDialog::getSaveFileName(parent, QString(), start, Internal::filterFor(extension));
    if (path.isEmpty())
        return {};
    path = WithExtension(path, extension);
    Internal::rememberFolder(path);
    return path;
}

bool ImportExcelSheet(core::DataSet &target, QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QString(), Internal::lastFolder(),
                                                      QStringLiteral("Excel (*.xlsx *.xls)"));
    if (path.isEmpty())
        return false;
    Internal::rememberFolder(path);
    Internal::DialogProgress progress(parent);
    const QString error = ReadExcelSheet(path, target, &progress);
    // A user's cancel ends the import without a message.
    if (!error.isEmpty() && error != CancelledText())
        forms::ShowErrorMessage(error);
    // A read without error still reports false when the target is inactive or came back empty.
    return error.isEmpty() && target.isActive() && !target.isEmpty();
}

void ExportGridToExcel(const GridData &grid, const QString &title, QWidget *parent)
{
    const QString path = ChooseSaveFile(title, QStringLiteral("xlsx"), parent);
    if (path.isEmpty())
        return;
    // A copy is made so the caller's grid keeps its own sheet title; the title given here names
    // both the file and the sheet.
    GridData named = grid;
    named.sheetTitle = title;
    Internal::DialogProgress progress(parent);
    const QString error = WriteGridToXlsx(named, path, &progress);
    if (!error.isEmpty() && error != CancelledText())
        forms::ShowErrorMessage(error);
}

void DesignTemplate(const QString &path, const TemplateCreator &create, QWidget *)
{
    if (!Internal::ensureTemplate(path, create))
        return;
    // The template is opened in whatever program the desktop associates with it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("没有可以打开该文件的程序。")), path);
}

void ResetTemplate(const QString &path, const TemplateCreator &create, QWidget *)
{
    // Unlike ensureTemplate, this always rewrites the file, even when it exists; a failure is
    // shown together with the path.
    if (!create(path).isEmpty())
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("操作失败。")) + QLatin1Char('\n') +
                                forms::Translate(QStringLiteral("可能该文件正在使用中。")) + QLatin1Char('\n') +
                                forms::Translate(QStringLiteral("文件")) + QStringLiteral(": ") + path);
}

bool PrintTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                   const TemplateCreator &create, QWidget *parent)
{
    if (!Internal::ensureTemplate(templatePath, create))
        return false;
    // The printer is chosen before anything is filled, so a cancel there costs no work.
    QString printer;
    if (!Internal::choosePrinter(parent, printer))
        return false;
    // The filled workbook lives beside the templates until it is printed; it stays there when printing fails.
    const QFileInfo info(templatePath);
    QDir folder(info.absolutePath());
    folder.mkpath(QStringLiteral("Printed"));
    // A template "order-a4.xlsx" gives "Printed/order-" followed by the time as yyyyMMdd-hhmmss
    // and ".xlsx"; only the text before the first '-' is kept.
    const QString filled = folder.filePath(QStringLiteral("Printed/") + info.completeBaseName().section(QLatin1Char('-'), 0, 0) +
                                           QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-hhmmss")) +
                                           QStringLiteral(".xlsx"));
    Internal::DialogProgress progress(parent);
    const FillResult result = FillTemplate(master, detail, templatePath, filled, &progress);
    if (!result.error.isEmpty()) {
        // A cancelled fill returns false without a message.
        if (!result.cancelled)
            forms::ShowErrorMessage(result.error);
        return false;
    }
    // Placeholders the data could not fill are reported, but printing still goes ahead.
    Internal::reportUnknown(result);
    const PrintResult printed = PrintWorkbook(filled, printer, &progress);
    if (!printed.error.isEmpty()) {
        // The message names the kept file so the user can print it by hand.
        if (printed.error != CancelledText())
            forms::ShowErrorMessage(printed.error, forms::Translate(QStringLiteral("文件已保存：")) + printed.keptFile);
        return false;
    }
    // After a successful print the filled workbook is removed, along with any .pdf of the same
    // base name beside it.
    QFile::remove(filled);
    QFile::remove(QFileInfo(filled).dir().filePath(QFileInfo(filled).completeBaseName() + QStringLiteral(".pdf")));
    return true;
}

bool ExportTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                    const TemplateCreator &create, const QString &fileTitle, QWidget *parent)
{
    if (!Internal::ensureTemplate(templatePath, create))
        return false;
    const QString path = ChooseSaveFile(fileTitle, QStringLiteral("xlsx"), parent);
    if (path.isEmpty())
        return false;
    Internal::DialogProgress progress(parent);
    // Filled straight into the chosen file; unknown placeholders are reported, yet the result
    // still counts as saved.
    const FillResult result = FillTemplate(master, detail, templatePath, path, &progress);
    if (!result.error.isEmpty()) {
        if (!result.cancelled)
            forms::ShowErrorMessage(result.error);
        return false;
    }
    Internal::reportUnknown(result);
    return true;
}

} // namespace output
