/*
 * Moves the station's printer choice between four global settings, a dialog and a report's print
 * settings. Seleccionar fills the dialog with Cargar, runs it, and only on OK lets Guardar write
 * the globals that AplicarImpresoraListados reads. Paper source is stored from 1 but used from 0,
 * and quality and colour are stored as radio button ids, so the order of the lists and buttons is
 * part of the stored format.
 */
#include "output/selimpresora.h"

#include "core/estado.h"
#include "core/iniprograma.h"
#include "frame/lanzadores.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Position carries the meaning: entry i is stored as ImpresoraBandeja i + 1 and reaches the report
// as paperSource i. Reordering would change what settings already stored select, and another count
// would need the 1 to 12 clamps changed too.
const QStringList TVSelImpresora::Origenes = {
    QStringLiteral("Bandeja superior"),
    QStringLiteral("Bandeja inferior"),
    QStringLiteral("Bandeja intermedia"),
    QStringLiteral("Alimentación manual"),
    QStringLiteral("Alimentación de sobres"),
    QStringLiteral("Alimentación manual de sobres"),
    QStringLiteral("Auto"),
    QStringLiteral("Tracción"),
    QStringLiteral("Bandeja de formato pequeño"),
    QStringLiteral("Bandeja de formato grande"),
    QStringLiteral("Bandeja de gran capacidad"),
    QStringLiteral("Cassette"),
};

// Quality is reversed by subtracting from 3: "M&edia", stored as 1, becomes Quality 2, and
// "Bo&rrador", stored as 3, becomes 0.
void AplicarImpresoraListados(report::PrintSettings &ajustes)
{
    ajustes.printer = NombreImpresora;
    ajustes.color = ImpresoraColor != 0;
    // The dialog lists high to draft; the print settings are ordered draft to high.
    ajustes.quality = report::Quality(3 - std::clamp(int(ImpresoraCalidad), 0, 3));
    // Stored 1 to 12 becomes 0 to 11: "Bandeja inferior" is stored as 2 and gives 1. A stored 0
    // counts as 1.
    ajustes.paperSource = std::clamp(int(ImpresoraBandeja), 1, 12) - 1;
}

namespace {

// Each button's id is its position in opciones, which Cargar looks up and Guardar stores. A row
// closes after columnas buttons; 0 means a single row.
QButtonGroup *Grupo(QWidget *padre, QGridLayout *rejilla, const QString &titulo,
                    const QStringList &opciones, int columnas, const QString &nota)
{
    auto *caja = new QGroupBox(titulo, padre);
    auto *vertical = new QVBoxLayout(caja);
    auto *fila = new QHBoxLayout;
    auto *grupo = new QButtonGroup(caja);
    for (int i = 0; i < opciones.size(); ++i) {
        auto *b = new QRadioButton(opciones.at(i), caja);
        grupo->addButton(b, i);
        fila->addWidget(b);
        // The last test avoids an empty row at the end: with four options and columnas 4, the row
        // fills at i = 3 and no new one starts.
        if (columnas > 0 && (i + 1) % columnas == 0 && i + 1 < opciones.size()) {
            vertical->addLayout(fila);
            fila = new QHBoxLayout;
        }
    }
    fila->addStretch(1);
    vertical->addLayout(fila);
    auto *n = new QLabel(nota, caja);
    n->setWordWrap(true);
    vertical->addWidget(n);
    // rowCount() puts the box below what the grid holds: after rows 0 to 3, Calidad takes row 4
    // and Color row 5.
    rejilla->addWidget(caja, rejilla->rowCount(), 0, 1, 2);
    return grupo;
}

} // namespace

