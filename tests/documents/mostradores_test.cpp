// The till and the counter-sales browse on a small company, offscreen: opened from the main
// menu's "Mostrador1", a ticket scanned by keys at a reader's pace, the change dialog, the ticket
// stored with its bases, rates, lines and stock (read back by python3-dbfread) and the next one
// opened; the refusals that keep the till open; a typed number opening a stored ticket; an
// invoiced ticket deleted keeping or restoring its stock; the browse's invoicing, duplicate and
// paste.
#include "documents/edmostrad.h"
#include "documents/mostradores.h"
#include "documents/tiques.h"
#include "documents/vdocumentos.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/eventos_contados.h"
#include "tests/comun/pty_prueba.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/hintdbgrid.h"
#include "core/hintstringgrid.h"
#include "core/pitido.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "output/impresor.h"

#include "platform/db/catalog.h"
#include "platform/db/faults.h"

#include "platform/dbwidgets/dbcontrols.h"
#include "platform/dbwidgets/tablemodel.h"

#include <QAction>
#include <QTest>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace docprueba;

namespace {

class VMostradores : public ::testing::Test {
protected:
    VMostradores()
    {
        AplicacionDeWidgets();
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        EmpresaCodigo = QStringLiteral("00001");
        CrearTablas(Ninguno);
        // Two articles whose codes come from EAN-13 reads, their prices VAT included.
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        const struct {
            const char *codigo, *descripcion;
            double precio, iva;
        } articulos[] = {{"1234", "Pan de pueblo", 3, 3}, {"5678", "Libreta", 3.35, 2}};
        for (const auto &x : articulos) {
            a.append();
            a.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(x.codigo));
            a.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QString::fromUtf8(x.descripcion));
            a.fieldByName(QStringLiteral("VENTA1")).setAsFloat(x.precio);
            a.fieldByName(QStringLiteral("IVA")).setAsFloat(x.iva);
            a.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(true);
            a.fieldByName(QStringLiteral("STOCK")).setAsFloat(10);
            a.post();
        }
        AjustarTiques = true;
        ImpedirTiques3000 = true;
        OpcionesDM.TiquesSeguidos = false;
        OpcionesDM.DetenerseEnCampoLibre = true;
        OpcionesDM.TiempoPorCaracterLector = 0.0864 / 86400;
        ReiniciarTecleo();
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarMostradores();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~VMostradores() override
    {
        vqn_.reset();
        FijarServiciosDocumentos({});
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }
    TVMostradores *Abrir()
    {
        const TLanzador lanzador = Lanzador(QStringLiteral("Mostrador1"));
        EXPECT_TRUE(lanzador.Accion);
        if (!lanzador.Accion || !lanzador.Accion(nullptr))
            return nullptr;
        return VentanaMostradores();
    }
    // What the user does once the modal till is up; then it is cancelled if still open.
    static void AlEditar(TEdMos *ed, std::function<void(TEdMos &)> accion)
    {
        QTimer::singleShot(0, ed, [ed, accion] {
            ASSERT_TRUE(EsperarHasta([ed] { return ed->isVisible(); }));
            accion(*ed);
            if (ed->isVisible())
                ed->BtnCancelar->click();
        });
    }
    // Keys to the lines grid (or its cell editor) at chosen times.
    void Enviar(TEdMos &ed, int key, const QString &texto)
    {
        QWidget *destino = ed.GridCont->EditorTexto()
                               ? static_cast<QWidget *>(ed.GridCont->EditorTexto())
                               : ed.GridCont;
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, texto);
        e.setTimestamp(instante_);
        QApplication::sendEvent(destino, &e);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void Escribir(TEdMos &ed, const QString &texto, int paso)
    {
        for (QChar c : texto) {
            instante_ += paso;
            Enviar(ed, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(c.unicode()),
                   QString(c));
        }
        instante_ += paso;
        Enviar(ed, Qt::Key_Return, QStringLiteral("\r"));
    }
    // A bar-code reader: the characters 5 ms apart and Enter.
    void Escanear(TEdMos &ed, const QString &codigo) { Escribir(ed, codigo, 5); }
    static void PonerLineas(TEdMos &ed, const QList<Linea> &lineas)
    {
        ed.PonerFilas(Filas(lineas));
        ed.Calcula();
    }
    static QJsonArray Tiques() { return dbfread::Leer(DirDatos, QStringLiteral("MOSTRAD1")); }
    static QList<QJsonObject> LineasDe(const QString &prefijo)
    {
        QList<QJsonObject> r;
        for (const QJsonValue &f : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")))
            if (f.toObject().value(QStringLiteral("RFALIN")).toString().startsWith(prefijo))
                r << f.toObject();
        return r;
    }
    static double Stock(const QString &codigo)
    {
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("ARTICULO")))
            if (v.toObject()[QStringLiteral("CODIGO")].toString() == codigo)
                return v.toObject()[QStringLiteral("STOCK")].toDouble();
        return -1;
    }
    // A ticket typed into the till and accepted without change.
    void Vender(TVMostradores *v, const QList<Linea> &lineas)
    {
        AlEditar(v->EdMos, [&](TEdMos &e) {
            e.CheckCambio->setChecked(false);
            PonerLineas(e, lineas);
            e.BtnAceptar->click();
        });
        v->Insertar();
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
    quint64 instante_ = 100000;
};

} // namespace

