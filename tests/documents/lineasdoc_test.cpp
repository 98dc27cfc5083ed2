// The store of a document's lines, stock and instalments on temporary companies (with sizes and
// colours, with batches, with neither), read back by python3-dbfread; the checks of a lines grid.
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "comprobaciones_prueba.h"
#include "dbfread.h"
#include "documentos_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

using namespace docprueba;

namespace {

// A company of the mode with DM1 in place for the test's lifetime.
class Empresa {
public:
    // DM1 is switched before the tables are created; the destructor restores the former pointer
    // before dm_ is destroyed.
    explicit Empresa(Modo m) : modo(m)
    {
        anterior_ = DM1;
        DM1 = &dm_;
        CrearTablas(m);
    }
    ~Empresa() { DM1 = anterior_; }
    Modo modo;

private:
    // Declared before dm_, so the temporary root exists when TDM1 is built and is still there when
    // it is destroyed.
    RaizDePrueba raiz_;
    TDM1 dm_;
    TDM1 *anterior_ = nullptr;
};

// Builds an article line whose size and colour, or batch and expiry, come from the initial stock
// rows of the mode. variante picks among the rows with the same code, 0 being the first. In the
// mode without either, both key fields stay empty.
Linea Articulo(const char *codigo, const char *cantidad, Modo m, int variante = 0)
{
    Linea l;
    l.codigo = QString::fromLatin1(codigo);
    l.concepto = QStringLiteral("Artículo ") + l.codigo;
    l.cantidad = QString::fromLatin1(cantidad);
    // Typed with a decimal comma, as in the grid; the stored PRECIO is checked as 10.5.
    l.precio = QStringLiteral("10,5");
    l.descuento = QStringLiteral("0");
    l.iva = QStringLiteral("21");
    // The && counts variante down only on rows whose code matches. For ART1 with variante 1, the
    // first ART1 row sees 1 and leaves 0, and the second sees 0 and is taken.
    for (const Inicial &i : Iniciales(m))
        if (QString::fromLatin1(i.codigo) == l.codigo && variante-- == 0) {
            if (m == Tallas) {
                // The initial key joins both parts: four characters of size, then the colour.
                l.clave = QString::fromLatin1(i.clave).left(4);
                l.caducidadOColor = QString::fromLatin1(i.clave).mid(4);
            } else if (m == Lotes) {
                l.clave = QString::fromLatin1(i.clave);
                l.caducidadOColor = QString::fromLatin1(i.caducidad);
            }
            break;
        }
    return l;
}

// Code, quantity, price, discount and IVA stay empty, which is what makes the line a comment. The
// text is read as UTF-8 because it may carry accents.
Linea Comentario(const char *texto)
{
    Linea l;
    l.concepto = QString::fromUtf8(texto);
    return l;
}

// Gives the "Importe" row plus n instalments that share 30: two of "15.00" for n = 2, three of
// "10.00" for n = 3. With n = 0 only the first row remains and the division is not reached. Days
// run from 11 April, so n above 20 would leave the month.
TFilasPlazos Plazos(int n)
{
    TFilasPlazos p{{QStringLiteral("1"), QStringLiteral("14/03/2026"), QStringLiteral("Importe"),
                    QStringLiteral("-30")}};
    for (int i = 1; i <= n; ++i)
        p.append({QString(), QStringLiteral("%1/04/2026").arg(10 + i),
                  QStringLiteral("Plazo nº %1").arg(i), QString::number(30.0 / n, 'f', 2)});
    return p;
}

QStringList Conceptos(const QList<QJsonObject> &filas, const char *campo = "CONCEPTO")
{
    QStringList r;
    for (const QJsonObject &o : filas)
        r.append(o[QString::fromLatin1(campo)].toString());
    return r;
}

} // namespace

// ---- Kinds and keys ----

