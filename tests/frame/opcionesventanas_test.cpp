// TVOpciones beside the rest of the program: every page's controls loading what the settings hold,
// the lists of sizes and colours written back to Empresa.ini, the open browse windows laid out
// again and kept always visible by Aceptar, and another workstation that wants the company row
// while the dialog holds it (and the dialog waiting for a row another workstation holds).
#include "frame/opciones.h"

#include "captura_mensajes.h"
#include "opciones_prueba.h"

#include "core/bloqueored.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/comandos.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "frame/paginatyc.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "masters/clientes.h"
#include "masters/proveedores.h"
#include "masters/varticulos.h"

#include "platform/dbwidgets/tablemodel.h"
#include "platform/text/inifile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using opciones::FilaBloqueadaEnOtroPuesto;
using opciones::Opciones;

namespace {

QString Si(bool v) { return v ? QStringLiteral("Sí") : QStringLiteral("No"); }

// Writes a field of the company row, as the company editor would.
void FijarEmpresa(const QString &campo, const QString &valor)
{
    db::Table t;
    t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    ASSERT_TRUE(t.findKey({QStringLiteral("00001")}));
    t.edit();
    t.fieldByName(campo).setAsString(valor);
    t.post();
}

} // namespace

// ---- Loading ----

// Two sets of settings, each shown by a new dialog: every control of every page shows what its
// setting holds (so none shows a constant or another control's setting).
TEST_F(Opciones, EveryPageLoadsItsControlsFromTheSettings)
{
    struct Caso {
        const char *control;
        std::function<void(int vez)> fijar;
        std::function<QString(TVOpciones &d)> leer;
        QString esperado[2];
    };
    auto casilla = [](QCheckBox *TVOpciones::*c) {
        return [c](TVOpciones &d) { return Si((d.*c)->isChecked()); };
    };
    auto celda = [](int col, int row) {
        return [col, row](TVOpciones &d) { return d.IVAGrid->Cells(col, row); };
    };
    const QString dosCuarenta = QStringLiteral("2 x 40");
    const Caso casos[] = {
        // Page 1
        {"IVAGrid name",
         [](int v) { NombreIVA = v ? QStringLiteral("IGIC") : QStringLiteral("TVA"); },
         celda(0, 0),
         {QStringLiteral("TVA"), QStringLiteral("IGIC")}},
        {"IVAGrid surcharge",
         [](int v) { NombreRE = v ? QStringLiteral("REC") : QStringLiteral("RE"); },
         celda(0, 1),
         {QStringLiteral("RE"), QStringLiteral("REC")}},
        {"IVAGrid rate",
         [](int v) { TiposIVA[1].IVA = v ? 7 : 5.5; },
         celda(2, 0),
         {QStringLiteral("5,5"), QStringLiteral("7")}},
        {"IVAGrid surcharge rate",
         [](int v) { TiposIVA[3].RE = v ? 1.75 : 4; },
         celda(4, 1),
         {QStringLiteral("4"), QStringLiteral("1,75")}},
        {"ComboIdioma",
         [](int v) { OpcionesDM.IdiomaLetras = v ? 3 : 1; },
         [](TVOpciones &d) { return d.ComboIdioma->currentText(); },
         {QStringLiteral("Catalán"), QStringLiteral("Gallego")}},
        {"CheckBox4",
         [](int v) { OpcionesDM.PagoPendientePorOmision[tdIngresos] = v; },
         casilla(&TVOpciones::CheckBox4),
         {Si(true), Si(false)}},
        {"CheckBox5",
         [](int v) { OpcionesDM.PagoPendientePorOmision[tdAlbaranes] = !v; },
         casilla(&TVOpciones::CheckBox5),
         {Si(false), Si(true)}},
        {"CheckBox21",
         [](int v) { OpcionesDM.PagoPendientePorOmision[tdPresupuestos] = v; },
         casilla(&TVOpciones::CheckBox21),
         {Si(true), Si(false)}},
        {"CheckBox6",
         [](int v) { OpcionesDM.PagoPendientePorOmision[tdGastos] = !v; },
         casilla(&TVOpciones::CheckBox6),
         {Si(false), Si(true)}},
        {"CheckBox16",
         [](int v) { OpcionesDM.PagoPendientePorOmision[tdPedidos] = v; },
         casilla(&TVOpciones::CheckBox16),
         {Si(true), Si(false)}},
        {"RadioGroup2",
         [](int v) { OpcionesDM.DetenerseEnCampoLibre = v; },
         [](TVOpciones &d) { return QString::number(d.GrupoDetenerse->checkedId()); },
         {QStringLiteral("0"), QStringLiteral("1")}},
        {"CheckPreguntar",
         [](int v) { PreguntarCancelar = v; },
         casilla(&TVOpciones::CheckPreguntar),
         {Si(false), Si(true)}},
        // Page 2
        {"CheckBox1",
         [](int v) { SugerenciasMoneda = !v; },
         casilla(&TVOpciones::CheckBox1),
         {Si(true), Si(false)}},
        {"CheckBox2",
         [](int v) { SugerenciasLargo = v; },
         casilla(&TVOpciones::CheckBox2),
         {Si(false), Si(true)}},
        {"CheckBox3",
         [](int v) { SugerenciasFichero = !v; },
         casilla(&TVOpciones::CheckBox3),
         {Si(true), Si(false)}},
        {"CheckLineas",
         [](int v) { OpcionesDM.ResaltarLineas = v; },
         casilla(&TVOpciones::CheckLineas),
         {Si(false), Si(true)}},
        {"EditMargen",
         [](int v) { MargenExtraInferior = v ? 15 : 3; },
         [](TVOpciones &d) { return QString::number(d.EditMargen->value()); },
         {QStringLiteral("3"), QStringLiteral("15")}},
        // Page 3
        {"RadioGroup1",
         [](int v) { OpcionesDM.VelocidadLector = v ? 1 : -1; },
         [](TVOpciones &d) { return QString::number(d.GrupoLector->checkedId()); },
         {QStringLiteral("0"), QStringLiteral("2")}},
        {"CheckBox20",
         [](int v) {
             OpcionesDM.Visor =
                 v ? TVisorCliente{false, QString(), QString()}
                   : TVisorCliente{true, QStringLiteral("LPT2"), QStringLiteral("2 x 40")};
         },
         [](TVOpciones &d) {
             return Si(d.CheckBox20->isChecked()) + u'|' + Si(d.ComboBox1->isEnabled()) + u'|' +
                    d.ComboBox1->currentText() + u'|' + d.ComboBox3->currentText();
         },
         {QStringLiteral("Sí|Sí|LPT2|") + dosCuarenta + QStringLiteral(" caracteres"),
          QStringLiteral("No|No||")}},
        {"CheckBox22..25",
         [](int v) { OpcionesDM.UsarCajon = {bool(v), !v, bool(v), !v, false, false}; },
         [](TVOpciones &d) {
             return Si(d.CheckBox22->isChecked()) + Si(d.CheckBox23->isChecked()) +
                    Si(d.CheckBox24->isChecked()) + Si(d.CheckBox25->isChecked());
         },
         {QStringLiteral("NoSíNoSí"), QStringLiteral("SíNoSíNo")}},
        {"ComboBox2",
         [](int v) {
             OpcionesDM.PuertoCajon = v ? QStringLiteral("Tiques") : QStringLiteral("COM4");
         },
         [](TVOpciones &d) { return d.ComboBox2->currentText(); },
         {QStringLiteral("COM4"), QStringLiteral("Tiques")}},
        {"EditComando",
         [](int v) {
             OpcionesDM.ComandoCajon = v ? QByteArray("\x07", 1) : QByteArray("\x1bp\x00", 3);
         },
         [](TVOpciones &d) { return d.EditComando->text(); },
         {QStringLiteral("27+'p'+0"), QStringLiteral("7")}},
        {"CheckBox26",
         [](int v) { OpcionesDM.TiquesSeguidos = v; },
         casilla(&TVOpciones::CheckBox26),
         {Si(false), Si(true)}},
        // Page 5
        {"EditSufijo",
         [](int v) { SufijoRecibos = v ? QStringLiteral("012") : QStringLiteral("000"); },
         [](TVOpciones &d) { return d.EditSufijo->text(); },
         {QStringLiteral("000"), QStringLiteral("012")}},
        {"CheckBorrarPla",
         [](int v) { BorrarPlazos = v; },
         casilla(&TVOpciones::CheckBorrarPla),
         {Si(false), Si(true)}},
        {"CheckModificarCompra",
         [](int v) { ModificarCompra = !v; },
         casilla(&TVOpciones::CheckModificarCompra),
         {Si(true), Si(false)}},
        {"CheckRotura",
         [](int v) { AvisoExistencias = v; },
         casilla(&TVOpciones::CheckRotura),
         {Si(false), Si(true)}},
        {"RadioDto",
         [](int v) { DescuentoEnLineas = !v; },
         [](TVOpciones &d) { return QString::number(d.GrupoDto->checkedId()); },
         {QStringLiteral("1"), QStringLiteral("0")}},
        {"CheckFormatos",
         [](int v) { FormatosPorActividad = v; },
         casilla(&TVOpciones::CheckFormatos),
         {Si(false), Si(true)}},
        {"CheckAjustaTique",
         [](int v) { AjustarTiques = !v; },
         casilla(&TVOpciones::CheckAjustaTique),
         {Si(true), Si(false)}},
        {"EditCopia",
         [](int v) { TextoCopia = v ? QStringLiteral("COPIA") : QStringLiteral("Copia A"); },
         [](TVOpciones &d) { return d.EditCopia->text(); },
         {QStringLiteral("Copia A"), QStringLiteral("COPIA")}},
        {"EditDuplicado",
         [](int v) { TextoDuplicado = v ? QStringLiteral("DUP") : QStringLiteral("Duplicado B"); },
         [](TVOpciones &d) { return d.EditDuplicado->text(); },
         {QStringLiteral("Duplicado B"), QStringLiteral("DUP")}},
        {"Check3000",
         [](int v) { ImpedirTiques3000 = v; },
         casilla(&TVOpciones::Check3000),
         {Si(false), Si(true)}},
        {"CheckInformar and EditDias",
         [](int v) { DiasAvisoAlbaranes = v ? 0 : 9; },
         [](TVOpciones &d) {
             return Si(d.CheckInformar->isChecked()) + u'|' + Si(d.EditDias->isEnabled()) + u'|' +
                    QString::number(d.EditDias->value());
         },
         {QStringLiteral("Sí|Sí|9"), QStringLiteral("No|No|0")}},
        {"CheckWW",
         [](int v) { PermitirConcatenar = !v; },
         casilla(&TVOpciones::CheckWW),
         {Si(true), Si(false)}},
        // Page 6
        {"Memo1..4",
         [](int v) {
             ListaFamilias = {v ? QStringLiteral("Abrigos") : QStringLiteral("Camisas"),
                              QStringLiteral("Faldas")};
             ListaFormasPago = {QStringLiteral("Pago ") + QString::number(v)};
             ListaRutas = v ? QStringList() : QStringList{QStringLiteral("Norte")};
             ListaConceptos = {QStringLiteral("Concepto bancario de treinta y seis")};
         },
         [](TVOpciones &d) {
             QStringList l;
             for (QPlainTextEdit *m : d.Memo)
                 l << m->toPlainText();
             return l.join(u'|');
         },
         {QStringLiteral("Camisas\nFaldas|Pago 0|Norte|Concepto bancario de treinta y seis"),
          QStringLiteral("Abrigos\nFaldas|Pago 1||Concepto bancario de treinta y seis")}},
        // Page 7: the open company's row
        {"DBEdit1, DBEdit10",
         [](int v) {
             FijarEmpresa(QStringLiteral("EPIGRAFE1"),
                          QStringLiteral("Alquiler ") + QString::number(v));
             FijarEmpresa(QStringLiteral("EPIGRAFE10"), v ? QStringLiteral("Luz") : QString());
         },
         [](TVOpciones &d) { return d.DBEdit[0]->text() + u'|' + d.DBEdit[9]->text(); },
         {QStringLiteral("Alquiler 0|"), QStringLiteral("Alquiler 1|Luz")}},
        // Pages 8 and 9
        {"EditTextoPlaIng, EditTextoPlaPed",
         [](int v) {
             FormatosPlazos[0] = QStringLiteral("Plazo %1 de %2 ") + QString::number(v);
             FormatosPlazos[4] = v ? QStringLiteral("Pedido %2") : QString();
         },
         [](TVOpciones &d) {
             return d.EditTextoPla[0]->text() + u'|' + d.EditTextoPla[4]->text() + u'|' +
                    d.EjemploPla[0]->text();
         },
         {QStringLiteral("Plazo %1 de %2 0||Plazo 1 de ABC/1234567 0"),
          QStringLiteral("Plazo %1 de %2 1|Pedido %2|Plazo 1 de ABC/1234567 1")}},
        {"EditTextoCabAlb, EditTextoCabPed",
         [](int v) {
             FormatosCabeceras[0] = QStringLiteral("Albarán %1 (%2)");
             FormatosCabeceras[2] = v ? QStringLiteral("Pedido %1") : QStringLiteral("P. %2");
         },
         [](TVOpciones &d) {
             return d.EditTextoCab[0]->text() + u'|' + d.EditTextoCab[2]->text() + u'|' +
                    d.EjemploCab[2]->text();
         },
         {QStringLiteral("Albarán %1 (%2)|P. %2|P. 01/01/2002"),
          QStringLiteral("Albarán %1 (%2)|Pedido %1|Pedido 1234")}},
        // Page 10
        {"CheckTallas, CheckColores, CheckTrazabilidad",
         [](int v) {
             UsarTallas = !v;
             UsarColores = false;
             UsarTallasOColores = !v;
             UsarTrazabilidad = v;
         },
         [](TVOpciones &d) {
             const TPaginaTyC &p = *d.PaginaTyC;
             return Si(p.CheckTallas->isChecked()) + Si(p.CheckColores->isChecked()) +
                    Si(p.CheckTrazabilidad->isChecked()) + u'|' + Si(p.GroupTallas->isEnabled()) +
                    Si(p.GroupColores->isEnabled());
         },
         {QStringLiteral("SíNoNo|SíNo"), QStringLiteral("NoNoSí|NoNo")}},
        {"GridTallas, GridColores",
         [](int v) {
             ListaTallas = v ? QStringList{QStringLiteral("S"), QStringLiteral("M")}
                             : QStringList{QStringLiteral("38")};
             ListaColores = {QStringLiteral("0FF0000Azul"), v ? QStringLiteral("20000FFRayas rojas")
                                                              : QStringLiteral("0000000Negro")};
         },
         [](TVOpciones &d) {
             const TPaginaTyC &p = *d.PaginaTyC;
             return p.Tallas().join(u',') + u'|' + p.Colores().join(u',') + u'|' +
                    p.GridColores->Cells(1, 2);
         },
         {QStringLiteral("38|0FF0000Azul,0000000Negro|Negro"),
          QStringLiteral("S,M|0FF0000Azul,20000FFRayas rojas|Rayas rojas")}},
    };
    for (int vez = 0; vez < 2; ++vez) {
        for (const Caso &c : casos)
            c.fijar(vez);
        TVOpciones d;
        d.show();
        ASSERT_TRUE(d.ConfigurarEmpresa);
        for (const Caso &c : casos)
            EXPECT_EQ(c.leer(d), c.esperado[vez]) << c.control << ", set " << vez;
        d.reject();
    }
}

