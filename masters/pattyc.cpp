/*
 * Runs one modal dialog in two modes over the stored combinations: saving the caller's lists under
 * a name, or choosing a stored set and reading it back. The name edit is the hub: a click in the
 * list copies the item's text there, and Edit1Change works out the enabled buttons from that text,
 * even in use mode, where the edit is hidden. guardando_ selects the mode and has to be set before
 * exec, as MostrarParaGuardar and Elegir do. Exceptions from the combinaciones calls are caught
 * and shown, and the dialog stays open.
 */
#include "masters/pattyc.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "masters/combinacionestyc.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>

namespace {

// Capitals (typed lower case is raised), digits and the Spanish capitals; anything else refused
// with a beep.
class ValidadorNombre : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &texto, int &) const override
    {
        // The reference is what goes back into the edit, so changing it here is what turns typed
        // lower case into capitals; the loop then tests the raised text.
        texto = texto.toUpper();
        static const QString especiales = QStringLiteral("ÁÇÉÍÑÓÚÜ");
        for (QChar c : texto) {
            const bool valida =
                (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || especiales.contains(c);
            if (!valida) {
                QApplication::beep();
                return Invalid;
            }
        }
        // An empty text gets here too, so the edit can be cleared; an empty name is stopped by the
        // buttons and by BtnGuardarClick instead.
        return Acceptable;
    }
};

} // namespace

TVPatTyC::TVPatTyC(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VPatTyC"));
    setWindowTitle(UsarTallas ? QStringLiteral("Combinaciones de tallas") +
                                    (UsarColores ? QStringLiteral(" y colores") : QString())
                              : QStringLiteral("Combinaciones de colores"));
    auto *rejilla = new QGridLayout(Cuerpo);
    auto *etiquetaLista = new QLabel(QStringLiteral("&Combinaciones almacenadas:"), Cuerpo);
    ListBox1 = new QListWidget(Cuerpo);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSortingEnabled(true);
    etiquetaLista->setBuddy(ListBox1);
    LabelNombre = new QLabel(QStringLiteral("&Nombre:"), Cuerpo);
    Edit1 = new QLineEdit(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(20);
    Edit1->setValidator(new ValidadorNombre(Edit1));
    LabelNombre->setBuddy(Edit1);
    BtnGuardar = new QPushButton(QStringLiteral("&Guardar"), Cuerpo);
    BtnGuardar->setObjectName(QStringLiteral("BtnGuardar"));
    BtnEliminar = new QPushButton(QStringLiteral("&Eliminar"), Cuerpo);
    BtnEliminar->setObjectName(QStringLiteral("BtnEliminar"));
    rejilla->addWidget(etiquetaLista, 0, 0);
    rejilla->addWidget(ListBox1, 1, 0, 4, 1);
    rejilla->addWidget(LabelNombre, 0, 1);
    rejilla->addWidget(Edit1, 1, 1);
    rejilla->addWidget(BtnGuardar, 2, 1);
    rejilla->addWidget(BtnEliminar, 3, 1);
    rejilla->setRowStretch(4, 1);
    BtnAceptar->setText(QStringLiteral("&Utilizar"));
    BtnCancelar->setText(QStringLiteral("Salir"));
    BtnAceptar->setEnabled(false);
    BtnGuardar->setEnabled(false);
    BtnEliminar->setEnabled(false);
    BtnAceptar->setDefault(false);
    BtnGuardar->setDefault(true);
    // The direct link from this button to accept is cut, so that a click closes the dialog only
    // after BtnUtilizarClick has read the combination.
    disconnect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAceptar, &QPushButton::clicked, this, &TVPatTyC::BtnUtilizarClick);
    connect(BtnGuardar, &QPushButton::clicked, this, &TVPatTyC::BtnGuardarClick);
    connect(BtnEliminar, &QPushButton::clicked, this, &TVPatTyC::BtnEliminarClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TVPatTyC::Edit1Change);
    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Edit1->setText(item->text()); });
    // setText runs Edit1Change before it returns, so the button tested below already reflects this
    // item. In save mode a double click therefore leads to the overwrite question, in use mode to
    // applying the set.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        Edit1->setText(item->text());
        QPushButton *boton = guardando_ ? BtnGuardar : BtnAceptar;
        if (boton->isEnabled() && boton->isVisible())
            boton->click();
    });
    Recargar();
    Edit1->setFocus();
}

void TVPatTyC::Recargar()
{
    // Cleared before the names are read: if Nombres throws, the list stays empty instead of
    // showing old entries.
    ListBox1->clear();
    try {
        ListBox1->addItems(combinaciones::Nombres());
    } catch (...) {
        MostrarFallo();
    }
}

