// The lines-grid services on a small company: the search inside documents' lines and instalments
// (plain and wildcard, accents, sizes, batches, number 25 beside 250), the e-mail address of a
// document's party (namesakes), the description of an article and the description word wrap.
#include "documents/servicioslineas.h"

#include "documentos_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

using namespace docprueba;

namespace {

// Member order carries the lifetimes: raiz_ is built before dm_ and destroyed after it. The
// destructor's body runs before any member goes, so DM1 is already back to its old value while dm_
// still exists, and the global never points at a dead object.
class Empresa {
public:
    explicit Empresa(Modo m)
    {
        // Saved before DM1 is overwritten; in the other order anterior_ would hold this object's
        // own dm_, and the destructor would leave DM1 pointing at it.
        anterior_ = DM1;
        DM1 = &dm_;
        CrearTablas(m);
    }
    ~Empresa() { DM1 = anterior_; }

private:
    RaizDePrueba raiz_;
    TDM1 dm_;
    TDM1 *anterior_ = nullptr;
};

// Only concepto is read as UTF-8, because it carries the accents. The two free slots depend on the
// mode: size and colour with Tallas, batch and expiry with Lotes, both empty otherwise. The price
// "10,5" is itself one of the searched texts, so changing it here breaks that case.
Linea LineaDe(const char *codigo, const char *concepto, const char *clave, const char *otra)
{
    Linea l;
    l.codigo = QString::fromLatin1(codigo);
    l.concepto = QString::fromUtf8(concepto);
    l.clave = QString::fromLatin1(clave);
    l.caducidadOColor = QString::fromLatin1(otra);
    l.cantidad = QStringLiteral("2");
    l.precio = QStringLiteral("10,5");
    l.descuento = QStringLiteral("0");
    l.iva = QStringLiteral("21");
    return l;
}

// Both text parameters get the same folded text, so these cases cannot tell one from the other; a
// test of their difference must call the object directly.
bool Busca(TBuscarEnContenido &b, const char *numero, const char *texto, bool comodin = false)
{
    const QString t = QString::fromUtf8(texto);
    return b(QString::fromLatin1(numero), NormalizarBusqueda(t), NormalizarBusqueda(t), comodin);
}

} // namespace

TEST(TBuscarEnContenido, FindsTextsInTheDocumentsLinesAndInstalments)
{
    // One set of cases serves the three modes; those on sizes and batches take their expected
    // result from m.
    for (Modo m : {Ninguno, Tallas, Lotes}) {
        SCOPED_TRACE(NombreModo(m));
        Empresa empresa(m);
        const char *clave = m == Tallas ? "M   " : m == Lotes ? "L1" : "";
        const char *otra = m == Tallas ? "0FF0000" : m == Lotes ? "01/03/2030" : "";
        const TFilasPlazos plazos = {{QStringLiteral("1"), QStringLiteral("14/03/2026"),
                                      QStringLiteral("Importe fra. 25"), QStringLiteral("-25,41")},
                                     {QString(), QStringLiteral("13/04/2026"),
                                      QStringLiteral("Vencimiento único"),
                                      QStringLiteral("25,41")}};
        // "   25" is also the beginning of "   250", so a search that compared only the start of
        // the number would mix the two documents' lines.
        Guardar(tdIngresos, QStringLiteral("   25"), QString(),
                Filas({LineaDe("ART1", "Camión grúa", clave, otra)}), plazos);
        // No size, batch or instalment in any mode: what is found under 250 can only come from its
        // code, concept or amounts.
        Guardar(tdIngresos, QStringLiteral("   250"), QString(),
                Filas({LineaDe("ART2", "Tornillería fina", "", "")}), {});
        // The letter selects the kind of document and the second argument asks for instalments as
        // well; soloLineas below passes false there.
        TBuscarEnContenido b(TipoDocumento(tdIngresos).Letra, true);
        EXPECT_FALSE(Busca(b, "   25", "grua")); // nothing open before "INI"
        // "INI" and "FIN" travel in the number's place: they open and close the search, give false
        // themselves and need no text.
        EXPECT_FALSE(b(QStringLiteral("INI"), {}, {}, false));
        struct Caso {
            const char *numero, *texto;
            bool comodin, hallado;
        } casos[] = {
            {"   25", "grúa", false, true}, // folded: accents go
            {"   25", "GRUA", false, true},
            {"   25", "art1", false, true},
            {"   25", "10,5", false, true},
            {"   25", "cami?n*", true, true}, // wildcards match the whole field
            {"   25", "grua", true, false},
            {"   25", "tornill", false, false}, // that is number 250's line
            {"   250", "tornill", false, true},
            {"   250", "grua", false, false},
            {"   25", "único", false, true}, // an instalment's concept
            {"   25", "13/04/2026", false, true}, // an instalment's date
            {"   250", "único", false, false},
            {"   2", "grua", false, false},
            {"   25", "0ff0000", false, m == Tallas}, // the CTC, only while sizes are in use
            {"   25", "01/03/2030", false, m == Lotes}, // the expiry, only with batches
            {"   25", "l1", false, m == Lotes},
        };
        // One opened object answers the whole list, going from 25 to 250 and back, so a result
        // kept from the previous document would show up here.
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.numero) + " " + c.texto);
            EXPECT_EQ(Busca(b, c.numero, c.texto, c.comodin), c.hallado);
        }
        EXPECT_FALSE(b(QStringLiteral("FIN"), {}, {}, false));
        // The same search succeeded while the object was open, so false here comes from the
        // closing and not from the data.
        EXPECT_FALSE(Busca(b, "   25", "grua"));

        // Without instalments asked only the lines count.
        TBuscarEnContenido soloLineas(TipoDocumento(tdIngresos).Letra, false);
        soloLineas(QStringLiteral("INI"), {}, {}, false);
        // "único" stands only in an instalment. The next check, on a line's text, proves that the
        // object is open and that this false is not the one given before "INI".
        EXPECT_FALSE(Busca(soloLineas, "   25", "único"));
        EXPECT_TRUE(Busca(soloLineas, "   25", "grua"));
    }
}

