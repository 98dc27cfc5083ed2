#include "platform/dbwidgets/datasource.h"

#include "platform/db/error.h"

#include <QApplication>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace db {
namespace {

ControlErrorReporter &reporter()
{
    static ControlErrorReporter r;
    return r;
}

// The control writing its value on focus loss, and whether that value was refused.
QPointer<QWidget> committingControl;
bool valueRefused = false;

// The focus back to a control whose value was refused, its text selected, once the message about
// it has gone.
void focusRefused(QWidget *control)
{
    QPointer<QWidget> w = control;
    QTimer::singleShot(0, control, [w] {
        if (!w || !w->isVisible())
            return;
        w->setFocus(Qt::OtherFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(w.data()))
            edit->selectAll();
    });
}

} // namespace

ControlErrorReporter setControlErrorReporter(ControlErrorReporter r)
{
    ControlErrorReporter previous = std::move(reporter());
    reporter() = std::move(r);
    return previous;
}

void reportControlError(std::exception_ptr failure)
{
    if (!failure)
        return;
    if (const ControlErrorReporter &r = reporter()) {
        r(failure);
        return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const EngineError &e) {
        qWarning().noquote() << e.message();
    } catch (const std::exception &e) {
        qWarning() << e.what();
    } catch (...) {
        qWarning() << "unknown failure";
    }
    QApplication::beep();
}

// --- DataSource ---------------------------------------------------------------------------------

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(Table *table, QObject *parent) : QObject(parent) { setTable(table); }

DataSource::~DataSource()
{
    if (table_)
        table_->removeListener(this);
    const QList<FieldLink *> links = links_;
    for (FieldLink *l : links)
        l->source_ = nullptr;
}

void DataSource::setTable(Table *table)
{
    if (table == table_)
        return;
    if (table_)
        table_->removeListener(this);
    table_ = table;
    if (table_)
        table_->addListener(this);
    refreshAll();
}

void DataSource::setAutoEdit(bool on)
{
    autoEdit_ = on;
    for (FieldLink *l : links_)
        l->refresh();
}

bool DataSource::canModify() const
{
    if (!table_ || !table_->isOpen() || table_->isReadOnly())
        return false;
    const Table::State s = table_->state();
    return s == Table::State::Edit || s == Table::State::Insert || autoEdit_;
}

bool DataSource::edit()
{
    if (!canModify())
        return false;
    if (table_->state() == Table::State::Browse)
        table_->edit();
    return true;
}

void DataSource::updateRecord()
{
    const QList<FieldLink *> links = links_;
    for (FieldLink *l : links)
        l->commit();
}

void DataSource::post()
{
    updateRecord();
    if (table_)
        table_->post();
}

void DataSource::disableControls() { ++held_; }

void DataSource::enableControls()
{
    if (held_ == 0 || --held_ > 0)
        return;
    const bool record = std::exchange(recordHeld_, false);
    const QStringList fields = std::exchange(fieldsHeld_, {});
    if (record)
        refreshAll();
    else
        for (const QString &name : fields)
            refreshField(name);
}

void DataSource::fieldChanged(Field &field)
{
    if (held_ > 0) {
        if (!recordHeld_ && !fieldsHeld_.contains(field.name(), Qt::CaseInsensitive))
            fieldsHeld_.append(field.name());
        return;
    }
    refreshField(field.name());
}

void DataSource::refreshField(const QString &name)
{
    const QList<FieldLink *> links = links_;
    for (FieldLink *l : links)
        if (links_.contains(l) && l->fieldName_.compare(name, Qt::CaseInsensitive) == 0)
            l->refresh();
    emit fieldChanged(name);
}

void DataSource::recordChanged(Table &)
{
    if (held_ > 0) {
        recordHeld_ = true;
        fieldsHeld_.clear();
        return;
    }
    refreshAll();
}

void DataSource::refreshAll()
{
    const QList<FieldLink *> links = links_;
    for (FieldLink *l : links)
        if (links_.contains(l))
            l->refresh();
    emit recordChanged();
}

void DataSource::tableDestroyed(Table &)
{
    table_ = nullptr;
    refreshAll();
}

// --- FieldLink ----------------------------------------------------------------------------------

FieldLink::FieldLink(QWidget *control) : control_(control) {}

FieldLink::~FieldLink()
{
    if (source_)
        source_->links_.removeAll(this);
}

void FieldLink::setDataSource(DataSource *source)
{
    if (source == source_)
        return;
    if (source_)
        source_->links_.removeAll(this);
    source_ = source;
    if (source_)
        source_->links_.append(this);
    refresh();
}

void FieldLink::setDataField(const QString &name)
{
    fieldName_ = name;
    refresh();
}

Field *FieldLink::field() const
{
    if (!source_ || !source_->table() || !source_->table()->isOpen() || fieldName_.isEmpty())
        return nullptr;
    return source_->table()->findField(fieldName_);
}

bool FieldLink::canModify() const
{
    return field() && source_->canModify() && !field()->isCalculated();
}

bool FieldLink::hasPendingChange() const
{
    Field *f = field();
    return modified_ && f && differs(*f);
}

bool FieldLink::commit()
{
    if (!hasPendingChange())
        return false;
    if (source_->table()->state() == Table::State::Browse) {
        // The change starts now (a paste from the menu needs no key): the control keeps what
        // the user put in it while the record is read again.
        keepValue_ = true;
        try {
            source_->edit();
        } catch (...) {
            keepValue_ = false;
            throw;
        }
        keepValue_ = false;
    }
    Field *f = field();
    if (!f)
        return false;
    writeField(*f);
    // The write's notification showed the field; when the set-text handler stored nothing there
    // was none, and the control shows the field again.
    if (modified_)
        refresh();
    return true;
}

void FieldLink::reset() { refresh(); }

void FieldLink::refresh()
{
    if (keepValue_)
        return;
    modified_ = false;
    showField(field());
}

bool FieldLink::ensureEditable()
{
    if (!canModify())
        return false;
    if (source_->table()->state() != Table::State::Browse)
        return true;
    try {
        return source_->edit();
    } catch (...) {
        reportControlError();
        return false;
    }
}

void FieldLink::commitOnExit()
{
    const QPointer<QWidget> outer = committingControl;
    const bool outerRefused = valueRefused;
    committingControl = control_;
    valueRefused = false;
    bool refused = false;
    try {
        commit();
        refused = valueRefused;
    } catch (...) {
        reportControlError();
        refused = true;
    }
    committingControl = outer;
    valueRefused = outerRefused;
    // The user corrects the value where it was typed.
    if (refused)
        focusRefused(control_);
}

void noteControlRefusal()
{
    if (committingControl)
        valueRefused = true;
}

FieldLink *FieldLink::of(QWidget *control) { return dynamic_cast<FieldLink *>(control); }

bool commitFocusedControl(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || (window && focus->window() != window->window()))
        return false;
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (FieldLink *link = FieldLink::of(w))
            return link->commit();
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace db
