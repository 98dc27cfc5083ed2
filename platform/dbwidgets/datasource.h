// The binding of controls to the fields of a table cursor: data source and field links.
//
// A DataSource stands between one db::Table and the controls of a window that show and change
// its current record. Each bound control is a FieldLink: it names its data source and its field,
// shows the field's value whenever the record, its values or the state change (also when code
// writes the field), and writes what the user typed back into the field when it loses the focus
// or when asked to commit. Writes go through Field::setText, so the field's set-text handler
// decides what is stored, and its on-change handler runs (db::Field).
//
// States: with the table closed the controls are empty and read-only; a record on view (Browse)
// may be changed only when the data source's autoEdit is on, and the first key that changes a
// control then starts the change (Table::edit); in Edit and Insert the controls change the record.
//
// Failures of what a control starts itself (a locked record, a value that does not fit the field,
// a handler that refuses a value) cannot reach any caller: they go to the control-error reporter,
// which the program sets to its one way of showing a failure. Everything runs on the GUI thread.
#pragma once

#include "platform/db/table.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QWidget;

namespace db {

class FieldLink;

// Shows a failure of a bound control to the user. Without one, the failure is written to the
// debug output with a beep. Returns the previous reporter.
using ControlErrorReporter = std::function<void(std::exception_ptr)>;
ControlErrorReporter setControlErrorReporter(ControlErrorReporter reporter);
// Hands the failure to the reporter. Call it inside a catch block of a control's event handler.
void reportControlError(std::exception_ptr failure = std::current_exception());
// Says that the value being written by a control that lost the focus was refused (its field's
// handler showed why): once the write is over, the focus goes back to that control with its text
// selected, so that the next keys correct it instead of landing in the next control. Outside
// such a write it does nothing. The program's way of showing an error calls it.
void noteControlRefusal();

class DataSource : public QObject, private TableListener {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(Table *table, QObject *parent = nullptr);
    ~DataSource() override;

    // The cursor (not owned); nullptr unbinds every control's display. When the table is
    // destroyed first, the data source is left without one.
    void setTable(Table *table);
    Table *table() const { return table_; }

    // Typing into a control of a record on view starts its change. On by default.
    void setAutoEdit(bool on);
    bool autoEdit() const { return autoEdit_; }

    // True when the controls may change the record: the table open, writable, and in Edit or
    // Insert, or in Browse with autoEdit on.
    bool canModify() const;
    // Puts a record on view into Edit (autoEdit); true when the record may now be changed.
    // Throws what Table::edit throws (RecordLocked, RecordDeleted).
    bool edit();

    // Writes into its field the text of every control the user changed since it last showed its
    // field (a control that holds typing not yet written). Throws what the field writes throw;
    // controls already written stay written.
    void updateRecord();
    // updateRecord, then Table::post.
    void post();

    // Holds the controls while code changes the record in several steps (an append, then its
    // fields set one by one): the controls keep showing what they showed, and no recordChanged or
    // fieldChanged is emitted. Calls nest; enableControls ending the outermost hold shows what
    // changed meanwhile once: the whole record (recordChanged) after a move, an append or a change
    // of state, otherwise the fields written (fieldChanged for each). ControlsDisabled holds them
    // for its lifetime.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return held_ > 0; }

    QList<FieldLink *> links() const { return links_; }

signals:
    // The current record, its values or the state may be others; the controls have shown it.
    void recordChanged();
    // A field was written (by a control or by code); its controls have shown it.
    void fieldChanged(const QString &field);

private:
    friend class FieldLink;
    void fieldChanged(Field &field) override;
    void recordChanged(Table &table) override;
    void tableDestroyed(Table &table) override;
    void refreshAll();

    void refreshField(const QString &name);

    Table *table_ = nullptr;
    bool autoEdit_ = true;
    QList<FieldLink *> links_;
    int held_ = 0;
    bool recordHeld_ = false; // the record changed while held
    QStringList fieldsHeld_; // the fields written while held, in order
};

// A data source's controls held (DataSource::disableControls) from construction to destruction.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSource *source) : source_(source)
    {
        if (source_)
            source_->disableControls();
    }
    ~ControlsDisabled()
    {
        if (source_)
            source_->enableControls();
    }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    QPointer<DataSource> source_;
};

// One control bound to one field: the part every bound control shares. The control implements
// how it shows a field and how it writes it.
class FieldLink {
public:
    explicit FieldLink(QWidget *control);
    virtual ~FieldLink();
    FieldLink(const FieldLink &) = delete;
    FieldLink &operator=(const FieldLink &) = delete;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return source_; }
    // The field's name, any letter case.
    void setDataField(const QString &name);
    const QString &dataField() const { return fieldName_; }
    // The field on the current record; nullptr without a data source, a table, an open table or
    // such a field.
    Field *field() const;
    QWidget *control() const { return control_; }

    // True when the user changed the control since it last showed its field and its value now
    // differs from the field's.
    bool hasPendingChange() const;
    // Writes the control's value into the field when hasPendingChange(); true when it wrote. Throws
    // what the write throws; the control then keeps the user's value.
    bool commit();
    // Shows the field's value again and forgets the user's change.
    void reset();

    // The link of a control, or nullptr when the control is not bound.
    static FieldLink *of(QWidget *control);

protected:
    // Shows the field's value (nullptr: no field, show nothing). Called with the modified flag
    // already cleared.
    virtual void showField(Field *field) = 0;
    // True when the control's value differs from what the field holds.
    virtual bool differs(Field &field) const = 0;
    // Writes the control's value into the field (through Field::setText for texts).
    virtual void writeField(Field &field) = 0;

    // For the control: the user changed the value.
    void markModified() { modified_ = true; }
    // For the control, before it lets the user change its value: true when the record may be
    // changed now (starting its change under autoEdit); a failure is reported and gives false.
    bool ensureEditable();
    // For the control: whether it should let the user type (see DataSource::canModify).
    bool canModify() const;
    // Commits on focus loss: a failure is reported, and after a failure or a refusal
    // (noteControlRefusal) the focus goes back to the control with its text selected.
    void commitOnExit();
    // Shows the field again (after a record or field change).
    void refresh();

private:
    friend class DataSource;

    QWidget *control_;
    QPointer<DataSource> source_;
    QString fieldName_;
    bool modified_ = false;
    bool keepValue_ = false;
};

// Writes the focused control of the window into its field when it is a bound control holding a
// change, so that nothing typed is lost before a post or a switch of the displayed currency.
// True when it wrote; throws what the write throws.
bool commitFocusedControl(QWidget *window);

} // namespace db
