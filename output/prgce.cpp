/*
 * Asks the user for a missing e-mail address and can store it in the party's record.
 * PedirDireccionDorizev opens the table, works out whether the name exists and whether the given
 * record bears it, and passes both answers to the TVPrgCE dialog, which only collects input. After
 * acceptance the function reads the dialog's widgets directly and, with the box ticked, returns to
 * the record, locks it, checks the name a second time and posts. The table stays open while the
 * dialog is shown.
 */
#include "output/prgce.h"

#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/labelhtml.h"

#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString Palabra(int tipo)
{
    // Only 3 means a supplier; other values count as a customer, the same split that picks the
    // table in PedirDireccionDorizev.
    return tipo == 3 ? QStringLiteral("proveedor") : QStringLiteral("cliente");
}

QString Escapar(const QString &texto)
{
    // The label's mark-up takes "<" as the start of a tag: a name cannot open one.
    QString t = texto;
    return t.replace(u'<', QStringLiteral("&lt;"));
}

} // namespace

TVPrgCE::TVPrgCE(QWidget *parent, int tipo, const QString &nombre, bool existe, bool guardable,
                 int capacidad)
        : TVDialogo0(parent)
{
    setWindowTitle(QStringLiteral("Documento sin correo-e"));
    const QString palabra = Palabra(tipo);
    auto *v = new QVBoxLayout(Panel1);
    v->setContentsMargins(10, 10, 10, 8);
    LabelHTML1 = new TLabelHTML(Panel1);
    LabelHTML1->setObjectName(QStringLiteral("LabelHTML1"));
    LabelHTML1->setWordWrap(true);
    // The three texts go in with a single arg call, so a "%1" inside the name is not taken for a
    // placeholder.
    LabelHTML1->setCaption(
        QStringLiteral("El %1 %2 %3. Para remitirle ahora una copia del documento seleccionado, es "
                       "imprescindible que especifique una dirección válida:")
            .arg(palabra, QStringLiteral("<B>") + Escapar(nombre) + QStringLiteral("</B>"),
                 existe ? QStringLiteral("carece de dirección de correo-e en su ficha")
                        : QStringLiteral("no consta en el archivo")));
    v->addWidget(LabelHTML1, 1);
    auto *fila = new QHBoxLayout;
    auto *etiqueta = new QLabel(QStringLiteral("&Correo-e:"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(capacidad);
    etiqueta->setBuddy(Edit1);
    fila->addWidget(etiqueta);
    fila->addWidget(Edit1, 1);
    v->addLayout(fila);
    CheckBox1 = new QCheckBox(
        QStringLiteral("&Guardar la dirección en la ficha del %1").arg(palabra), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setVisible(guardable);
    v->addWidget(CheckBox1);
    auto *botones = new QHBoxLayout;
    BtnAceptar = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                 QStringLiteral("Aceptar"), Panel1);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addStretch(1);
    for (QPushButton *b : {BtnAceptar, BtnCancelar}) {
        b->setMinimumSize(81, 25);
        botones->addWidget(b);
    }
    v->addLayout(botones);
    BtnAceptar->setDefault(true);
    // The edit starts empty, so the button starts disabled and the first character that is not a
    // blank enables it. Enter cannot accept an empty address either, since a disabled default
    // button is not clicked.
    BtnAceptar->setEnabled(false);
    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { BtnAceptar->setEnabled(!Edit1->text().trimmed().isEmpty()); });
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FijarTamanoDiseno(QSize(420, 190));
}

bool PedirDireccionDorizev(int tipo, const QString &nombre, quint32 registro, QString &direccion)
{
    db::Table partes;
    partes.open(DirDatos,
                tipo == 3 ? QStringLiteral("proveedo.dbf") : QStringLiteral("cliente.dbf"),
                QStringLiteral("NOMBREF"));
    // A blank name is not looked up and counts as absent from the file.
    const bool existe = !nombre.trimmed().isEmpty() && partes.findKey({nombre.trimmed()});
    const int capacidad = partes.fieldByName(QStringLiteral("DORIZEV")).size();
    bool guardable = false;
    // Finding the name is not enough to offer the box: among namesakes findKey may stop at another
    // party. The record given must itself bear the name, compared without outer blanks.
    if (existe && registro != 0) {
        try {
            partes.setRecNo(registro);
            guardable = partes.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed() ==
                        nombre.trimmed();
        } catch (const db::EngineError &) {
            // The record is gone (the file was packed since): nothing to store into.
        }
    }
    TVPrgCE dialogo(QApplication::activeWindow(), tipo, nombre.left(255), existe, guardable,
                    capacidad);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // Set only on acceptance: after Cancel the caller's value is untouched.
    direccion = dialogo.Edit1->text().trimmed().left(capacidad);
    if (guardable && dialogo.CheckBox1->isChecked()) {
        partes.setRecNo(registro);
        EditarConEspera(partes);
        // Read again under the lock: the record may have changed while the dialog was open.
        if (partes.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed() !=
            nombre.trimmed()) {
            partes.cancel();
            // The address typed still serves this document, so the answer is true although nothing
            // was stored.
            return true;
        }
        partes.fieldByName(QStringLiteral("DORIZEV")).setAsString(direccion);
        partes.post();
    }
    return true;
}