TEST(TiposDocumento, EachKindHasItsTableLetterStockAndNumberings)
{
    // A -1 in impresor or correo means that the kind has no number there, and the reverse lookup
    // is skipped for it.
    struct Caso {
        int tipo;
        const char *base;
        char letra;
        TSentidoStock stock;
        const char *palabra, *nombre;
        int impresor, correo, listado;
    };
    const Caso casos[] = {
        {0, "INGRESO", 'F', ssSalida, "fra.", "factura", tiFacturas, tcFactura, elIngresos},
        {1, "ALBARAN", 'A', ssSalida, "alb.", "albaran", tiAlbaranes, tcAlbaran, elAlbaranes},
        {2, "PRESUPU", 'P', ssNinguno, "pre.", "presupuesto", tiPresupuestos, tcPresupuesto,
         elPresupuestos},
        {3, "MOSTRAD", 'M', ssSalida, "", "", tiTiques, -1, elMostrador},
        {4, "GASTOS", 'G', ssEntrada, "fra.", "factura", -1, -1, elGastos},
        {5, "PEDIDOS", 'D', ssEntrada, "ped.", "pedido", tiPedidos, tcPedido, elPedidos},
    };
    RaizDePrueba raiz;
    // With activity 1 the table names end in 2, as checked below; the store tests leave the
    // activity alone and read the tables ending in 1.
    RaizDePrueba::FijarActividad(1);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.base);
        const TTipoDocumento &t = TipoDocumento(c.tipo);
        EXPECT_EQ(int(t.Tipo), c.tipo);
        EXPECT_EQ(t.Base, QString::fromLatin1(c.base));
        EXPECT_EQ(t.Letra, QChar(c.letra));
        EXPECT_EQ(t.Stock, c.stock);
        EXPECT_EQ(t.PalabraPlazos, QString::fromLatin1(c.palabra));
        EXPECT_EQ(t.NombreTipo, QString::fromLatin1(c.nombre));
        EXPECT_EQ(t.Impresor, c.impresor);
        EXPECT_EQ(t.Correo, c.correo);
        EXPECT_EQ(int(t.Listado), c.listado);
        // The lookups are compared by address: they must give the very entry that TipoDocumento
        // returns, not an equal copy.
        EXPECT_EQ(TipoDeLetra(QChar(c.letra)), &t);
        EXPECT_EQ(TipoDeListado(c.listado), &t);
        if (c.impresor >= 0) {
            EXPECT_EQ(TipoDeImpresor(c.impresor), &t);
        }
        if (c.correo >= 0) {
            EXPECT_EQ(TipoDeCorreo(c.correo), &t);
        }
        EXPECT_EQ(TablaCabecera(c.tipo), QString::fromLatin1(c.base) + QStringLiteral("2.DBF"));
        // Only the kinds that bring stock in, G and D, count as entry letters.
        EXPECT_EQ(LetraDeEntrada(QChar(c.letra)), c.stock == ssEntrada);
    }
    // A letter or number that belongs to no kind gives null, and LetraDeEntrada gives false.
    EXPECT_EQ(TipoDeLetra(u'S'), nullptr);
    EXPECT_FALSE(LetraDeEntrada(u'S'));
    EXPECT_EQ(TipoDeImpresor(5), nullptr);
    EXPECT_EQ(TipoDeCorreo(4), nullptr);
    EXPECT_EQ(TablaLineas(), QStringLiteral("CONTENI2.DBF"));
    EXPECT_EQ(TablaPlazos(), QStringLiteral("PLAZOS2.DBF"));
}

