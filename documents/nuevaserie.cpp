/*
 * Asks for a series code in a modal dialog whose edit keeps only what FiltrarTextoSerie lets
 * through. PedirNuevaSerie wraps the dialog for callers, and RegistrarNuevaSerie installs that
 * wrapper in TFicheros, so the document browses can ask without knowing the dialog.
 */
#include "documents/nuevaserie.h"

#include "core/textos.h"
#include "frame/tipofichero.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString FiltrarTextoSerie(const QString &texto)
{
    QString r;
    // Capitals come first, then the filter, and the limit counts kept characters only: "ab-12"
    // gives "AB1".
    for (const QChar c : texto.toUpper()) {
        if (r.size() == 3)
            break;
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            r.append(c);
    }
    return r;
}

TVNueSer::TVNueSer(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VNueSer"));
    setWindowTitle(QStringLiteral("Nueva serie"));
    BtnAyuda->hide();
    auto *forma = new QFormLayout(Cuerpo);
    Edit1 = new QLineEdit(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // No length limit of its own: a longer paste is cut after it has been cleaned.
    Edit1->setMaximumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 16);
    auto *etiqueta = new QLabel(QStringLiteral("&Serie:"), Cuerpo);
    etiqueta->setBuddy(Edit1);
    forma->addRow(etiqueta, Edit1);
    // Every change is checked whole, so a paste cannot bring in what typing cannot.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &texto) {
        const QString limpio = FiltrarTextoSerie(texto);
        if (limpio != texto) {
            // Moves the cursor back by the number of characters removed. If "-" is typed inside
            // "AB", the text is "A-B" with the cursor at 2, and 2 - (3 - 2) leaves it at 1.
            const int cursor = Edit1->cursorPosition() - int(texto.size() - limpio.size());
            // This emits textChanged again; the nested call finds the text already filtered and
            // goes no deeper.
            Edit1->setText(limpio);
            Edit1->setCursorPosition(qBound(0, cursor, int(limpio.size())));
        }
        BtnAceptar->setEnabled(!limpio.isEmpty());
    });
    // The edit starts empty and no change has been signalled yet, so the button is disabled by
    // hand.
    BtnAceptar->setEnabled(false);
    FijarTamanoDiseno(QSize(230, 110));
}

bool TVNueSer::PedirSerie()
{
    Edit1->setFocus();
    if (exec() == QDialog::Accepted && !Edit1->text().isEmpty()) {
        Serie = AjustarAncho(Edit1->text(), 3);
        return true;
    }
    Serie.clear();
    return false;
}

bool PedirNuevaSerie(QWidget *parent, QString &serie)
{
    TVNueSer dialogo(parent);
    if (!dialogo.PedirSerie())
        return false;
    serie = dialogo.Serie;
    return true;
}

void RegistrarNuevaSerie()
{
    TFicheros::FijarPedirSerie(
        [](QWidget *propietario, QString &serie) { return PedirNuevaSerie(propietario, serie); });
}
