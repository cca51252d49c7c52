/*
 * Builds the bottom bar of the main window from five caption-and-value entries placed by plain
 * width arithmetic. SystemInfoEntries turns the values into entries. SystemInfoControlWidth and
 * SystemInfoPlacements give every control the same width and an absolute x position.
 * CreateSystemInfoLabel then creates a translated, middle-elided caption label and a value label
 * or read-only edit at each position.
 */
#include "SystemInfoBar.h"

#include "forms/Translate.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <QStringList>

namespace shell {

QString ServerDisplayName(const QString &serverHost)
{
    return serverHost == QLatin1String("127.0.0.1") ? serverHost : QStringLiteral("Cloud Server");
}

QList<SystemInfoEntry> SystemInfoEntries(const SystemInfoValues &values)
{
    // The order here is the left-to-right order of the controls, and the copyable flag picks an
    // edit instead of a label.
    return {
        {QStringLiteral("服务器"), ServerDisplayName(values.serverHost), false},
        {QStringLiteral("账套"), values.userDatabaseName, true},
        {QStringLiteral("当前登陆员工"), values.loginEmployeeName, false},
        {QStringLiteral("版本号"), QString::number(values.clientVersionNo), false},
        {QStringLiteral("客服人员 QQ"), values.qqNo, true},
    };
}

int SystemInfoControlWidth(int barWidth, int entryCount)
{
    // Each entry takes an 8-pixel gap plus two controls. For a 1000-pixel bar and 5 entries the
    // width is 1000/10-8 = 92, and the row ends at 5*(8+2*92) = 960. No entries gives 0 instead of
    // a division by zero.
    return entryCount > 0 ? barWidth / (2 * entryCount) - 8 : 0;
}

QList<SystemInfoPlacement> SystemInfoPlacements(int barWidth, int entryCount)
{
    const int width = SystemInfoControlWidth(barWidth, entryCount);
    QList<SystemInfoPlacement> placements;
    int x = 0;
    for (int i = 0; i < entryCount; ++i) {
        x += 8;
        SystemInfoPlacement placement;
        placement.captionLeft = x;
        x += width;
        placement.valueLeft = x;
        x += width;
        placements << placement;
    }
    return placements;
}

QString SystemInfoCaption(const QString &caption, const std::function<QString(const QString &)> &translate)
{
    // "客服人员 QQ" is two words of the language table.
    QStringList words = caption.split(QLatin1Char(' '));
    // Without a translator the words stay as given, and the colon is still appended.
    if (translate) {
        for (QString &word : words)
            word = translate(word);
    }
    return words.join(QLatin1Char(' ')) + QStringLiteral("：");
}

namespace {

// Focuses the edit and selects its text when the mouse enters it (edtDataAccountMouseEnter).
class SelectOnHover final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Enter) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                edit->setFocus();
                edit->selectAll();
            }
        }
        // Returning false lets the enter event reach the edit as usual.
        return false;
    }
};

// A text wider than its cell is shortened in the middle (both its start and the colon stay) and shown whole
// in the tooltip, so a long translation is never cut at one edge.
void SetFittedText(QLabel *label, const QString &text, int width)
{
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
    label->setText(shown);
    // The tooltip is cleared when nothing was cut, so only shortened texts get one.
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace

SystemInfoBar::SystemInfoBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBottom"));
    setFixedHeight(16);
}

void SystemInfoBar::CreateSystemInfoLabel(const SystemInfoValues &values)
{
    const QList<SystemInfoEntry> entries = SystemInfoEntries(values);
    const QList<SystemInfoPlacement> placements = SystemInfoPlacements(width(), int(entries.size()));
    const int controlWidth = SystemInfoControlWidth(width(), int(entries.size()));
    // One filter, owned by the bar, serves every copyable edit.
    auto *hover = new SelectOnHover(this);
    for (int i = 0; i < entries.size(); ++i) {
        const SystemInfoEntry &entry = entries[i];
        auto *caption = new QLabel(this);
        SetFittedText(caption, SystemInfoCaption(entry.caption, forms::Translate), controlWidth);
        caption->setObjectName(QStringLiteral("dynamicLabel_SystemInfo_Caption_%1").arg(i));
        // Positions are absolute, with no layout, so they follow the bar width at the time of this
        // call and do not move on a later resize.
        caption->setGeometry(placements[i].captionLeft, 0, controlWidth, height());
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QWidget *value = nullptr;
        if (entry.copyable) {
            auto *edit = new QLineEdit(entry.value, this);
            edit->setReadOnly(true);
            edit->setFrame(false);
            edit->installEventFilter(hover);
            value = edit;
        } else {
            auto *label = new QLabel(this);
            SetFittedText(label, entry.value, controlWidth);
            value = label;
        }
        value->setObjectName(QStringLiteral("dynamicLabel_SystemInfo_Value_%1").arg(i));
        value->setGeometry(placements[i].valueLeft, 0, controlWidth, height());
        // Children created after their parent is shown stay hidden until they are shown
        // explicitly.
        caption->show();
        value->show();
    }
}

} // namespace shell