TEST_F(VMostradores, TheMenuOpensTheTillThatScansGivesChangeStoresAndOpensTheNextTicket)
{
    pruebas::CapturaMensajes mensajes;
    vqn_->PrimeraEmpresaAbierta();
    vqn_->ActualizarMenus();
    ASSERT_TRUE(vqn_->Opcion(QStringLiteral("Mostrador1")));
    EXPECT_TRUE(vqn_->Opcion(QStringLiteral("Mostrador1"))->isEnabled());
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Ventas en Mostrador"));
    QStringList columnas;
    for (const TCampoRejilla &c : v->Campos())
        if (c.Visible)
            columnas << c.Titulo;
    EXPECT_EQ(columnas.mid(0, 4), (QStringList{QStringLiteral("S/F"), QStringLiteral("Número"),
                                               QStringLiteral("Fecha"), QStringLiteral("Base 1")}));
    EXPECT_TRUE(columnas.contains(QStringLiteral("Vendedor")));

    OpcionesDM.UltimoVendedor = QStringLiteral("LUISA");
    OpcionesDM.IvaIncluidoMostrador = true;
    OpcionesDM.TiquesSeguidos = true;
    QStringList filas, vendedores, siguientes, pitidos;
    int sonados = 0;
    QString leido;
    const auto anteriorPitido = FijarPitido([&sonados] { ++sonados; });
    QString total;
    QString pedido;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        vendedores << e.Tabla.fieldByName(QStringLiteral("AGENTE")).asString()
                   << (e.CheckIVAINCL->isChecked() ? QStringLiteral("incl") : QStringLiteral("-"));
        for (int i = 0; i < 3; ++i)
            Escanear(e, QStringLiteral("0000000012345"));
        Escanear(e, QStringLiteral("0000000056781"));
        // An unknown code from the reader beeps, one typed by hand does not; both stay as
        // they came.
        Escanear(e, QStringLiteral("0000000099992"));
        pitidos << QString::number(sonados);
        leido = e.GridCont->EditorTexto() ? e.GridCont->EditorTexto()->text()
                                          : e.GridCont->Cells(1, e.GridCont->RowCount() - 1);
        // The cashier types it over by hand.
        Escribir(e, QStringLiteral("zz9"), 200);
        pitidos << QString::number(sonados);
        const int r = e.GridCont->FixedRows();
        for (int f = r; f < e.GridCont->RowCount(); ++f)
            filas << e.GridCont->Cells(1, f) + u'|' + e.GridCont->Cells(ColCantidad, f);
        e.GridCont->setCells(1, e.GridCont->RowCount() - 1, QString());
        e.Calcula();
        total = e.LabelTotal->text();
        // The change asked for on the stored ticket's total.
        e.DialogoCambio = [&](TMoneda moneda, const QString &, double t, double &cambio,
                              double &entregado) {
            pedido = FormatoNumero(moneda, t);
            entregado = 20;
            cambio = CalcularCambio(moneda, t, entregado).Cambio;
            return true;
        };
        e.BtnAceptar->click();
        // The next ticket, opened at once in the till that stays up, is looked at; then it is
        // cancelled.
        if (e.isVisible() && e.Tabla.state() == db::Table::State::Insert)
            siguientes << e.EditNUMERO->text().trimmed()
                       << QString::number(ContarFilasDatos(*e.GridCont))
                       << e.GridCont->Cells(1, e.GridCont->FixedRows());
    });
    v->Insertar();
    EXPECT_EQ(vendedores, (QStringList{QStringLiteral("LUISA"), QStringLiteral("incl")}));
    FijarPitido(anteriorPitido);
    EXPECT_EQ(pitidos, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(leido, QStringLiteral("0000000099992"));
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1234|3"), QStringLiteral("5678|1"),
                                  QStringLiteral("ZZ9|1")}));
    EXPECT_EQ(total, QStringLiteral("12,35"));
    EXPECT_EQ(pedido, QStringLiteral("12,35"));
    EXPECT_EQ(siguientes, (QStringList{QStringLiteral("2600002"), QStringLiteral("1"), QString()}));

    const QJsonArray t = Tiques();
    ASSERT_EQ(t.size(), 1) << mensajes.textos.join(u'\n').toStdString();
    const QJsonObject c = t[0].toObject();
    EXPECT_DOUBLE_EQ(c[QStringLiteral("BASE1")].toDouble(), 7.44);
    EXPECT_DOUBLE_EQ(c[QStringLiteral("IVA1")].toDouble(), 21);
    EXPECT_DOUBLE_EQ(c[QStringLiteral("BASE2")].toDouble(), 3.05);
    EXPECT_DOUBLE_EQ(c[QStringLiteral("IVA2")].toDouble(), 10);
    EXPECT_TRUE(c[QStringLiteral("IVAINCL")].toBool());
    EXPECT_EQ(c[QStringLiteral("AGENTE")].toString(), QStringLiteral("LUISA"));
    const QList<QJsonObject> lineas = LineasDe(QStringLiteral("M   2600001"));
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_DOUBLE_EQ(lineas[0][QStringLiteral("CANTIDAD")].toDouble(), 3);
    EXPECT_DOUBLE_EQ(lineas[0][QStringLiteral("PRECIO")].toDouble(), 3);
    EXPECT_TRUE(lineas[0][QStringLiteral("VALESTOCK")].toBool());
    EXPECT_DOUBLE_EQ(lineas[1][QStringLiteral("PRECIO")].toDouble(), 3.35);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 7);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("5678")), 9);
}

