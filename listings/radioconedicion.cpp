/*
 * Ties radio buttons and edits together through one event filter object, which also serves as the
 * context object of the connections made here. Unir, Anadir and Vigilar append to two lists, the
 * connections and the filtered objects, and the destructor walks both to undo them. Toggles and
 * text changes all end in the valida_ callback, while focus entering an edit goes through the
 * filter's map to its radio.
 */
#include "listings/radioconedicion.h"

#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Entering an edit (or a combo's own line edit) checks its radio button.
class TFiltroEntrada : public QObject {
public:
    // Keyed by the object that receives the focus; an object not in the map, or a radio already
    // destroyed, reads as null.
    QHash<QObject *, QPointer<QRadioButton>> radios;

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::FocusIn) {
            const auto radio = radios.value(objeto);
            if (radio)
                radio->setChecked(true);
        }
        // False lets the edit go on to handle the event itself.
        return false;
    }
};

} // namespace

TRadiosConEdicion::TRadiosConEdicion(std::function<void()> valida)
        : valida_(std::move(valida)), filtro_(std::make_unique<TFiltroEntrada>())
{
}

TRadiosConEdicion::~TRadiosConEdicion()
{
    for (const QMetaObject::Connection &c : std::as_const(conexiones_))
        QObject::disconnect(c);
    // An edit destroyed earlier reads as null here and is skipped.
    for (const QPointer<QObject> &o : std::as_const(filtrados_)) {
        if (o)
            o->removeEventFilter(filtro_.get());
    }
}

void TRadiosConEdicion::Unir(QRadioButton *todos, QRadioButton *uno, QWidget *edicion)
{
    auto *filtro = static_cast<TFiltroEntrada *>(filtro_.get());
    const auto validar = [this] { valida_(); };
    for (QRadioButton *b : {todos, uno})
        conexiones_ << QObject::connect(b, &QRadioButton::toggled, filtro, validar);
    conexiones_ << QObject::connect(uno, &QRadioButton::clicked, filtro, [uno, edicion] {
        if (uno->window()->isVisible())
            edicion->setFocus();
    });
    QList<QObject *> entradas{edicion};
    if (auto *combo = qobject_cast<QComboBox *>(edicion)) {
        conexiones_ << QObject::connect(combo, &QComboBox::currentTextChanged, filtro, validar);
        // A combo that is not editable has no line edit, so only the combo itself is watched.
        if (combo->lineEdit())
            entradas << combo->lineEdit();
    } else if (auto *linea = qobject_cast<QLineEdit *>(edicion)) {
        conexiones_ << QObject::connect(linea, &QLineEdit::textChanged, filtro, validar);
    }
    for (QObject *o : entradas) {
        filtro->radios.insert(o, uno);
        o->installEventFilter(filtro);
        filtrados_ << o;
    }
}

void TRadiosConEdicion::Anadir(QRadioButton *uno, QLineEdit *edicion)
{
    auto *filtro = static_cast<TFiltroEntrada *>(filtro_.get());
    filtro->radios.insert(edicion, uno);
    edicion->installEventFilter(filtro);
    filtrados_ << edicion;
    Vigilar(edicion);
}

void TRadiosConEdicion::Vigilar(QLineEdit *edicion)
{
    conexiones_ << QObject::connect(edicion, &QLineEdit::textChanged, filtro_.get(),
                                    [this] { valida_(); });
}
