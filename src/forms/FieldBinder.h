#pragma once
// Ties a head control to a column of the current record of a data set: the control shows the column
// whenever the record moves or changes, and the user's edits go into the column (the data set is put into
// edit state first). A value the column refuses is put back and the reason reported once.
#include "core/DataSet.h"

#include <QObject>
#include <QString>
#include <functional>

namespace forms {

class FieldControl;

class FieldBinder final : public QObject, private core::DataSetObserver {
    Q_OBJECT
public:
    // The binder belongs to the control's widget; the data set must outlive it (or be detached first).
    // `textColumn`, when given, receives the control's shown text beside the value (a keyed combo box
    // writes its key into the value column and its text into the name column).
    FieldBinder(FieldControl &control, core::DataSet &dataSet, const QString &valueColumn,
                const QString &textColumn = {});
    ~FieldBinder() override;

    const QString &valueColumn() const { return m_valueColumn; }
    core::DataSet *dataSet() const { return m_dataSet; }
    void detach();
    // Shows the current record's value.
    void refresh();
    // Writes the control's value into the record; false (and the control refreshed) when refused.
    bool write();

signals:
    void writeRefused(const QString &reason);

private:
    void dataSetEvent(core::DataSetEvent event, int row, const core::Field *field) override;

    FieldControl &m_control;
    core::DataSet *m_dataSet;
    QString m_valueColumn;
    QString m_textColumn;
    bool m_writing = false;
};

// The binder of a control; nullptr when it is not bound.
FieldBinder *BinderOf(const QWidget *control);

} // namespace forms