// The customer's display, the cash drawer and the ticket printer on pseudo-terminals, byte for
// byte: "Nueva venta", each line read as it is added up, the total once the ticket is stored
// (F8), then the change, and the ticket printed with the amount tendered and the change; the
// drawer's command only once the ticket can be read by another reader. A store failing at any of
// its writes leaves the drawer shut and the display without a total.
TEST_F(VMostradores, TheDisplayShowsEachLineThenTheTotalAndTheDrawerOpensOnlyAfterTheCommit)
{
    pruebas::CapturaMensajes mensajes;
    pruebas::ParPty visor, cajon, impresora;
    ASSERT_TRUE(visor.valido() && cajon.valido() && impresora.valido());
    pruebas::TablaPuertosDePrueba puertos;
    puertos.Asignar(QStringLiteral("COM1"), impresora.ruta());
    puertos.Asignar(QStringLiteral("COM2"), visor.ruta(), QStringLiteral("9600,n,8,1"));
    puertos.Asignar(QStringLiteral("COM4"), cajon.ruta(), QStringLiteral("9600,n,8,1"));
    OpcionesDM.Visor = TVisorCliente{true, QStringLiteral("COM2"), QStringLiteral("2 x 20")};
    OpcionesDM.UsarCajon = {};
    OpcionesDM.UsarCajon[3] = true; // tickets
    OpcionesDM.PuertoCajon = QStringLiteral("COM4");
    const QByteArray orden("\x1bp\x00<\xf0", 5);
    OpcionesDM.ComandoCajon = orden;
    OpcionesDM.IvaIncluidoMostrador = true;
    QTemporaryDir local; // the printers keep their format choices in the program folder
    DirLocal = local.path() + u'/';
    // The ticket format: a text format on COM1, a line of 20 for each of number, total, amount
    // tendered and change.
    {
        QString objetos;
        const char *codigos[] = {"NUM", "TOTAL_DOC", "ENT", "CAM"};
        for (int i = 0; i < 4; ++i)
            objetos += QStringLiteral("[Objeto%1]\nBanda=0\nTipo=2\nCampo=%2\nPosX=0\nPosY=%3\n"
                                      "TamX=20\nTamY=1\n")
                           .arg(i + 1)
                           .arg(QString::fromLatin1(codigos[i]))
                           .arg(i);
        QFile f(DirDatos + QStringLiteral("Tique.fmt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Documento]\nFormato=Formato\nEtiquetas=0\nTexto=1\nPuerto=COM1\n"
                 "PapelAncho=20\nPapelAlto=5\nSaltoPágina=0\nIlimitado=1\n[Banda0]\nAlto=4\n"
                 "[Banda1]\nAlto=1\n[Banda2]\nAlto=0\n" +
                 objetos)
                    .toUtf8());
    }
    // The company's record, which the printed header reads.
    if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
        db::createTable(DirRed, EstructuraEMPRESA());
    {
        db::Table empresa;
        empresa.open(DirRed, QStringLiteral("EMPRESA.DBF"));
        empresa.append();
        empresa.fieldByName(QStringLiteral("CODIGO")).setAsString(EmpresaCodigo);
        empresa.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Panadería"));
        empresa.post();
    }
    CrearImpresores();
    struct Liberar {
        ~Liberar() { LiberarImpresores(); }
    } liberar;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);

    QByteArray alEmpezar, alLeer, cajonAntes, cajonTrasGuardar, visorTrasGuardar;
    qsizetype tiquesAlAbrirCajon = -1;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        alEmpezar = visor.Leer();
        for (int i = 0; i < 3; ++i)
            Escanear(e, QStringLiteral("0000000012345"));
        Escanear(e, QStringLiteral("0000000056781"));
        alLeer = visor.Leer();
        cajonAntes = cajon.Leer();
        // The change dialog comes up once the ticket is stored: 20,00 handed over.
        QTimer::singleShot(0, &e, [&] {
            ASSERT_TRUE(EsperarHasta(
                [] { return qobject_cast<TVCambio *>(QApplication::activeModalWidget()); }));
            auto *c = qobject_cast<TVCambio *>(QApplication::activeModalWidget());
            cajonTrasGuardar = cajon.Leer();
            tiquesAlAbrirCajon = Tiques().size();
            visorTrasGuardar = visor.Leer();
            c->EditEntrega->setText(QStringLiteral("20,00"));
            c->BtnAceptar->click();
        });
        // F8: stored, the change asked for, then the ticket printed with it.
        e.EditCopias->setValue(1);
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(&e, &f8);
    });
    v->Insertar();
    EXPECT_EQ(alEmpezar, QByteArray("\fNueva venta"));
    // The amount shown is the line's base put back with its VAT: 3,35 at 10 % is 3,05 + 0,31.
    EXPECT_EQ(alLeer, QByteArray("\fPan de pueblo") + QByteArray(21, ' ') + "  3,00" +
                          "\fPan de pueblo" + QByteArray(17, ' ') + "  x2  6,00" +
                          "\fPan de pueblo" + QByteArray(17, ' ') + "  x3  9,00" + "\fLibreta" +
                          QByteArray(27, ' ') + "  3,36");
    EXPECT_TRUE(cajonAntes.isEmpty());
    EXPECT_EQ(cajonTrasGuardar, orden);
    EXPECT_EQ(tiquesAlAbrirCajon, 1);
    EXPECT_EQ(visorTrasGuardar,
              QByteArray("\fTotal") + QByteArray(15, ' ') + QByteArray(9, ' ') + "12,35 Euros");
    // The tendered amount as its edit shows it, with its currency.
    EXPECT_EQ(visor.Leer(), QByteArray("\fEntrega") + QByteArray(2, ' ') + "20,00 Euros" +
                                "Cambio" + QByteArray(4, ' ') + "7,65 Euros");
    EXPECT_TRUE(cajon.Leer().isEmpty());
    // The ticket as printed: number, total, tendered and change, then the lines' band (empty in
    // this format) and the end of the job.
    EXPECT_EQ(impresora.Leer(), QByteArray("2600001\r\n12,35\r\n20,00\r\n7,65\r\n\r\n\r\n\r\n"));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();

    // The next ticket's store fails at each of its writes in turn (a full disk): the till stays
    // open, nothing is stored, the drawer stays shut and the display shows no total; then it goes.
    int fallos = 0;
    bool guardado = false;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        e.CheckCambio->setChecked(false);
        PonerLineas(e, {{"5678", "Libreta", "", "", "2", "3,35", "0", "10"}});
        visor.Leer();
        for (int bien = 0; bien < 500 && e.isVisible(); ++bien) {
            mensajes.textos.clear();
            {
                db::WriteFault fallo(bien, db::WriteFault::Kind::Fail, true);
                e.BtnAceptar->click();
            }
            if (!e.isVisible())
                break;
            ++fallos;
            ASSERT_FALSE(mensajes.textos.isEmpty()) << "write " << bien;
            ASSERT_EQ(Tiques().size(), 1) << "write " << bien;
            ASSERT_DOUBLE_EQ(Stock(QStringLiteral("5678")), 9) << "write " << bien;
            ASSERT_TRUE(cajon.Leer(20).isEmpty()) << "write " << bien;
            ASSERT_FALSE(visor.Leer(20).contains("Total")) << "write " << bien;
        }
        guardado = !e.isVisible();
    });
    v->Insertar();
    EXPECT_TRUE(guardado);
    EXPECT_GT(fallos, 3);
    EXPECT_EQ(Tiques().size(), 2);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("5678")), 7);
    EXPECT_EQ(cajon.Leer(), orden);
    EXPECT_EQ(visor.Leer(),
              QByteArray("\fTotal") + QByteArray(15, ' ') + QByteArray(10, ' ') + "6,70 Euros");
}