TEST(ClavesDocumento, KeysPadTheNumberSoThatTwentyFiveNeverReadsTwoHundredFifty)
{
    struct Caso {
        char letra;
        const char *serie, *numero;
        const char *numeroDoc, *prefijo, *linea3, *referencia;
    };
    // The series is padded or cut to three characters: "B" gives "B  2600001" and "XYZW" gives
    // "XYZ1". The line prefix is the letter and that number padded to 11, so "F   25     " cannot
    // match a line of "F   250    ". Four digits of line number follow. The instalment reference
    // has no padding, so it has to be compared whole.
    const Caso casos[] = {
        {'F', "", "25", "   25", "F   25     ", "F   25     0003", "F   25"},
        {'F', "", "250", "   250", "F   250    ", "F   250    0003", "F   250"},
        {'A', "B", "2600001", "B  2600001", "AB  2600001", "AB  26000010003", "AB  2600001"},
        {'G', "XYZW", "1", "XYZ1", "GXYZ1      ", "GXYZ1      0003", "GXYZ1"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numeroDoc);
        const QString numero =
            NumeroDocumento(QString::fromLatin1(c.serie), QString::fromLatin1(c.numero));
        EXPECT_EQ(numero, QString::fromLatin1(c.numeroDoc));
        EXPECT_EQ(PrefijoLineas(QChar(c.letra), numero), QString::fromLatin1(c.prefijo));
        EXPECT_EQ(ClaveLinea(QChar(c.letra), numero, 3), QString::fromLatin1(c.linea3));
        EXPECT_EQ(ReferenciaPlazos(QChar(c.letra), numero), QString::fromLatin1(c.referencia));
    }
    EXPECT_EQ(ClaveLinea(u'F', QStringLiteral("   25"), 9999), QStringLiteral("F   25     9999"));
    // The line number has four digits, so 9999 is the last that fits and 10000 is refused instead
    // of widening the key.
    EXPECT_THROW(ClaveLinea(u'F', QStringLiteral("   25"), 10000), EQuantoria);
}

// ---- The store, kind by kind and mode by mode ----

class AlmacenDocumentos : public ::testing::TestWithParam<Modo> {};

