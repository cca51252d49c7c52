#pragma once
// The system-information bar at the bottom of the main window: its entries and where they sit.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

namespace shell {

struct SystemInfoEntry {
    QString caption;       // untranslated
    QString value;
    bool copyable = false; // shown in a read-only edit whose text is selected on mouse-over
};

struct SystemInfoValues {
    QString serverHost;
    QString userDatabaseName;
    QString loginEmployeeName;
    int clientVersionNo = 605;
    QString qqNo;
};

// Server, account set, employee, version and support QQ, in this order.
QList<SystemInfoEntry> SystemInfoEntries(const SystemInfoValues &values);
// "Cloud Server" unless the client talks to the local machine.
QString ServerDisplayName(const QString &serverHost);

struct SystemInfoPlacement {
    int captionLeft = 0;
    int valueLeft = 0;
};
// Each caption and value control is bar width div (2 n) - 8 wide and follows an 8-pixel gap before the caption.
int SystemInfoControlWidth(int barWidth, int entryCount);
QList<SystemInfoPlacement> SystemInfoPlacements(int barWidth, int entryCount);

// The caption as shown: translated, with the full-width colon.
QString SystemInfoCaption(const QString &caption, const std::function<QString(const QString &)> &translate);

// The bar itself (pnlBottom, 16 pixels): a caption label and a value control per entry; the account set
// and the QQ number sit in read-only edits that select their text on mouse-over so they can be copied.
class SystemInfoBar final : public QWidget {
    Q_OBJECT
public:
    explicit SystemInfoBar(QWidget *parent = nullptr);
    // Builds the controls once for the current width (CreateSystemInfoLabel).
    void CreateSystemInfoLabel(const SystemInfoValues &values);
};

} // namespace shell