// The name comes from the document's header and is looked up among the parties, customers for type
// 0 and suppliers for type 3. The CIF decides only between namesakes: with "Gemelos S.A." the
// document's A2 picks the second one, while A9 picks nobody.
TEST(DorizevDestinatario, TakesTheOnlyPartyOfTheFiscalNameOrTheNamesakeWithTheDocumentsCif)
{
    Empresa empresa(Ninguno);
    db::createTable(DirDatos, EstructuraCLIENTE());
    db::createTable(DirDatos, EstructuraPROVEEDO());
    struct Parte {
        const char *tabla, *codigo, *nombre, *cif, *correo;
    } partes[] = {
        {"cliente", "000001", "Único S.L.", "B1", "unico@a.es"},
        {"cliente", "000002", "Gemelos S.A.", "A1", "primero@a.es"},
        {"cliente", "000003", "Gemelos S.A.", "A2", "segundo@a.es"},
        {"cliente", "000004", "Tres S.A.", "C1", "uno@a.es"},
        {"cliente", "000005", "Tres S.A.", "C1", "otro@a.es"},
        {"proveedo", "000001", "Proveedor S.L.", "P1", "prov@a.es"},
    };
    for (const Parte &p : partes) {
        db::Table t;
        t.open(DirDatos, QString::fromLatin1(p.tabla) + QStringLiteral(".dbf"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(p.codigo));
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(p.nombre));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QString::fromLatin1(p.cif));
        t.fieldByName(QStringLiteral("DORIZEV")).setAsString(QString::fromLatin1(p.correo));
        t.post();
    }
    // The supplier's order has no CIF on purpose: a name held by one party is enough to give the
    // address.
    struct Documento {
        const char *tabla, *numero, *nombre, *cif;
    } documentos[] = {
        {"ingreso1", "   1", "Único S.L.", "B1"},   {"ingreso1", "   2", "Gemelos S.A.", "A2"},
        {"ingreso1", "   3", "Gemelos S.A.", "A9"}, {"ingreso1", "   4", "Tres S.A.", "C1"},
        {"ingreso1", "   5", "Nadie S.L.", "N1"},   {"pedidos1", "   1", "Proveedor S.L.", ""},
    };
    for (const Documento &d : documentos) {
        db::Table t;
        t.open(DirDatos, QString::fromLatin1(d.tabla) + QStringLiteral(".dbf"));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(d.numero));
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(d.nombre));
        t.fieldByName(QStringLiteral("CIF")).setAsString(QString::fromLatin1(d.cif));
        t.post();
    }
    struct Caso {
        int tipo;
        const char *numero, *nombre, *correo;
    } casos[] = {
        {0, "   1", "Único S.L.", "unico@a.es"},
        {0, "   2", "Gemelos S.A.", "segundo@a.es"}, // the namesake with the document's CIF
        {0, "   3", "Gemelos S.A.", ""}, // no namesake has it: none proposed
        {0, "   4", "Tres S.A.", ""}, // two with it: none either
        {0, "   5", "Nadie S.L.", ""}, // no such party
        {0, "   9", "", ""}, // no such document
        {3, "   1", "Proveedor S.L.", "prov@a.es"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + c.numero);
        // Starts with a value no document has, so the case of number 9, which expects an empty
        // name, proves that the function clears it.
        QString nombre = QStringLiteral("x");
        EXPECT_EQ(DorizevDestinatario(c.tipo, QString::fromLatin1(c.numero), nombre),
                  QString::fromLatin1(c.correo));
        // The name is returned even when no address is proposed, as with documents 3, 4 and 5.
        EXPECT_EQ(nombre, QString::fromUtf8(c.nombre));
    }
    QString nombre;
    // The fourth argument limits the returned name: "Gemelos S.A." comes back as "Geme", yet the
    // address is still that of the namesake with CIF A2.
    EXPECT_EQ(DorizevDestinatario(0, QStringLiteral("   2"), nombre, 4),
              QStringLiteral("segundo@a.es"));
    EXPECT_EQ(nombre, QStringLiteral("Geme"));
    // A type outside the accepted ones throws instead of returning an empty address.
    EXPECT_THROW(DorizevDestinatario(4, QStringLiteral("   1"), nombre), EQuantoria);
}