TVSelImpresora::TVSelImpresora(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Seleccionar impresora"));
    setProperty("HelpContext", 380);
    auto *rejilla = new QGridLayout(Cuerpo);
    Label1 = new QLabel(
        QStringLiteral(
            "Seleccione aquí la impresora que va a ser utilizada en los Listados del programa.%1")
            .arg(QString()),
        Cuerpo);
    Label1->setWordWrap(true);
    rejilla->addWidget(Label1, 0, 0, 1, 2);
    Impresora = new QComboBox(Cuerpo);
    auto *etiqueta = new QLabel(QStringLiteral("&Impresora"), Cuerpo);
    etiqueta->setBuddy(Impresora);
    rejilla->addWidget(etiqueta, 1, 0);
    rejilla->addWidget(Impresora, 1, 1);
    Bandeja = new QComboBox(Cuerpo);
    Bandeja->addItems(Origenes);
    auto *origen = new QLabel(QStringLiteral("&Origen del papel"), Cuerpo);
    origen->setBuddy(Bandeja);
    rejilla->addWidget(origen, 2, 0);
    rejilla->addWidget(Bandeja, 2, 1);
    auto *nota = new QLabel(
        QStringLiteral("Estos son todos los orígenes reconocidos por Windows (su impresora no "
                       "tendrá tantos). Si no está seguro, escoja \"Bandeja superior\"."),
        Cuerpo);
    nota->setWordWrap(true);
    rejilla->addWidget(nota, 3, 1);
    Calidad = Grupo(Cuerpo, rejilla, QStringLiteral("Calidad"),
                    {QStringLiteral("&Alta"), QStringLiteral("M&edia"), QStringLiteral("&Baja"),
                     QStringLiteral("Bo&rrador")},
                    4, QStringLiteral("El valor por omisión es calidad Media."));
    Color = Grupo(Cuerpo, rejilla, QStringLiteral("Co&lor"),
                  {QStringLiteral("&Monocromo"), QStringLiteral("&Color")}, 0,
                  QStringLiteral("Si su impresora no puede imprimir en color, esta opción será "
                                 "ignorada."));
    rejilla->setColumnStretch(1, 1);
}

void TVSelImpresora::Cargar()
{
    const TImpresorasSistema instaladas = ImpresorasInstaladas();
    Impresora->clear();
    Impresora->addItems(instaladas.Nombres);
    int i = int(instaladas.Nombres.indexOf(NombreImpresora));
    if (i < 0) // not installed any more: the current printer, the system's default
        i = int(instaladas.Nombres.indexOf(instaladas.PorOmision));
    // With no printers the index stays -1, which Guardar takes as nothing chosen; with printers
    // but no default among them, the first is shown.
    Impresora->setCurrentIndex(i < 0 && !instaladas.Nombres.isEmpty() ? 0 : i);
    Bandeja->setCurrentIndex(std::clamp(int(ImpresoraBandeja), 1, 12) - 1);
    if (QAbstractButton *b = Calidad->button(std::clamp(int(ImpresoraCalidad), 0, 3)))
        b->setChecked(true);
    if (QAbstractButton *b = Color->button(std::clamp(int(ImpresoraColor), 0, 1)))
        b->setChecked(true);
}

void TVSelImpresora::Guardar() const
{
    // An empty printer list leaves the stored name as it was instead of blanking it.
    if (Impresora->currentIndex() >= 0)
        NombreImpresora = Impresora->currentText();
    ImpresoraBandeja = quint8(Bandeja->currentIndex() + 1);
    // checkedId() is -1 when no button is checked; without the floor of 0 the cast to quint8 would
    // store 255.
    ImpresoraCalidad = quint8(std::max(0, Calidad->checkedId()));
    ImpresoraColor = quint8(std::max(0, Color->checkedId()));
}

bool TVSelImpresora::Seleccionar(QWidget *parent)
{
    TVSelImpresora dialogo(parent);
    dialogo.Cargar();
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    dialogo.Guardar();
    return true;
}

void RegistrarSeleccionarImpresora()
{
    RegistrarAccion(QStringLiteral("SeleccionarImpresora1"),
                    [](QAction *) { return TVSelImpresora::Seleccionar(); });
}