// ---- Storing the lists of the last page ----

// The lists of sizes and colours edited on the last page, with no switch changed: Aceptar keeps
// them and the program's save writes them to Empresa.ini, where they read back as the page showed
// them (a colours list longer than 1024 characters in parts).
TEST_F(Opciones, TheSizeAndColourListsAreWrittenBackToEmpresaIni)
{
    TVOpciones d;
    d.show();
    TPaginaTyC &p = *d.PaginaTyC;
    while (p.GridTallas->RowCount() > 2)
        p.Eliminar(p.GridTallas);
    p.FijarCelda(p.GridTallas, 0, 1, QStringLiteral("s"));
    p.Insertar(p.GridTallas);
    p.GridTallas->OcultarEditor();
    p.FijarCelda(p.GridTallas, 0, p.GridTallas->Row(), QStringLiteral("xl"));
    const QStringList tallas = p.Tallas();
    ASSERT_EQ(tallas, QStringList({QStringLiteral("XL"), QStringLiteral("S")}));

    while (p.GridColores->RowCount() > 2)
        p.Eliminar(p.GridColores);
    p.Eliminar(p.GridColores); // the last row goes back to its defaults
    p.FijarCelda(p.GridColores, 1, 1, QStringLiteral("Blanco roto"));
    for (int i = 0; i < 60; ++i) {
        p.Insertar(p.GridColores);
        p.GridColores->OcultarEditor();
        p.FijarCelda(p.GridColores, 1, p.GridColores->Row(),
                     QStringLiteral("Color de la temporada %1").arg(i));
    }
    const QStringList colores = p.Colores();
    ASSERT_EQ(colores.size(), 61);
    ASSERT_GT(colores.join(u',').size(), 1024);
    EXPECT_EQ(colores.last(), QStringLiteral("0FFFFFFBlanco roto"));
    EXPECT_EQ(QSet<QString>(colores.begin(), colores.end()).size(), 61);

    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(mensajes.textos, QStringList()) << "no switch, no question";
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(GuardarEmpresaIni());

    const text::IniFile ini(FicheroEmpresaIni());
    const QString seccion = QStringLiteral("Tallas y colores");
    EXPECT_EQ(ini.readString(seccion, QStringLiteral("Tallas")), QStringLiteral("(XL,S)"));
    EXPECT_TRUE(ini.readString(seccion, QStringLiteral("Colores (2)")).startsWith(u'('));
    EXPECT_FALSE(ini.readBool(seccion, QStringLiteral("Usar tallas"), true));
    ListaTallas.clear();
    ListaColores.clear();
    LeerEmpresaIni();
    EXPECT_EQ(ListaTallas, tallas);
    EXPECT_EQ(ListaColores, colores);
}