TEST_F(VMostradores, RefusedTicketsKeepTheTillOpenWithNothingStored)
{
    pruebas::CapturaMensajes mensajes;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    struct Caso {
        const char *nombre;
        QList<Linea> lineas;
        const char *mensaje;
    };
    const QList<Caso> casos = {
        {"cuarto tipo",
         {{"1234", "A", "", "", "1", "1", "0", "4"},
          {"1234", "B", "", "", "1", "1", "0", "10"},
          {"1234", "C", "", "", "1", "1", "0", "21"},
          {"1234", "D", "", "", "1", "1", "0", "7"}},
         "Tres IVAS son el máximo por venta."},
        {"3000,01",
         {{"1234", "A", "", "", "1", "3000,01", "0", "0"}},
         "El tique es de más de 3.000 euros."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        mensajes.textos.clear();
        bool abierto = false;
        AlEditar(v->EdMos, [&](TEdMos &e) {
            PonerLineas(e, caso.lineas);
            e.BtnAceptar->click();
            abierto = e.isVisible();
        });
        v->Insertar();
        EXPECT_TRUE(abierto);
        EXPECT_TRUE(mensajes.textos.contains(QString::fromUtf8(caso.mensaje)))
            << mensajes.textos.join(u'\n').toStdString();
        EXPECT_TRUE(Tiques().isEmpty());
        EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 10);
    }
    // 3.000,00 goes.
    Vender(v, {{"1234", "A", "", "", "1", "3000", "0", "0"}});
    EXPECT_EQ(Tiques().size(), 1) << mensajes.textos.join(u'\n').toStdString();
}

