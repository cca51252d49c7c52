/*
 * Implements the field controls of the forms: plain, date and pop-up edits, a keyed combo box, a
 * check box and a radio group. Each one reports user changes through notifyEdited, while setValue
 * shows a value without reporting it. searchInput packs the control's field name, kind, visibility
 * and value for a search, and each subclass adds its key, text or checked state. The field name
 * and module number ride on the widget as dynamic properties set by SetFieldIdentity.
 */
#include "forms/FieldControls.h"

#include "forms/DatePicker.h"
#include "forms/FieldBinder.h"
#include "forms/HotKey.h"
#include "forms/ImageList.h"
#include "forms/Translate.h"

#include <QKeyEvent>
#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace forms {
namespace {

const char *const HelpKeywordProperty = "helpKeyword";
const char *const HelpContextProperty = "helpContext";
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

void SetFieldIdentity(QWidget *control, int moduleNo, const QString &fieldName)
{
    control->setProperty(HelpKeywordProperty, fieldName);
    control->setProperty(HelpContextProperty, moduleNo);
}

QString HelpKeyword(const QWidget *control) { return control->property(HelpKeywordProperty).toString(); }
int HelpContext(const QWidget *control) { return control->property(HelpContextProperty).toInt(); }

sql::SearchInput FieldControl::searchInput() const
{
    sql::SearchInput input;
    // widget() is non-const, hence the cast; visibility is the widget's own hidden flag, not
    // whether its window is shown.
    auto *self = const_cast<FieldControl *>(this)->widget();
    input.fieldName = HelpKeyword(self);
    input.kind = kind();
    input.visible = !self->isHidden();
    input.text = value();
    return input;
}

FieldControl *AsFieldControl(QWidget *widget) { return dynamic_cast<FieldControl *>(widget); }

// ---- plain edit

FieldEdit::FieldEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires on user typing only, not on setText, so setValue never reports an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { notifyEdited(); });
}

void FieldEdit::setValue(const QString &value)
{
    // Setting only on change keeps the cursor and undo history when the same value is shown again.
    if (text() != value)
        setText(value);
}

// ---- date edit

DateEdit::DateEdit(bool withTime, QWidget *parent) : QLineEdit(parent), m_withTime(withTime)
{
    QAction *calendar = addAction(ImageListIcon(ImageCalendar), QLineEdit::TrailingPosition);
    calendar->setToolTip(Translate(QStringLiteral("选择日期")));
    connect(calendar, &QAction::triggered, this, [this] { pickDate(); });
    connect(this, &QLineEdit::textEdited, this, [this] { notifyEdited(); });
}

QString DateEdit::value() const { return text().trimmed(); }

void DateEdit::setValue(const QString &value)
{
    // Dates arrive as the process text ("yyyy-MM-dd HH:mm:ss" for a date-time column); show the edit's format.
    QDateTime dateTime = QDateTime::fromString(value, DateTimeFormat);
    // Without a time part, the first ten characters are read as a date at midnight, and text that
    // parses neither way is shown as given. A date-only edit drops the time of a date-time value,
    // and a date-time edit shows a plain date with 00:00:00.
    if (!dateTime.isValid())
        dateTime = QDateTime(QDate::fromString(value.left(10), DateFormat), QTime(0, 0));
    const QString shown = dateTime.isValid() ? dateTime.toString(m_withTime ? DateTimeFormat : DateFormat) : value;
    if (text() != shown)
        setText(shown);
}

// Read-only stops typing, but pickDate checks only isEnabled, so the calendar can still set the
// text.
void DateEdit::setPickerOnly(bool on) { setReadOnly(on); }

void DateEdit::setDateTime(const QDateTime &dateTime)
{
    setText(dateTime.toString(m_withTime ? DateTimeFormat : DateFormat));
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    // Only Alt+Down with no other modifier opens the calendar; other key combinations reach the
    // line edit.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        pickDate();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool DateEdit::pickDate()
{
    if (!isEnabled())
        return false;
    QDateTime chosen;
    if (!SelectDate(text(), chosen, this))
        return false;
    // A picked day keeps the time already shown in a date-time edit.
    const QDateTime shown = QDateTime::fromString(text(), DateTimeFormat);
    setDateTime(QDateTime(chosen.date(), m_withTime && shown.isValid() ? shown.time() : QTime(0, 0)));
    // setText does not raise textEdited, so the pick is reported here.
    notifyEdited();
    return true;
}

// ---- data combo box

DataComboBox::DataComboBox(QWidget *parent) : QComboBox(parent)
{
    // activated fires on the user's choice only, not when setKey changes the index.
    connect(this, &QComboBox::activated, this, [this] { notifyEdited(); });
}

sql::SearchInput DataComboBox::searchInput() const
{
    sql::SearchInput input = FieldControl::searchInput();
    input.key = key();
    input.text = currentText();
    return input;
}

void DataComboBox::clearItems() { clear(); }

void DataComboBox::addKeyedItem(const QString &key, const QString &text) { addItem(text, key); }

// No selection (index -1) gives an empty key.
QString DataComboBox::key() const { return currentIndex() < 0 ? QString() : currentData().toString(); }

int DataComboBox::indexOfKey(const QString &key) const { return findData(key); }

void DataComboBox::setKey(const QString &key)
{
    // An unknown key gives index -1, which clears the selection.
    const int index = indexOfKey(key);
    if (index != currentIndex())
        setCurrentIndex(index);
}

void DataComboBox::addRefreshButton(const std::function<void()> &refresh)
{
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(objectName() + QStringLiteral("_Refresh"));
    m_refresh->setIcon(ImageListIcon(ImageRefresh));
    m_refresh->setToolTip(Translate(QStringLiteral("刷新")));
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::ArrowCursor);
    m_refresh->setFocusPolicy(Qt::NoFocus);
    connect(m_refresh, &QToolButton::clicked, this, refresh);
    // Called with no event, only to place the button at once.
    resizeEvent(nullptr);
}