// Each step starts from what the previous one left: 25 and 250 are stored, 25 is changed, then
// becomes 26, a new document gets 27, and 26 is deleted. The kinds share one company, and 250 and
// 27 of each kind stay behind, so the stock checks build up over the whole loop.
TEST_P(AlmacenDocumentos, StoreReloadChangeRenumberAndDeleteEveryKind)
{
    const Modo m = GetParam();
    Empresa empresa(m);
    pruebas::CapturaMensajes mensajes;
    for (int tipo = 0; tipo < NumeroTiposDocumento; ++tipo) {
        const TTipoDocumento &t = TipoDocumento(tipo);
        SCOPED_TRACE(t.Base.toStdString());
        const QString p25 = PrefijoLineas(t.Letra, QStringLiteral("   25"));
        // Counter documents are left out of the checks that expect instalment rows; the checks
        // that none remain run for them too.
        const bool conPlazos = tipo != tdMostrador;

        // Stored: 25 with five lines (a comment among them) and two instalments; 250 beside it
        // with one line and only its own instalment row.
        const QList<Linea> cinco{Articulo("ART1", "2", m), Comentario("Entrega parcial"),
                                 Articulo("ART2", "1", m), Articulo("ART1", "1", m, 1),
                                 Articulo("ART2", "2", m)};
        // The third argument is the number the document had before; empty means a new one. The
        // result is the number it was stored under.
        EXPECT_EQ(Guardar(tipo, QStringLiteral("   25"), QString(), Filas(cinco), Plazos(2)),
                  QStringLiteral("   25"));
        EXPECT_EQ(Guardar(tipo, QStringLiteral("   250"), QString(),
                          Filas({Articulo("ART1", "3", m)}), Plazos(0)),
                  QStringLiteral("   250"));
        // A snapshot of the file, so it has to be read again after a store or a deletion.
        QJsonArray conteni = Tabla(QStringLiteral("CONTENI1"));
        QList<QJsonObject> lineas = LineasDe(conteni, p25);
        ASSERT_EQ(lineas.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject &l = lineas[i];
            // Line numbers in the keys start at 1, not 0.
            EXPECT_EQ(l[QStringLiteral("RFALIN")].toString(),
                      ClaveLinea(t.Letra, QStringLiteral("   25"), i + 1));
            EXPECT_EQ(l[QStringLiteral("FECHA")].toString(), QStringLiteral("14/03/2026"));
            // Quotations move no stock, so their lines are stored with VALESTOCK false.
            EXPECT_EQ(l[QStringLiteral("VALESTOCK")].toBool(), t.Stock != ssNinguno);
            EXPECT_EQ(l[QStringLiteral("EURO")].toBool(), true);
            const bool comentario = i == 1;
            EXPECT_EQ(l[QStringLiteral("COMENTARIO")].toBool(), comentario);
            // A comment line stores nulls, not zeros, in its numbers, while the "0" discount of an
            // article line is a real value and must not be null.
            for (const char *n : {"CANTIDAD", "PRECIO", "DESCUENTO", "IVA"})
                EXPECT_EQ(l[QString::fromLatin1(n)].isNull(), comentario) << n << " line " << i;
            if (m == Tallas) {
                // CTC is 25 wide: 14 for the code, 4 for the size and the last 7 for the colour. A
                // comment line is compared with 25 blanks.
                EXPECT_EQ(AjustarCTC(l[QStringLiteral("CTC")].toString()),
                          comentario
                              ? QString(25, u' ')
                              : AjustarAncho(cinco[i].codigo, 14) +
                                    AjustarAncho(cinco[i].clave, 4) + cinco[i].caducidadOColor);
            }
            if (m == Lotes) {
                EXPECT_EQ(l[QStringLiteral("LOTE")].toString(), cinco[i].clave);
                if (comentario) {
                    // The comment has no expiry, so the date must be null; its batch is compared
                    // as empty text above.
                    EXPECT_TRUE(l[QStringLiteral("CADUCIDAD")].isNull());
                } else {
                    EXPECT_EQ(l[QStringLiteral("CADUCIDAD")].toString(), cinco[i].caducidadOColor);
                }
            }
        }
        EXPECT_EQ(lineas[0][QStringLiteral("CANTIDAD")].toDouble(), 2);
        EXPECT_EQ(lineas[0][QStringLiteral("PRECIO")].toDouble(), 10.5);
        EXPECT_EQ(LineasDe(conteni, PrefijoLineas(t.Letra, QStringLiteral("   250"))).size(), 1);
        QJsonArray plazos = Tabla(QStringLiteral("PLAZOS1"));
        if (conPlazos) {
            EXPECT_EQ(Conceptos(PlazosDe(plazos, QString(t.Letra) + QStringLiteral("   25"))),
                      (QStringList{QStringLiteral("Importe"), QStringLiteral("Plazo nº 1"),
                                   QStringLiteral("Plazo nº 2")}));
            // Plazos(0) still carries its "Importe" row, hence one row and not none.
            EXPECT_EQ(PlazosDe(plazos, QString(t.Letra) + QStringLiteral("   250")).size(), 1);
        }
        ComprobarStock(m);

        // Reloaded into a grid: number 25 reads its own five lines only.
        {
            db::Table tabla;
            TFilasTexto rejilla;
            ASSERT_TRUE(CargarLineasDocumento(tabla, rejilla, t.Letra, QStringLiteral("   25")));
            // The loader must hand the table back closed, so that no cursor stays open on the
            // lines.
            EXPECT_FALSE(tabla.isOpen());
            TFilasTexto esperada = Filas(cinco);
            // Row 1 is the comment, and the expected grid gets the normalized form in which it
            // should come back.
            NormalizarLineaComentario(esperada, 1, true);
            EXPECT_EQ(rejilla.size(), 5);
            // Cells that read as a number other than zero are compared by value, so "10,5" and
            // "10,50" are equal; those that read as zero, such as a text, are compared as written.
            // Column 0 is not compared.
            for (int i = 0; i < rejilla.size(); ++i)
                for (int c = 1; c <= ColIVA; ++c)
                    EXPECT_EQ(TextoAReal(CeldaDe(rejilla, i, c)) == 0
                                  ? CeldaDe(rejilla, i, c)
                                  : QString::number(TextoAReal(CeldaDe(rejilla, i, c))),
                              TextoAReal(CeldaDe(esperada, i, c)) == 0
                                  ? CeldaDe(esperada, i, c)
                                  : QString::number(TextoAReal(CeldaDe(esperada, i, c))))
                        << "row " << i << " column " << c;
            TFilasTexto intacta{{QStringLiteral("x")}};
            // Number 2 does not exist, though 25 begins with the same digit. The loader must
            // return false and leave the caller's grid untouched.
            EXPECT_FALSE(CargarLineasDocumento(tabla, intacta, t.Letra, QStringLiteral("   2")));
            EXPECT_EQ(intacta, (TFilasTexto{{QStringLiteral("x")}}));
        }

        // Changed: the five lines stored as three (lines 4 and 5 undone and deleted), and the
        // instalments rewritten in grid order.
        const QList<Linea> tres{Articulo("ART2", "4", m), Comentario("Sólo comentario"),
                                Articulo("ART1", "1", m)};
        TFilasPlazos nuevos = Plazos(3);
        // Swapping the first and third instalments puts their dates in descending order, so the
        // check below shows that the rows keep the grid's order and are not sorted by date.
        std::swap(nuevos[1], nuevos[3]);
        // The same number as new and as previous changes the document in place.
        Guardar(tipo, QStringLiteral("   25"), QStringLiteral("   25"), Filas(tres), nuevos);
        conteni = Tabla(QStringLiteral("CONTENI1"));
        EXPECT_EQ(Conceptos(LineasDe(conteni, p25)),
                  (QStringList{QStringLiteral("Artículo ART2"), QStringLiteral("Sólo comentario"),
                               QStringLiteral("Artículo ART1")}));
        if (conPlazos) {
            EXPECT_EQ(Conceptos(PlazosDe(Tabla(QStringLiteral("PLAZOS1")),
                                         QString(t.Letra) + QStringLiteral("   25"))),
                      (QStringList{QStringLiteral("Importe"), QStringLiteral("Plazo nº 3"),
                                   QStringLiteral("Plazo nº 2"), QStringLiteral("Plazo nº 1")}));
        }
        ComprobarStock(m);

        // Renumbered to 26: lines and instalments move, nothing stays under 25.
        Guardar(tipo, QStringLiteral("   26"), QStringLiteral("   25"), Filas(tres), Plazos(1));
        conteni = Tabla(QStringLiteral("CONTENI1"));
        EXPECT_EQ(LineasDe(conteni, p25).size(), 0);
        EXPECT_EQ(LineasDe(conteni, PrefijoLineas(t.Letra, QStringLiteral("   26"))).size(), 3);
        plazos = Tabla(QStringLiteral("PLAZOS1"));
        EXPECT_EQ(PlazosDe(plazos, QString(t.Letra) + QStringLiteral("   25")).size(), 0);
        if (conPlazos) {
            // The "Importe" row and the single instalment of Plazos(1).
            EXPECT_EQ(PlazosDe(plazos, QString(t.Letra) + QStringLiteral("   26")).size(), 2);
        }
        ComprobarStock(m);

        // A new document proposed as 250, which is taken: renumbered, its lines under the number
        // it got.
        mensajes.textos.clear();
        const QString otro = Guardar(tipo, QStringLiteral("   250"), QString(),
                                     Filas({Articulo("ART2", "1", m)}), Plazos(1));
        // Not 251: the count goes on from 26, the number stored last, although the higher 250
        // exists.
        EXPECT_EQ(otro, QStringLiteral("   27")); // the last number counted up
        // The user is told once that the number has changed.
        EXPECT_EQ(mensajes.textos.size(), 1);
        EXPECT_EQ(LineasDe(Tabla(QStringLiteral("CONTENI1")), PrefijoLineas(t.Letra, otro)).size(),
                  1);
        ComprobarStock(m);

        // Deleted: header, lines and instalments gone, the stock back.
        Borrar(tipo, QStringLiteral("   26"));
        conteni = Tabla(QStringLiteral("CONTENI1"));
        EXPECT_EQ(LineasDe(conteni, PrefijoLineas(t.Letra, QStringLiteral("   26"))).size(), 0);
        EXPECT_EQ(
            PlazosDe(Tabla(QStringLiteral("PLAZOS1")), QString(t.Letra) + QStringLiteral("   26"))
                .size(),
            0);
        bool cabecera = false;
        // Looks for 26 in the kind's header table, INGRESO1 for invoices; the rows of 250 and 27
        // are still there and do not count.
        for (const QJsonValue &v : Tabla(t.Base + u'1'))
            cabecera |=
                v.toObject()[QStringLiteral("NUMERO")].toString() == QStringLiteral("   26");
        EXPECT_FALSE(cabecera);
        ComprobarStock(m);
    }
}