TEST_F(VMostradores, ATypedNumberOpensItsTicketAndAnInvoicedOneDeletedKeepsOrRestoresTheStock)
{
    pruebas::CapturaMensajes mensajes(mrYes);
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    Vender(v, {{"1234", "Pan", "", "", "2", "3", "0", "21"}});
    Vender(v, {{"5678", "Libreta", "", "", "1", "3,35", "0", "10"}});
    ASSERT_EQ(Tiques().size(), 2) << mensajes.textos.join(u'\n').toStdString();

    QString codigo;
    bool editando = false;
    int pitidos = 0;
    const auto anteriorPitido = FijarPitido([&pitidos] { ++pitidos; });
    AlEditar(v->EdMos, [&](TEdMos &e) {
        Enfocar(e.EditNUMERO);
        e.EditNUMERO->setText(QStringLiteral("2600001"));
        Enfocar(e.EditFECHA);
        codigo = e.GridCont->Cells(1, e.GridCont->FixedRows());
        editando = e.Tabla.state() == db::Table::State::Edit;
    });
    v->Insertar();
    FijarPitido(anteriorPitido);
    EXPECT_EQ(pitidos, 1); // the typed number's ticket is opened after a beep
    EXPECT_EQ(codigo, QStringLiteral("1234"));
    EXPECT_TRUE(editando);
    EXPECT_EQ(Tiques().size(), 2);

    // Both invoiced; the first deleted keeping its sale, the second putting its stock back.
    for (int i = 0; i < 2; ++i) {
        v->Tabla.first();
        v->Tabla.moveBy(i);
        v->ConmutarFacturado();
    }
    for (const QJsonValue &t : Tiques())
        EXPECT_TRUE(t.toObject()[QStringLiteral("FACTURADO")].toBool());
    v->Tabla.first();
    v->Borrar(false);
    EXPECT_TRUE(mensajes.textos.contains(TEdMos::TextoConservarVenta));
    EXPECT_EQ(LineasDe(QStringLiteral("S")).size(), 1);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 8);
    pruebas::CapturaMensajes no(mrNo);
    v->Tabla.first();
    v->Borrar(false);
    EXPECT_TRUE(Tiques().isEmpty());
    EXPECT_EQ(LineasDe(QStringLiteral("S")).size(), 1);
    EXPECT_TRUE(LineasDe(QStringLiteral("M")).isEmpty());
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("5678")), 10);
}