// Leaving a list whose item is longer than the width it is stored with warns, quoting the item
// cut to that width; the list is stored as typed, the long item whole.
TEST_F(Opciones, ALongListItemIsWarnedOfOnLeavingItsListAndStoredWhole)
{
    TVOpciones d;
    d.show();
    d.IrAPagina(5);
    const QString largo = QStringLiteral("Transferencia a treinta días fecha factura");
    d.Memo[1]->setPlainText(QStringLiteral("Contado\n") + largo);
    {
        pruebas::CapturaMensajes mensajes;
        QFocusEvent fuera(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d.Memo[1], &fuera);
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].startsWith(
            QStringLiteral("La lista \"Formas de pago\" contiene elementos que, por exceder los "
                           "20 caracteres")));
        EXPECT_TRUE(mensajes.textos[0].contains(u'"' + largo.left(20) + QStringLiteral("\"\r")));
        // The other lists are within their widths: leaving them says nothing.
        QApplication::sendEvent(d.Memo[0], &fuera);
        EXPECT_EQ(mensajes.textos.size(), 1);
    }
    EXPECT_EQ(d.Memo[1]->toPlainText(), QStringLiteral("Contado\n") + largo);
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(ListaFormasPago, QStringList({QStringLiteral("Contado"), largo}));
}

