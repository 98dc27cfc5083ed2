// The "all / one:" radio pairs of the selection dialogs, each "one" with the edit that names it.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLineEdit;
class QObject;
class QRadioButton;
class QWidget;

// Ties radio buttons to their edits (a line edit or an editable combo): a click on the radio puts
// the focus in its edit, entering the edit checks the radio, and a toggle of any radio or a change
// of any edit's text runs the dialog's validation. A member of the dialog, it undoes all of it before
// the dialog's widgets go: an edit losing the focus then, or another taking it, must not run the
// validation of a dialog half destroyed.
class TRadiosConEdicion {
public:
    explicit TRadiosConEdicion(std::function<void()> valida);
    ~TRadiosConEdicion();
    TRadiosConEdicion(const TRadiosConEdicion &) = delete;
    TRadiosConEdicion &operator=(const TRadiosConEdicion &) = delete;

    // `todos` is the pair's other button ("all"), which only validates on a toggle.
    void Unir(QRadioButton *todos, QRadioButton *uno, QWidget *edicion);
    // A second edit of `uno`, whose pair is joined already: entering it checks `uno` too, and
    // each change of its text validates.
    void Anadir(QRadioButton *uno, QLineEdit *edicion);
    // Another edit whose every change validates.
    void Vigilar(QLineEdit *edicion);

private:
    std::function<void()> valida_;
    std::unique_ptr<QObject> filtro_;
    QList<QMetaObject::Connection> conexiones_;
    QList<QPointer<QObject>> filtrados_;
};