TEST_F(VMostradores, InvoicingRefusesAnInvoicedTicketAndAPastedTicketOpensWithItsLines)
{
    pruebas::CapturaMensajes mensajes;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    QStringList llamadas;
    TServiciosDocumentos s;
    s.Facturar = [&](int tipo, const QString &numero) {
        llamadas << QStringLiteral("F%1:%2").arg(tipo).arg(numero.trimmed());
    };
    FijarServiciosDocumentos(s);
    // An empty table: no duplicate, nothing to invoice.
    v->ImprimirDuplicado();
    v->Facturar();
    EXPECT_TRUE(llamadas.isEmpty());

    Vender(v, {{"1234", "Pan", "", "", "2", "3", "0", "21"}});
    v->Tabla.first();
    std::unique_ptr<QMimeData> fila(v->DBGrid1->DatosArrastre());
    ASSERT_TRUE(fila);
    EXPECT_FALSE(v->AceptaArrastre(fila.get(), 5));
    v->Facturar();
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("F3:2600001")});
    v->ConmutarFacturado();
    llamadas.clear();
    v->Facturar();
    EXPECT_FALSE(v->AceptaArrastre(fila.get(), 3));
    v->SoltarEnBoton(fila.get(), 3);
    EXPECT_TRUE(llamadas.isEmpty());
    v->MenuPopup();
    EXPECT_FALSE(v->Facturar1->isEnabled());

    // Copy and paste: the next number, the pasted lines in the grid.
    v->Copiar();
    QString numero;
    QStringList codigos;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        numero = e.EditNUMERO->text();
        for (int f = e.GridCont->FixedRows(); f < e.GridCont->RowCount(); ++f)
            codigos << e.GridCont->Cells(1, f) + u'|' + e.GridCont->Cells(ColCantidad, f);
        e.CheckCambio->setChecked(false);
        e.BtnAceptar->click();
    });
    v->Pegar(true);
    EXPECT_EQ(numero, QStringLiteral("2600002"));
    EXPECT_EQ(codigos, QStringList{QStringLiteral("1234|2")});
    EXPECT_EQ(Tiques().size(), 2) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(LineasDe(QStringLiteral("M   2600002")).size(), 1);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 6);
}