void DataComboBox::resizeEvent(QResizeEvent *event)
{
    if (event)
        QComboBox::resizeEvent(event);
    if (!m_refresh)
        return;
    // The button is a square two pixels inside the height, left of the drop-down arrow. Example:
    // 200 x 28 with a 16-pixel extent gives arrow 18, side 24, x 158.
    const int side = height() - 4;
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    m_refresh->setGeometry(width() - arrow - side, 2, side, side);
}

// ---- pop-up edit

PopUpEdit::PopUpEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *button = addAction(ImageListIcon(ImageFind), QLineEdit::TrailingPosition);
    connect(button, &QAction::triggered, this, [this] { clickButton(); });
    MarkAsButtonEdit(this);
    connect(this, &QLineEdit::textEdited, this, [this] { notifyEdited(); });
}

void PopUpEdit::setValue(const QString &value)
{
    if (text() != value)
        setText(value);
}

sql::SearchInput PopUpEdit::searchInput() const
{
    sql::SearchInput input = FieldControl::searchInput();
    input.key = m_key;
    return input;
}

bool PopUpEdit::canPick() const
{
    if (!isEnabled())
        return false;
    // A bound edit follows its column's read-only flag, not its own; an unbound edit follows its
    // own.
    if (const FieldBinder *binder = BinderOf(this)) {
        const core::Field *column = binder->dataSet() ? binder->dataSet()->findField(binder->valueColumn()) : nullptr;
        return !column || !column->isReadOnly();   // a column that is missing is the picker's to report
    }
    return !isReadOnly();
}

void PopUpEdit::clickButton()
{
    // Does nothing when no handler is set.
    if (m_button && canPick())
        m_button();
}

// ---- check box

FieldCheckBox::FieldCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::clicked, this, [this] { notifyEdited(); });
}

void FieldCheckBox::setValue(const QString &value)
{
    // Only "1" or "true" in any case checks the box; any other value, empty included, clears it.
    const bool on = value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    if (isChecked() != on)
        setChecked(on);
}

sql::SearchInput FieldCheckBox::searchInput() const
{
    sql::SearchInput input = FieldControl::searchInput();
    input.checked = isChecked();
    // A check box searches by its checked state, not by text.
    input.text.clear();
    return input;
}

// ---- radio group

RadioGroup::RadioGroup(QWidget *parent) : QGroupBox(parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    connect(m_buttons, &QButtonGroup::idClicked, this, [this] { notifyEdited(); });
}

void RadioGroup::clearItems()
{
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_values.clear();
}

void RadioGroup::addItem(const QString &value, const QString &text)
{
    auto *button = new QRadioButton(text, this);
    // Button ids are indexes into m_values, so clearItems must empty both together.
    m_buttons->addButton(button, int(m_values.size()));
    layout()->addWidget(button);
    m_values << value;
}

QString RadioGroup::value() const
{
    const int id = m_buttons->checkedId();
    return id < 0 ? QString() : m_values.value(id);
}

void RadioGroup::setValue(const QString &value)
{
    // With duplicate values, indexOf picks the first.
    const int index = m_values.indexOf(value);
    if (index >= 0) {
        m_buttons->button(index)->setChecked(true);
    } else if (QAbstractButton *checked = m_buttons->checkedButton()) {
        // An exclusive group cannot uncheck its checked button, so exclusivity is lifted briefly
        // to show no choice for an unknown value.
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

QString RadioGroup::selectedText() const
{
    const QAbstractButton *checked = m_buttons->checkedButton();
    return checked ? checked->text() : QString();
}

sql::SearchInput RadioGroup::searchInput() const
{
    sql::SearchInput input = FieldControl::searchInput();
    input.text = selectedText();
    return input;
}

} // namespace forms