// Finds the row for a name without regard to case, so an entry stored as "Verano" is found for
// "VERANO". An empty name matches nothing.
QListWidgetItem *TVPatTyC::Item(const QString &nombre) const
{
    if (nombre.isEmpty())
        return nullptr;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->text().compare(nombre, Qt::CaseInsensitive) == 0)
            return ListBox1->item(i);
    return nullptr;
}

QString TVPatTyC::TextoCombinacion() const { return combinaciones::Texto(Tallas, Colores); }

// Also called directly where the mode or the list has changed but the text may not have, since
// textChanged is not sent for an unchanged text.
void TVPatTyC::Edit1Change()
{
    const QString nombre = Edit1->text();
    QListWidgetItem *item = Item(nombre);
    if (item)
        ListBox1->setCurrentItem(item);
    if (guardando_)
        BtnGuardar->setEnabled(!nombre.isEmpty());
    else
        BtnAceptar->setEnabled(item != nullptr);
    BtnEliminar->setEnabled(item != nullptr);
}

void TVPatTyC::BtnGuardarClick()
{
    const QString nombre = Edit1->text();
    if (nombre.isEmpty())
        return;
    if (Item(nombre) && !Confirmar(QStringLiteral(
                            "Ya existe una combinación con ese nombre. ¿Desea sobrescribirla?")))
        return;
    try {
        combinaciones::Guardar(nombre, Tallas, Colores);
    } catch (...) {
        MostrarFallo();
        return;
    }
    accept();
}

void TVPatTyC::BtnEliminarClick()
{
    QListWidgetItem *item = Item(Edit1->text());
    if (!item)
        return;
    // The name comes from the list, with its stored spelling, and is copied because the item is
    // deleted further down.
    const QString nombre = item->text();
    if (!ConfirmarFmt(QStringLiteral("¿Está seguro de querer eliminar la combinación %s?"),
                      {nombre}))
        return;
    try {
        combinaciones::Eliminar(nombre);
    } catch (...) {
        MostrarFallo();
        return;
    }
    // Deleting a QListWidgetItem also takes its row out of the list. It is done after Eliminar has
    // returned, so a failed removal leaves the entry visible.
    delete item;
    if (guardando_)
        Edit1->clear();
    // In use mode the edit still holds the deleted name; this call finds no row for it and
    // disables both buttons.
    Edit1Change();
}

void TVPatTyC::BtnUtilizarClick()
{
    if (!BtnAceptar->isEnabled())
        return;
    const QString nombre = Edit1->text();
    QString valor;
    try {
        valor = combinaciones::Valor(nombre);
    } catch (...) {
        MostrarFallo();
        return;
    }
    // Deleted meanwhile on another workstation, or damaged in the file: nothing to apply.
    if (!combinaciones::Leer(valor, Tallas, Colores)) {
        MostrarErrorFmt(QStringLiteral("La combinación %s no existe o está dañada."), {nombre});
        // The list is read again so that it matches the file, and the buttons are worked out
        // afresh because the text of the edit has not changed.
        Recargar();
        Edit1Change();
        return;
    }
    accept();
}

int TVPatTyC::MostrarParaGuardar()
{
    // Set before Edit1Change, which uses it to decide which button it enables.
    guardando_ = true;
    BtnAceptar->hide();
    Edit1Change();
    return exec();
}

bool TVPatTyC::Elegir()
{
    guardando_ = false;
    BtnGuardar->hide();
    LabelNombre->hide();
    // Hidden but still in use: it carries the chosen name from the list to BtnUtilizarClick.
    Edit1->hide();
    Edit1Change();
    ListBox1->setFocus();
    return exec() == QDialog::Accepted;
}

bool GuardarCombinacionTyC(QWidget *parent, const QStringList &tallas, const QStringList &colores)
{
    TVPatTyC dialogo(parent);
    for (const QString &t : tallas)
        dialogo.AgregarTalla(t);
    for (const QString &c : colores)
        dialogo.AgregarColor(c);
    return dialogo.MostrarParaGuardar() == QDialog::Accepted;
}

bool UsarCombinacionTyC(QWidget *parent, QStringList &tallas, QStringList &colores)
{
    TVPatTyC dialogo(parent);
    // The caller's lists are written only after acceptance; when the user leaves without choosing,
    // they keep their contents.
    if (!dialogo.Elegir())
        return false;
    tallas = dialogo.Tallas;
    colores = dialogo.Colores;
    return true;
}