// "Facilitar tiques seguidos": each ticket stored opens the next in the till, which stays up
// between them; the browse behind it gets each ticket's row at once and stands on it.
TEST_F(VMostradores, ConsecutiveTicketsFollowInTheOpenTillAndTheBrowseStandsOnEachNewRow)
{
    pruebas::CapturaMensajes mensajes;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    Vender(v, {{"1234", "Pan", "", "", "1", "3", "0", "21"}});
    db::TableModel *modelo = v->DBGrid1->Modelo();
    ASSERT_EQ(modelo->rowCount(), 1);

    OpcionesDM.TiquesSeguidos = true;
    pruebas::EventosContados ocultaciones(QEvent::Hide);
    QStringList vistos;
    int ocultado = -1;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        e.installEventFilter(&ocultaciones);
        e.CheckCambio->setChecked(false);
        for (const char *codigo : {"1234", "5678"}) {
            const QString numero = e.EditNUMERO->text();
            PonerLineas(e, {{codigo, "Artículo", "", "", "1", "3", "0", "21"}});
            e.BtnAceptar->click();
            QCoreApplication::processEvents();
            // The browse has the new row at once, and goes to it once the till is left alone.
            const int filas = modelo->rowCount();
            const int antes = modelo->currentRow();
            EsperarHasta([&] { return modelo->currentRow() != antes; });
            const int fila = modelo->currentRow();
            db::Table *r = fila >= 0 ? modelo->recordAt(fila) : nullptr;
            vistos << numero + u'>' + e.EditNUMERO->text() + u'|' +
                          QString::number(modelo->rowCount()) + u'|' + QString::number(fila) +
                          u'|' +
                          (r ? r->fieldByName(QStringLiteral("NUMERO")).asString().trimmed()
                             : QString()) +
                          u'|' + QString::number(ContarFilasDatos(*e.GridCont)) + u'|' +
                          QString::number(filas) + u'|' + QString::number(antes) +
                          (e.isVisible() ? QString() : QStringLiteral("|cerrado"));
        }
        ocultado = ocultaciones.veces;
    });
    v->Insertar();
    EXPECT_EQ(ocultado, 0);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("2600002>2600003|2|1|2600002|1|2|0"),
                                   QStringLiteral("2600003>2600004|3|2|2600003|1|3|1")}))
        << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Tiques().size(), 3);
    EXPECT_EQ(LineasDe(QStringLiteral("M   2600003")).size(), 1);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("5678")), 9);
    // The browse, back in front, still stands on the last ticket stored.
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("NUMERO")).asString().trimmed(),
              QStringLiteral("2600003"));
    EXPECT_EQ(modelo->currentRow(), 2);
}

// Another workstation's till sells the same article between two tickets of a till that keeps
// its lines and stock tables open from one ticket to the next: the next ticket is stored under
// its own number with its own lines, and the stock is down by exactly what both tills sold.
TEST_F(VMostradores, AnotherTillSellingBetweenTwoTicketsOfAnOpenTillLeavesTheStockExact)
{
    pruebas::CapturaMensajes mensajes;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    const double art1 = Stock(QStringLiteral("ART1"));
    OpcionesDM.TiquesSeguidos = true;
    QStringList numeros, otro;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        e.CheckCambio->setChecked(false);
        numeros << e.EditNUMERO->text();
        PonerLineas(e, {{"ART1", "Camisa", "", "", "1", "9", "0", "21"},
                        {"1234", "Pan", "", "", "1", "3", "0", "21"}});
        e.BtnAceptar->click();
        QCoreApplication::processEvents();
        // Five tickets of three ART1 each, from another process.
        Puesto puesto(QStringLiteral(DOCWORKER_PATH),
                      {QStringLiteral("tiques"), raiz_.raiz(), QStringLiteral("00001"),
                       QStringLiteral("5"), QStringLiteral("B")});
        otro = puesto.Terminar(120000).filter(QStringLiteral("tique B "));
        numeros << e.EditNUMERO->text();
        PonerLineas(e, {{"ART1", "Camisa", "", "", "2", "9", "0", "21"}});
        e.BtnAceptar->click();
        QCoreApplication::processEvents();
    });
    v->Insertar();
    ASSERT_EQ(otro.size(), 5) << otro.join(u'\n').toStdString();
    const QJsonArray tiques = Tiques();
    QStringList guardados;
    for (const QJsonValue &t : tiques)
        guardados << t.toObject()[QStringLiteral("NUMERO")].toString().trimmed();
    EXPECT_EQ(guardados.size(), 7) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(QSet<QString>(guardados.begin(), guardados.end()).size(), 7);
    // The till's second ticket took the number after the other till's: it proposed 2600002,
    // which the other had stored meanwhile.
    EXPECT_EQ(numeros.first(), QStringLiteral("2600001"));
    const QString segundo = guardados.last();
    EXPECT_EQ(segundo, QStringLiteral("2600007"));
    EXPECT_EQ(LineasDe(QStringLiteral("M   2600001")).size(), 2);
    const QList<QJsonObject> lineas = LineasDe(QStringLiteral("M   ") + segundo);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_DOUBLE_EQ(lineas.first()[QStringLiteral("CANTIDAD")].toDouble(), 2);
    for (const QString &n : guardados)
        if (n != QStringLiteral("2600001") && n != segundo)
            EXPECT_EQ(LineasDe(QStringLiteral("M   ") + n).size(), 2) << n.toStdString();
    EXPECT_EQ(dbfread::Leer(DirDatos, QStringLiteral("CONTENI1")).size(), 13);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), art1 - 1 - 15 - 2);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("1234")), 9);
    // The till closed: nothing of it holds the stock tables.
    EXPECT_FALSE(DM1->TablaEntSal.isOpen());
}