// The limit counts the dots: "Doce letras" has 11 characters, so with 10 it keeps 7 and adds
// "...", and with 11 it stays whole. The text for an unknown code is not cut, though it is longer
// than 10.
TEST(DescripcionArticulo, CutsLongDescriptionsAndNamesUnknownCodes)
{
    Empresa empresa(Ninguno);
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
        // Asserted because the edit that follows works on the record found here.
        ASSERT_TRUE(t.findKey({QStringLiteral("ART1")}));
        t.edit();
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QStringLiteral("Doce letras"));
        t.post();
    }
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
    EXPECT_EQ(DescripcionArticulo(t, QStringLiteral("ART1"), 10), QStringLiteral("Doce le..."));
    EXPECT_EQ(DescripcionArticulo(t, QStringLiteral("ART1"), 11), QStringLiteral("Doce letras"));
    EXPECT_EQ(DescripcionArticulo(t, QStringLiteral("NADA"), 10),
              QStringLiteral("*** Artículo desconocido ***"));
}

TEST(PartirDescripcion, WrapsTheLastWordIntoTheNextRow)
{
    RaizDePrueba raiz;
    Configurar(Ninguno);
    // A row needs cells up to ColIVA; cell 1 is the code and cell 2 the description, the two that
    // decide where a word may go.
    auto fila = [](const char *codigo, const char *descripcion) {
        QStringList f(ColIVA + 1);
        f[1] = QString::fromLatin1(codigo);
        f[2] = QString::fromLatin1(descripcion);
        return f;
    };
    {
        // Typed at the end: the word moves to a free next row, the caret follows it.
        TFilasTexto filas{fila("", "uno dos tre"), fila("", "cuatro")};
        // The editor holds the text before the key, and the key goes in at Cursor. "uno dos tre"
        // fills the 11 characters; the "s" makes 12, so the text breaks at its last blank and
        // "tres" joins "cuatro", again exactly 11.
        TEditorDescripcion ed{filas[0][2], 11};
        qsizetype destino = -1;
        ASSERT_TRUE(PartirDescripcion(filas, 0, 11, u's', ed, &destino));
        EXPECT_EQ(filas[0][2], QStringLiteral("uno dos"));
        EXPECT_EQ(filas[1][2], QStringLiteral("tres cuatro"));
        EXPECT_EQ(destino, 1);
        EXPECT_EQ(ed.Cursor, 4);
    }
    {
        // The next row holds a code: a new row goes in before it.
        TFilasTexto filas{fila("", "uno dos tre"), fila("ART1", "Artículo")};
        // Typed at the start, the "X" still pushes "tre" out, but the caret stays in row 0, just
        // after the new letter.
        TEditorDescripcion ed{filas[0][2], 0};
        qsizetype destino = -1;
        ASSERT_TRUE(PartirDescripcion(filas, 0, 11, u'X', ed, &destino));
        ASSERT_EQ(filas.size(), 3);
        EXPECT_EQ(filas[0][2], QStringLiteral("Xuno dos"));
        EXPECT_EQ(filas[1][2], QStringLiteral("tre"));
        EXPECT_EQ(filas[1][1], QString());
        EXPECT_EQ(filas[2][1], QStringLiteral("ART1"));
        EXPECT_EQ(destino, 0);
        EXPECT_EQ(ed.Cursor, 1);
        EXPECT_EQ(ed.Texto, QStringLiteral("Xuno dos"));
    }
    {
        // A next row that overflows hands its own last word on.
        TFilasTexto filas{fila("", "aaa bbb ccc"), fila("", "ddd eee fff")};
        // "cccc ddd eee fff" is 16 characters and "cccc ddd eee" already 12, so the break falls
        // after "ddd" and the rest needs a third row. The row pointer is left out here: it is
        // optional.
        TEditorDescripcion ed{filas[0][2], 11};
        ASSERT_TRUE(PartirDescripcion(filas, 0, 11, u'c', ed));
        ASSERT_EQ(filas.size(), 3);
        EXPECT_EQ(filas[1][2], QStringLiteral("cccc ddd"));
        EXPECT_EQ(filas[2][2], QStringLiteral("eee fff"));
    }
    {
        // No blank: nothing changes.
        TFilasTexto filas{fila("", "abcdefghijk")};
        const TFilasTexto antes = filas;
        TEditorDescripcion ed{filas[0][2], 11};
        // With no blank to break at, the call returns false and the typed "x" is not inserted
        // either, in the grid or in the editor.
        EXPECT_FALSE(PartirDescripcion(filas, 0, 11, u'x', ed));
        EXPECT_EQ(filas, antes);
        EXPECT_EQ(ed.Texto, QStringLiteral("abcdefghijk"));
    }
}
