/*
 * Adds to the shared document editor what a supplier order needs: its two marks, the copies box,
 * the preview page and its printing. The constructor binds the marks to the same data source as
 * the other fields, so loading a record moves them and the toggled signal keeps their dependency
 * up to date. The preview opens its tables through AbrirTablasVista, asks ValorLineaPropio for
 * cells the base does not know, and releases the tables through CerrarTablasVista.
 */
#include "documents/edpedidos.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"

#include "output/confdorizev.h"
#include "output/impresor.h"

#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

TEdPed::TEdPed(QWidget *propietario) : TVEditorGP(propietario, 1)
{
    auto marca = [this](const QString &titulo, const char *campo, const char *nombre, int y) {
        auto *c = new db::DBCheckBox(titulo, TabSheet1);
        c->setDataSource(Fuente);
        c->setDataField(QString::fromLatin1(campo));
        c->setObjectName(QString::fromLatin1(nombre));
        c->setGeometry(474, y, 140, 18);
        return c;
    };
    CheckFRADO = marca(QStringLiteral("Facturado"), "FACTURADO", "EditFRADO", 80);
    CheckRECIB = marca(QStringLiteral("Re&cibido"), "RECIBIDO", "EditRECIB", 100);
    // Also when a document is loaded: the tick follows its field.
    connect(CheckFRADO, &QCheckBox::toggled, this, [this] { EditFRADOClick(); });

    BtnConfigurar->setText(QStringLiteral("Configurar"));
    auto *copias = new QLabel(QStringLiteral("Copia&s"), TabSheet1);
    copias->setGeometry(660, 478, 60, 18);
    EditCopias = new QSpinBox(TabSheet1);
    EditCopias->setObjectName(QStringLiteral("EditCOP"));
    EditCopias->setGeometry(724, 476, 70, 22);
    copias->setBuddy(EditCopias);
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, QStringLiteral("Previsualizar"));
    ConstruirImpresion();
    PageControl1->setCurrentIndex(0);

    BuscarControlesOpcionales();
    // The signal fires only on a change of the tick, so the starting state is set once by hand.
    EditFRADOClick();
}

// The printer is reached through a global accessor and is not owned here; it may already be null
// when the editor goes.
TEdPed::~TEdPed()
{
    if (TImpresorD *i = ImpresorD())
        i->ReiniciarFormato(false);
}

void TEdPed::EditFRADOClick() { CheckRECIB->setEnabled(!CheckFRADO->isChecked()); }

TImpresorE *TEdPed::ImpresorDocumento() const { return ImpresorD(); }

// Reads NUMERO from the current record, so Tabla must still stand on the stored order. Without a
// printer nothing is printed.
void TEdPed::ImprimirAlmacenado(int copias)
{
    if (TImpresorD *i = ImpresorD())
        i->Imprimir(ModoEnvioDorizev(3, ecEditar),
                    Tabla.fieldByName(QStringLiteral("NUMERO")).asString(),
                    BarraDeEstado1->MonedaActual(), copias);
}

void TEdPed::AbrirTablasVista()
{
    TVEditorGP::AbrirTablasVista();
    try {
        // A missing article file is no error: the table stays closed and ValorLineaPropio gives
        // empty references.
        if (QFileInfo::exists(DirDatos + QStringLiteral("ARTICULO.DBF")))
            articulosVista_.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                                 db::Table::Access::ReadOnly);
    } catch (...) {
        // A failed open also closes the base's tables, so the caller is not left with half of them
        // open.
        CerrarTablasVista();
        throw;
    }
}

void TEdPed::CerrarTablasVista()
{
    if (articulosVista_.isOpen())
        articulosVista_.close();
    TVEditorGP::CerrarTablasVista();
}

bool TEdPed::ValorLineaPropio(const QString &codigo, int row, QString &valor)
{
    // False leaves the code to the caller; true means it was handled, even when valor ends up
    // empty.
    if (codigo != QLatin1String("RFAPROV"))
        return false;
    valor.clear();
    const QString articulo = GridCont->Cells(1, row).trimmed();
    if (!articulo.isEmpty() && articulosVista_.isOpen() && articulosVista_.findKey({articulo}))
        valor = articulosVista_.fieldByName(QStringLiteral("RFAPROV")).asString().trimmed();
    return true;
}