// The next ticket after an exempt one of another seller, VAT not included: its header shows its
// own values, typed into (not the stored ticket's, nor read-only), and its first line takes the
// general rate, the exempt box being clear again when the line is laid.
TEST_F(VMostradores, TheNextTicketShowsItsOwnHeaderAfterAnExemptTicket)
{
    pruebas::CapturaMensajes mensajes;
    TVMostradores *v = Abrir();
    ASSERT_TRUE(v);
    OpcionesDM.UltimoVendedor = QStringLiteral("LUISA");
    OpcionesDM.IvaIncluidoMostrador = true;
    OpcionesDM.TiquesSeguidos = true;
    QStringList vistos;
    AlEditar(v->EdMos, [&](TEdMos &e) {
        e.CheckCambio->setChecked(false);
        e.EditAGENTE->setFocus();
        e.EditAGENTE->selectAll();
        QTest::keyClicks(e.EditAGENTE, QStringLiteral("PEPE"));
        e.CheckIVAINCL->click();
        e.CheckEXENTO->click();
        PonerLineas(e, {{"1234", "Pan", "", "", "1", "3", "0", "0"}});
        e.BtnAceptar->click();
        QCoreApplication::processEvents();
        const int fila = e.GridCont->FixedRows();
        vistos << e.EditAGENTE->text().trimmed()
               << (e.EditAGENTE->isReadOnly() ? QStringLiteral("solo lectura")
                                              : QStringLiteral("editable"))
               << (e.CheckEXENTO->isChecked() ? QStringLiteral("exento") : QStringLiteral("-"))
               << (e.CheckIVAINCL->isChecked() ? QStringLiteral("incl") : QStringLiteral("-"))
               << e.GridCont->Cells(ColIVA, fila)
               << (e.EditFECHA->isReadOnly() ? QStringLiteral("solo lectura")
                                             : QStringLiteral("editable"));
    });
    v->Insertar();
    ASSERT_EQ(Tiques().size(), 1) << mensajes.textos.join(u'\n').toStdString();
    const QJsonObject tique = Tiques()[0].toObject();
    EXPECT_TRUE(tique[QStringLiteral("EXENTO")].toBool());
    EXPECT_EQ(tique[QStringLiteral("AGENTE")].toString(), QStringLiteral("PEPE"));
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("PEPE"), QStringLiteral("editable"),
                                   QStringLiteral("-"), QStringLiteral("-"),
                                   FormatoCantidad(TiposIVA[3].IVA), QStringLiteral("editable")}))
        << mensajes.textos.join(u'\n').toStdString();
}

// The change dialog: OK only while the tendered amount covers the total; 20,00 on 12,35 gives
// 7,65; Escape returns nothing.
TEST_F(VMostradores, TheChangeDialogAcceptsNoTenderedAmountBelowTheTotal)
{
    TVCambio c;
    double cambio = -1, entregado = -1;
    QTimer::singleShot(0, &c, [&c] {
        EsperarHasta([&c] { return c.isVisible(); });
        c.EditEntrega->setText(QStringLiteral("12"));
        EXPECT_FALSE(c.BtnAceptar->isEnabled());
        EXPECT_EQ(c.LabelCambio->text(), QStringLiteral("0,00"));
        c.EditEntrega->setText(QStringLiteral("20"));
        EXPECT_TRUE(c.BtnAceptar->isEnabled());
        EXPECT_EQ(c.LabelCambio->text(), QStringLiteral("7,65"));
        c.BtnAceptar->click();
    });
    EXPECT_TRUE(c.OfrecerCambio(moEuros, QString(), 12.35, cambio, entregado));
    EXPECT_DOUBLE_EQ(entregado, 20);
    EXPECT_DOUBLE_EQ(cambio, 7.65);
    QTimer::singleShot(0, &c, [&c] {
        EsperarHasta([&c] { return c.isVisible(); });
        c.reject();
    });
    EXPECT_FALSE(c.OfrecerCambio(moEuros, QString(), 12.35, cambio, entregado));
    EXPECT_DOUBLE_EQ(entregado, 0);
    EXPECT_DOUBLE_EQ(cambio, 0);
}
