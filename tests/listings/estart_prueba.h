// The company of the article statistics' tests: articles in three spellings of one family, a
// family of one article, a family with an accent, an article without family, and lines of every
// letter in 2025 (one in pesetas, one not moving stock, one of 2024), with their headers.
#pragma once

#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "tests/listings/listados_prueba.h"

#include <QTemporaryDir>

namespace estart {

using lpruebas::Empresa;

inline void Articulo(const QString &codigo, const QString &descripcion, const QString &familia)
{
    Empresa::Escribir(QStringLiteral("ARTICULO"), {{QStringLiteral("CODIGO"), codigo},
                                                   {QStringLiteral("DESCRIPCIO"), descripcion},
                                                   {QStringLiteral("FAMILIA"), familia}});
}

inline void Linea(const QString &rfalin, const QDate &fecha, const QString &codigo, double cantidad,
                  double precio, double iva, bool valestock = true, bool euro = true,
                  const QString &ctc = {})
{
    QVariantMap campos{
        {QStringLiteral("RFALIN"), rfalin},       {QStringLiteral("FECHA"), fecha},
        {QStringLiteral("CODIGO"), codigo},       {QStringLiteral("CANTIDAD"), cantidad},
        {QStringLiteral("PRECIO"), precio},       {QStringLiteral("IVA"), iva},
        {QStringLiteral("VALESTOCK"), valestock}, {QStringLiteral("EURO"), euro}};
    if (!ctc.isEmpty())
        campos.insert(QStringLiteral("CTC"), ctc);
    Empresa::Escribir(QStringLiteral("CONTENI1"), campos);
}

inline QDate D(int d, int m, int a = 2025) { return QDate(a, m, d); }

// The company (see the header); DirLocal a folder of its own for the work tables.
class Tienda {
public:
    explicit Tienda(bool conCTC = false)
    {
        DirLocal = local_.path() + u'/';
        if (conCTC) {
            // Sizes and colours in use: the lines carry CTC.
            db::TableLayout l = EstructuraDeActividad(EstructuraCONTENI(), u'1');
            l.fields.append({QStringLiteral("CTC"), db::FieldType::Character, 25, 0});
            db::CreateOptions o;
            o.overwrite = true;
            db::createTable(DirDatos, l, o);
        }
        Articulo(QStringLiteral("A1"), QStringLiteral("Agua mineral de manantial 1,5 l"),
                 QStringLiteral("Bebidas"));
        Articulo(QStringLiteral("A10"), QStringLiteral("Agua con gas"), QStringLiteral("BEBIDAS"));
        Articulo(QStringLiteral("B1"), QStringLiteral("Bollo suizo"), QStringLiteral("Bollería"));
        Articulo(QStringLiteral("C1"), QStringLiteral("Café molido"), QStringLiteral("bebidas"));
        Articulo(QStringLiteral("O1"), QStringLiteral("Óleo azul"), QStringLiteral("Òleos"));
        Articulo(QStringLiteral("Z1"), QStringLiteral("Sin familia"), QString());

        Empresa::Cabecera(QStringLiteral("INGRESO1"), QStringLiteral("   0000001"), D(10, 3),
                          QStringLiteral("Cliente"), 18, 21,
                          {{QStringLiteral("DESCUENTO"), 10.0}, {QStringLiteral("RE1"), 5.2}});
        Empresa::Cabecera(QStringLiteral("GASTOS1"), QStringLiteral("   0000001"), D(1, 3),
                          QStringLiteral("Proveedor"), 20, 21);
        Empresa::Cabecera(QStringLiteral("MOSTRAD1"), QStringLiteral("   0000001"), D(15, 3), {}, 5,
                          21, {{QStringLiteral("IVAINCL"), true}});
        Empresa::Cabecera(QStringLiteral("PEDIDOS1"), QStringLiteral("   0000001"), D(20, 4),
                          QStringLiteral("Proveedor"), 7, 10);

        // A1: out 10 x 2 less 10 % (18,00) on 10/03, in 20 x 1 (20,00) on 01/03.
        Linea(QStringLiteral("F   00000010001"), D(10, 3), QStringLiteral("A1"), 10, 2, 21);
        Linea(QStringLiteral("G   00000010001"), D(1, 3), QStringLiteral("A1"), 20, 1, 21);
        Linea(QStringLiteral("F   00000010002"), D(10, 3), QStringLiteral("A1"), 99, 1, 21, false);
        Linea(QStringLiteral("F   00000010003"), D(10, 12, 2024), QStringLiteral("A1"), 5, 1, 21);
        // A10: a ticket, VAT included: 5 x 1,21 is 5,00 without VAT.
        Linea(QStringLiteral("M   00000010001"), D(15, 3), QStringLiteral("A10"), 5, 1.21, 21);
        // C1: a line kept from a deleted ticket, no header.
        Linea(QStringLiteral("S   00000010001"), D(16, 3), QStringLiteral("C1"), 1, 3, 21);
        // B1: an inventory entry 4 x 2,50, and 1.000 pesetas out.
        Linea(QStringLiteral("E   00000010001"), D(17, 3), QStringLiteral("B1"), 4, 2.5, 21);
        Linea(QStringLiteral("S   00000010004"), D(18, 3), QStringLiteral("B1"), 1, 1000, 21, true,
              false);
        // O1: an order received; Z1: a delivery note whose header is gone.
        Linea(QStringLiteral("D   00000010001"), D(20, 4), QStringLiteral("O1"), 1, 7, 10);
        Linea(QStringLiteral("A   00000010001"), D(18, 3), QStringLiteral("Z1"), 2, 1, 21);
    }

private:
    QTemporaryDir local_;
};

} // namespace estart