// Names each run after its mode instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Modos, AlmacenDocumentos, ::testing::Values(Ninguno, Tallas, Lotes),
                         [](const auto &info) { return std::string(NombreModo(info.param)); });

// ---- Failures leave the document as it was ----

namespace {

// Ends a wait for a locked record at its first pause, so the test neither shows a window nor
// waits.
class EsperaQueCancela final : public TEsperaBloqueo {
public:
    void Mostrar(const QString &) override {}
    // True tells the waiting code to give up.
    bool Pausa(int) override { return true; }
};

} // namespace

TEST(AlmacenDocumentosFallos,
     ACancelledWaitOrABadCellLeavesHeaderLinesInstalmentsAndStockAsTheyWere)
{
    Empresa empresa(Tallas);
    pruebas::CapturaMensajes mensajes;
    const TFabricaEspera anterior =
        FijarFabricaEspera([] { return std::make_unique<EsperaQueCancela>(); });
    // Stored while nothing is locked: this invoice is the state that the failures below must leave
    // intact, and the one they try to change.
    const QString numero = Guardar(tdIngresos, QStringLiteral("   7"), QString(),
                                   Filas({Articulo("ART1", "1", Tallas)}), Plazos(1));
    // Header, lines, instalments, articles and size-colour stock; the array in comprobar must keep
    // the same order and length, as the two are compared by index.
    const QJsonArray antes[] = {Tabla(QStringLiteral("INGRESO1")),
                                Tabla(QStringLiteral("CONTENI1")), Tabla(QStringLiteral("PLAZOS1")),
                                Tabla(QStringLiteral("ARTICULO")),
                                Tabla(QStringLiteral("TALLASYC"))};
    const auto comprobar = [&antes] {
        const QJsonArray despues[] = {
            Tabla(QStringLiteral("INGRESO1")), Tabla(QStringLiteral("CONTENI1")),
            Tabla(QStringLiteral("PLAZOS1")), Tabla(QStringLiteral("ARTICULO")),
            Tabla(QStringLiteral("TALLASYC"))};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(despues[i], antes[i]) << i;
        // Rolling back the data is not enough: no network lock may remain held either.
        EXPECT_FALSE(HayBloqueoRed());
    };
    // ART1 has to come first, so that its stock has already moved when the store reaches the
    // locked ART2 and there is something to undo.
    const TFilasTexto dos = Filas({Articulo("ART1", "2", Tallas), Articulo("ART2", "1", Tallas)});
    {
        // ART2's article row is held by another cursor: ART1 has moved when the wait for ART2
        // is cancelled.
        db::Table otro;
        AbrirEn(otro, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(otro.findKey({QStringLiteral("ART2")}));
        // Editing takes the record lock, which this cursor holds until it cancels below.
        otro.edit();
        // The failure is tried twice: as a new document, with an empty previous number, and as a
        // renumbering of the stored invoice to 8.
        for (const QString &anteriorNumero : {QString(), numero}) {
            SCOPED_TRACE(anteriorNumero.toStdString());
            try {
                Guardar(tdIngresos, QStringLiteral("   8"), anteriorNumero, dos, Plazos(2));
                // Reached only if Guardar returns without throwing.
                ADD_FAILURE() << "stored";
            } catch (const db::EngineError &e) {
                EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
            }
            // Compared while the other cursor still holds its row; that edit was never posted, so
            // the file does not show it.
            comprobar();
        }
        // Frees ART2, so that the cases below fail for their own cause and not because of the
        // lock.
        otro.cancel();
    }
    // A quantity that is no number, on the second line of a change of the stored invoice.
    TFilasTexto mala = dos;
    // The first line stays valid, so the error comes after a good one. The type of the exception
    // is left open.
    mala[1][ColCantidad] = QStringLiteral("dos");
    EXPECT_ANY_THROW(Guardar(tdIngresos, numero, numero, mala, Plazos(3)));
    comprobar();
    // A failure after the header's post and before the lines.
    EXPECT_THROW(Guardar(tdIngresos, QStringLiteral("   9"), QString(), dos, Plazos(1), {},
                         [] { throw EQuantoria(QStringLiteral("disco lleno")); }),
                 EQuantoria);
    comprobar();
    // The factory is process-wide, so the former one goes back for the tests that follow.
    FijarFabricaEspera(anterior);
}
