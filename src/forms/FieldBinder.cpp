/*
 * Keeps one control and one data-set column in step both ways. Data-set events refresh the
 * control, and the control's edit callback runs write, which puts the data set into append or edit
 * state and sets the field text. m_writing stops the refreshes that the binder's own writes would
 * trigger, and the object name lets BinderOf find the binder among the control's children.
 */
#include "forms/FieldBinder.h"

#include "forms/FieldControls.h"

namespace forms {

FieldBinder::FieldBinder(FieldControl &control, core::DataSet &dataSet, const QString &valueColumn,
                         const QString &textColumn)
    : QObject(control.widget()), m_control(control), m_dataSet(&dataSet), m_valueColumn(valueColumn),
      m_textColumn(textColumn)
{
    // BinderOf finds the binder by this name; as a child of the control's widget it is deleted
    // with the widget and detaches in its destructor.
    setObjectName(QStringLiteral("binder"));
    m_dataSet->addObserver(this);
    control.onEdited([this] { write(); });
    refresh();
}

FieldBinder::~FieldBinder() { detach(); }

void FieldBinder::detach()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = nullptr;
}

void FieldBinder::refresh()
{
    if (m_writing)
        return;
    const core::Field *field = m_dataSet ? m_dataSet->findField(m_valueColumn) : nullptr;
    // A recNo of 0 or less means no current record, and the control is cleared.
    const bool hasRecord = field && m_dataSet->isActive() && m_dataSet->recNo() > 0;
    m_control.setValue(hasRecord ? field->value().toString() : QString());
}

bool FieldBinder::write()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    core::Field *field = m_dataSet->findField(m_valueColumn);
    if (!field)
        return false;
    m_writing = true;
    QString refusal;
    try {
        if (m_dataSet->state() == core::DataSetState::Browse) {
            // With no current record, the user's edit starts a new one.
            if (m_dataSet->recNo() <= 0)
                m_dataSet->append();
            else
                m_dataSet->edit();
        }
        field->setText(m_control.value());
        if (!m_textColumn.isEmpty()) {
            if (core::Field *text = m_dataSet->findField(m_textColumn)) {
                const sql::SearchInput shown = m_control.searchInput();
                text->setText(shown.text);
            }
        }
    } catch (const core::DataSetError &error) {
        refusal = error.message();
    }
    // Cleared before refresh, which would otherwise return at once, so the refused value is
    // replaced by the record's value.
    m_writing = false;
    if (refusal.isEmpty())
        return true;
    refresh();
    emit writeRefused(refusal);
    return false;
}

void FieldBinder::dataSetEvent(core::DataSetEvent event, int, const core::Field *field)
{
    switch (event) {
    case core::DataSetEvent::FieldChanged:
        // Changes to other columns are ignored (names compared case-insensitively); a change that
        // names no field refreshes.
        if (field && field->name().compare(m_valueColumn, Qt::CaseInsensitive) != 0)
            return;
        refresh();
        return;
    case core::DataSetEvent::LayoutChanged:
    case core::DataSetEvent::DataReset:
    case core::DataSetEvent::RowChanged:
    case core::DataSetEvent::CurrentChanged:
    case core::DataSetEvent::StateChanged:
        refresh();
        return;
    default:
        return;
    }
}

FieldBinder *BinderOf(const QWidget *control)
{
    // Only direct children are searched, so a binder on an inner widget is not found from its
    // parent.
    return control ? control->findChild<FieldBinder *>(QStringLiteral("binder"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace forms