// ---- The open browse windows ----

namespace {

// The dialog with the main window and the customers, suppliers and articles windows registered
// as the program registers them, their tables holding a few records.
class OpcionesConVentanas : public Opciones {
protected:
    void SetUp() override
    {
        Opciones::SetUp();
        anteriorFin_ = FijarTerminarPrograma([] {});
        anteriorAbridor_ = FijarAbridorVentanas({});
        for (const char *t : {"CLIENTE", "PROVEEDO", "ARTICULO"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        Registros(QStringLiteral("CLIENTE"),
                  {QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")});
        Registros(QStringLiteral("ARTICULO"),
                  {QStringLiteral("CAMISA"), QStringLiteral("FALDA"), QStringLiteral("GORRA")});
        RegistrarClientes();
        RegistrarProveedores();
        RegistrarArticulos();
        vqn_ = std::make_unique<TVQN>(); // installs the opener of windows by number
        vqn_->setEnabled(true);
    }
    void TearDown() override
    {
        vqn_.reset();
        for (TArchivo a : {arClientes, arProveedores, arArticulos})
            RegistrarVentanaFichero(a, {});
        FijarAbridorVentanas(anteriorAbridor_);
        FijarTerminarPrograma(anteriorFin_);
        Opciones::TearDown();
    }

    static void Registros(const QString &tabla, const QStringList &codigos)
    {
        db::Table t;
        t.open(DirDatos, tabla);
        for (const QString &codigo : codigos) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
            t.post();
        }
    }

    // Opens the window of a "Fichero" item through its launcher, as the menu does.
    template <class T>
    T *Abrir(const QString &item)
    {
        const TLanzador lanzador = Lanzador(item);
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        for (TFicheros *f : VentanasFicheroAbiertas())
            if (auto *v = qobject_cast<T *>(f))
                return v;
        return nullptr;
    }

    static QString Titulo(TFicheros *v, const QString &campo)
    {
        return v->DBGrid1->Modelo()
            ->headerData(v->ColumnaDeCampo(campo), Qt::Horizontal, Qt::DisplayRole)
            .toString();
    }

    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
    TAbridorVentanas anteriorAbridor_;
};

} // namespace

// The tax names changed in the dialog reach the titles of the customers and articles windows
// once Aceptar lays their columns out again; each stays on its record, with the widths and the
// order the user gave its columns.
TEST_F(OpcionesConVentanas, AceptarLaysTheColumnsOfEveryOpenBrowseWindowOutAgain)
{
    auto *clientes = Abrir<TVClientes>(QStringLiteral("Clientes1"));
    auto *articulos = Abrir<TVArticulos>(QStringLiteral("Articulos1"));
    ASSERT_TRUE(clientes && articulos);
    ASSERT_EQ(Titulo(clientes, QStringLiteral("EXENTO")), QStringLiteral("Exento IVA"));
    ASSERT_EQ(Titulo(articulos, QStringLiteral("IVAINCL")), QStringLiteral("IVA incluido"));
    ASSERT_TRUE(clientes->Tabla.findKey({QStringLiteral("000002")}));
    ASSERT_TRUE(articulos->Tabla.findKey({QStringLiteral("FALDA")}));
    // The user's layout: a column widened in one window, one moved first in the other.
    for (TCampoRejilla &c : clientes->Campos())
        if (c.Campo == QLatin1String("EXENTO"))
            c.Ancho = 211;
    clientes->AplicarCampos();
    QList<TCampoRejilla> &campos = articulos->Campos();
    for (int i = 0; i < campos.size(); ++i)
        if (campos[i].Campo == QLatin1String("IVA"))
            campos.move(i, 0);
    articulos->AplicarCampos();

    TVOpciones d;
    d.show();
    d.IVAGrid->setCells(0, 0, QStringLiteral("IGIC"));
    d.IVAGrid->setCells(0, 1, QStringLiteral("RECAR"));
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(mensajes.textos, QStringList());

    EXPECT_EQ(Titulo(clientes, QStringLiteral("EXENTO")), QStringLiteral("Exento IGIC"));
    EXPECT_EQ(Titulo(clientes, QStringLiteral("RECARGO")), QStringLiteral("RECAR"));
    EXPECT_EQ(Titulo(articulos, QStringLiteral("IVA")), QStringLiteral("IGIC"));
    EXPECT_EQ(Titulo(articulos, QStringLiteral("IVAINCL")), QStringLiteral("IGIC incluido"));
    EXPECT_EQ(clientes->Tabla.fieldByName(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("000002"));
    EXPECT_EQ(articulos->Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed(),
              QStringLiteral("FALDA"));
    EXPECT_EQ(clientes->DBGrid1->horizontalHeader()->sectionSize(
                  clientes->ColumnaDeCampo(QStringLiteral("EXENTO"))),
              211);
    EXPECT_EQ(articulos->CampoDeColumna(0), QStringLiteral("IVA"));
}

// With a company open the boxes show which windows are open and always visible; on Aceptar a
// ticked box opens its window when closed and marks it, an unticked one unmarks an open window
// and leaves it open, and a window that cannot be opened is named in one message. The marks
// reach the program INI's "Ficheros" section when the main window closes.
TEST_F(OpcionesConVentanas, TheAlwaysVisibleWindowsFollowTheirBoxes)
{
    auto *clientes = Abrir<TVClientes>(QStringLiteral("Clientes1"));
    auto *articulos = Abrir<TVArticulos>(QStringLiteral("Articulos1"));
    ASSERT_TRUE(clientes && articulos);
    clientes->SiempreVisible = true;

    auto caja = [](TVOpciones &d, const QString &titulo) -> QCheckBox * {
        for (QCheckBox *b : d.CheckVisibles)
            if (QuitarAcelerador(b->text()) == titulo)
                return b;
        ADD_FAILURE() << titulo.toStdString();
        return d.CheckVisibles[0];
    };
    TVOpciones d;
    d.show();
    EXPECT_TRUE(d.GroupVisibles->isEnabled());
    QStringList marcadas;
    for (QCheckBox *b : d.CheckVisibles)
        if (b->isChecked())
            marcadas << QuitarAcelerador(b->text());
    EXPECT_EQ(marcadas, QStringList({QStringLiteral("Clientes")}));

    caja(d, QStringLiteral("Clientes"))->setChecked(false);
    caja(d, QStringLiteral("Artículos"))->setChecked(true);
    caja(d, QStringLiteral("Proveedores"))->setChecked(true);
    caja(d, QStringLiteral("Ingresos"))->setChecked(true); // no window of its own in this program
    pruebas::CapturaMensajes mensajes;
    d.BtnAceptarClick();
    EXPECT_EQ(mensajes.textos,
              QStringList({TVOpciones::TextoSiempreVisible + QStringLiteral("Ingresos")}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(clientes->SiempreVisible);
    EXPECT_TRUE(VentanasFicheroAbiertas().contains(clientes)) << "unmarked, left open";
    EXPECT_TRUE(articulos->SiempreVisible);
    TVProveedores *proveedores = nullptr;
    for (TFicheros *f : VentanasFicheroAbiertas())
        if (auto *v = qobject_cast<TVProveedores *>(f))
            proveedores = v;
    ASSERT_TRUE(proveedores) << "opened by its box";
    EXPECT_TRUE(proveedores->SiempreVisible);

    vqn_->close();
    vqn_.reset();
    const text::IniFile ini(FicheroIni);
    QStringList fijas = ini.readSection(QStringLiteral("Ficheros"));
    fijas.sort();
    EXPECT_EQ(fijas, QStringList({QStringLiteral("Artículos"), QStringLiteral("Proveedores")}));
}

// ---- Another workstation and the company row ----

namespace {

// Another workstation (its own program) that sets the company's name through EditarConEspera.
class PuestoQueEdita {
public:
    explicit PuestoQueEdita(const QString &nombre)
    {
        proceso_.start(QStringLiteral(FRAMEWORKER_PATH),
                       {QStringLiteral("editar"), DirRed, QStringLiteral("00001"), nombre});
    }
    ~PuestoQueEdita()
    {
        if (proceso_.state() != QProcess::NotRunning) {
            proceso_.kill();
            proceso_.waitForFinished(5000);
        }
    }
    // The next line it prints ("esperando", "grabado", "error ..."); empty after 20 seconds.
    QString Linea()
    {
        while (!proceso_.canReadLine())
            if (!proceso_.waitForReadyRead(20000))
                return {};
        return QString::fromUtf8(proceso_.readLine()).trimmed();
    }
    bool Activo() const { return proceso_.state() == QProcess::Running; }
    void Cancelar() { proceso_.write("c\n"); }

private:
    QProcess proceso_;
};

} // namespace

// Another workstation editing the company row while the dialog holds it waits, and is still
// waiting a while later; once Aceptar has stored the dialog's headings and let the row go, it gets
// the row and stores its change beside them. When its user cancels the wait instead, it is refused
// with the cancel's text and changes nothing, and the dialog goes on holding the row.
TEST_F(Opciones, AnotherWorkstationWaitsForTheCompanyRowWhileTheDialogHoldsIt)
{
    for (const bool cancelar : {false, true}) {
        SCOPED_TRACE(cancelar ? "cancelled" : "waits");
        FijarEmpresa(QStringLiteral("NOMBRE"), QStringLiteral("Modas Pilar"));
        TVOpciones d;
        d.show();
        d.DBEdit[0]->setText(QStringLiteral("Alquiler %1").arg(cancelar));
        PuestoQueEdita otro(QStringLiteral("Modas Pilar e Hijos"));
        ASSERT_EQ(otro.Linea(), QStringLiteral("esperando"));
        QTest::qWait(300);
        EXPECT_TRUE(otro.Activo()) << "still waiting";
        EXPECT_EQ(Empresa(QStringLiteral("NOMBRE")), QStringLiteral("Modas Pilar"));
        if (cancelar) {
            otro.Cancelar();
            EXPECT_TRUE(otro.Linea().startsWith(QStringLiteral("error ") +
                                                TextoEsperaCancelada(QStringLiteral("EMPRESA"))));
            EXPECT_TRUE(FilaBloqueadaEnOtroPuesto()) << "the dialog still holds the row";
        }
        pruebas::CapturaMensajes mensajes;
        d.BtnAceptarClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        if (!cancelar) {
            EXPECT_EQ(otro.Linea(), QStringLiteral("grabado"));
        }
        EXPECT_EQ(Empresa(QStringLiteral("NOMBRE")),
                  cancelar ? QStringLiteral("Modas Pilar") : QStringLiteral("Modas Pilar e Hijos"));
        EXPECT_EQ(Empresa(QStringLiteral("EPIGRAFE1")),
                  QStringLiteral("Alquiler %1").arg(cancelar));
    }
}

// The dialog shown while another workstation edits the company row waits for it, and holds it
// once it is free; a wait the user cancels closes the dialog with the cancel's text, holding
// nothing and storing nothing.
TEST_F(Opciones, TheDialogWaitsForACompanyRowAnotherWorkstationHolds)
{
    for (const bool cancelar : {false, true}) {
        SCOPED_TRACE(cancelar ? "cancelled" : "waits");
        const QString raiz = DirRed;
        auto otro =
            std::make_unique<pruebas::OtroPuesto>([raiz](const std::function<void()> &esperar) {
                db::Table t;
                t.open(raiz, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
                t.findKey({QStringLiteral("00001")});
                t.edit();
                esperar();
            });
        ASSERT_TRUE(otro->Listo());
        int pausas = 0;
        struct Espera : TEsperaBloqueo {
            std::function<bool()> pausa;
            void Mostrar(const QString &) override {}
            bool Pausa(int) override { return pausa(); }
        };
        const TFabricaEspera anterior = FijarFabricaEspera([&] {
            auto e = std::make_unique<Espera>();
            e->pausa = [&] {
                // The other workstation lets go at the third pause, unless the user cancels first.
                if (++pausas == 3 && !cancelar)
                    otro->Soltar();
                return cancelar && pausas == 3;
            };
            return e;
        });
        pruebas::CapturaMensajes mensajes;
        TVOpciones d;
        d.show();
        FijarFabricaEspera(anterior);
        EXPECT_EQ(pausas, 3);
        if (!cancelar) {
            EXPECT_TRUE(d.Table1.isOpen());
            EXPECT_TRUE(FilaBloqueadaEnOtroPuesto()) << "the dialog holds the row now";
            d.reject();
            EXPECT_EQ(mensajes.textos, QStringList());
            continue;
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_TRUE(mensajes.textos[0].startsWith(TextoEsperaCancelada(QStringLiteral("EMPRESA"))));
        EXPECT_FALSE(d.Table1.isOpen());
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        otro->Soltar();
        EXPECT_FALSE(FilaBloqueadaEnOtroPuesto());
    }
}
