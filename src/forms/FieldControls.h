#pragma once
// The input controls a window builds from module fields. Each answers, in the same terms, what a binder
// shows and writes (its value) and what a search panel reads (its search input), and carries the field it
// stands for: the field name as its help keyword and the module number as its help context.
#include "metadata/ControlKind.h"
#include "sql/SearchCondition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <functional>

class QButtonGroup;
class QToolButton;

namespace forms {

// The field a control stands for.
void SetFieldIdentity(QWidget *control, int moduleNo, const QString &fieldName);
QString HelpKeyword(const QWidget *control);
int HelpContext(const QWidget *control);

class FieldControl {
public:
    virtual ~FieldControl() = default;
    virtual metadata::ControlKind kind() const = 0;
    // The value a binder writes into its column: text, key, date text, "1"/"0"; empty means null.
    virtual QString value() const = 0;
    // Shows a value of the bound column (without reporting it as the user's edit).
    virtual void setValue(const QString &value) = 0;
    // Runs after every change the user makes.
    void onEdited(std::function<void()> handler) { m_edited = std::move(handler); }
    // What a search panel reads from the control.
    virtual sql::SearchInput searchInput() const;
    virtual QWidget *widget() = 0;

protected:
    void notifyEdited() const
    {
        if (m_edited)
            m_edited();
    }

private:
    std::function<void()> m_edited;
};

// The field control of a widget (nullptr for a widget that is none).
FieldControl *AsFieldControl(QWidget *widget);

class FieldEdit final : public QLineEdit, public FieldControl {
    Q_OBJECT
public:
    explicit FieldEdit(QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::Edit; }
    QString value() const override { return text(); }
    void setValue(const QString &value) override;
    QWidget *widget() override { return this; }
};

// A date, typed as "YYYY-MM-DD" (with " HH:NN:SS" when it carries the time) or chosen with its button.
class DateEdit final : public QLineEdit, public FieldControl {
    Q_OBJECT
public:
    explicit DateEdit(bool withTime, QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::DateEdit; }
    QString value() const override;
    void setValue(const QString &value) override;
    QWidget *widget() override { return this; }
    bool withTime() const { return m_withTime; }
    // A date edit that takes its date only from the picker.
    void setPickerOnly(bool on);
    // Opens the date picker on the shown date; true when a date was chosen.
    bool pickDate();
    void setDateTime(const QDateTime &dateTime);

protected:
    // Alt+Down opens the picker, as on any drop-down.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_withTime;
};

// Items with keys behind their texts; an optional refresh button rereads the items.
class DataComboBox final : public QComboBox, public FieldControl {
    Q_OBJECT
public:
    explicit DataComboBox(QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::DataComboBox; }
    QString value() const override { return key(); }
    void setValue(const QString &value) override { setKey(value); }
    sql::SearchInput searchInput() const override;
    QWidget *widget() override { return this; }

    void clearItems();
    void addKeyedItem(const QString &key, const QString &text);
    QString key() const;
    void setKey(const QString &key);       // no item with that key: nothing selected
    int indexOfKey(const QString &key) const;
    // A button inside the box, left of its arrow, that runs `refresh`.
    void addRefreshButton(const std::function<void()> &refresh);
    QToolButton *refreshButton() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_refresh = nullptr;
};

// A reference picker: the shown text of the referenced row and the key the picker stored.
class PopUpEdit final : public QLineEdit, public FieldControl {
    Q_OBJECT
public:
    explicit PopUpEdit(QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::PopUpEdit; }
    QString value() const override { return text(); }
    void setValue(const QString &value) override;
    sql::SearchInput searchInput() const override;
    QWidget *widget() override { return this; }

    // The picked row's key ("tag"); 0 when not numeric.
    qint64 keyNumber() const { return m_key.toLongLong(); }
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    // The button that opens the picker (the hot key triggers it too).
    void onButton(std::function<void()> handler) { m_button = std::move(handler); }
    // Whether the picker may open: the box is enabled and, when bound, its column may change (a bound box never
    // takes typing, so its read-only state says nothing about picking); an unbound box when it is not read-only.
    bool canPick() const;
    void clickButton();

private:
    QString m_key;
    std::function<void()> m_button;
};

class FieldCheckBox final : public QCheckBox, public FieldControl {
    Q_OBJECT
public:
    explicit FieldCheckBox(QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::CheckBox; }
    QString value() const override { return isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }
    void setValue(const QString &value) override;
    sql::SearchInput searchInput() const override;
    QWidget *widget() override { return this; }
};

// One row of buttons; each button stands for a value.
class RadioGroup final : public QGroupBox, public FieldControl {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);
    metadata::ControlKind kind() const override { return metadata::ControlKind::RadioGroup; }
    QString value() const override;
    void setValue(const QString &value) override;
    sql::SearchInput searchInput() const override;
    QWidget *widget() override { return this; }

    void clearItems();
    void addItem(const QString &value, const QString &text);
    int itemCount() const { return int(m_values.size()); }
    QString selectedText() const;

private:
    QButtonGroup *m_buttons;
    QStringList m_values;
};

} // namespace forms
