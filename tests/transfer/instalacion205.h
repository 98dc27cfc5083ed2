// An MS-DOS installation of the program's 2.xx generation, written by the tests byte by byte from
// the old layouts: dBASE III tables in code page 850 with fields named "%IVA1", one-byte code
// fields and flags (byte 2: set), the settings file "qn.cfg", "qn.bat", the ".mem" files and one
// bank file per account. Small on purpose: each record is a case the transfer must get right.
#pragma once

#include "platform/text/codepage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace antigua {

// Builds a complete old installation on disk from literal values. T, Byte and N turn each value
// into the bytes of its field, the Campo lists give the order and widths, and EscribirTabla joins
// both into one table file. EscribirInstalacion calls it for each table, with records that refer
// to each other by name, number or reference, so a change in one table may need another elsewhere.
// Contenido and Diferencias work apart from that: they take the bytes of a folder tree at two
// moments and name what changed.
struct Campo {
    const char *nombre;
    char tipo; // C, N, D, L
    int ancho;
    int decimales = 0;
};

// A value as the old program stored it.
inline QByteArray T(const QString &texto)
{
    return text::fromUnicode(texto, text::CodePage::Cp850);
}
// The code is the byte's value, not a digit: Byte(3) is the byte 3, while T("3") would be 0x33.
inline QByteArray Byte(int codigo) { return QByteArray(1, char(codigo)); }
// Fixed notation with a point whatever the locale: N(12.5, 2) gives "12.50". EscribirTabla adds
// the padding.
inline QByteArray N(double valor, int decimales = 0)
{
    return QByteArray::number(valor, 'f', decimales);
}
constexpr int kSi = 2; // a flag set

// Writes a dBASE III table (version 0x03, no index, language byte 0 as MS-DOS programs left it).
inline void EscribirTabla(const QString &ruta, const QList<Campo> &campos,
                          const QList<QList<QByteArray>> &filas)
{
    // Starts at 1 for the deletion mark before each record's fields; kBanco gives 1 + 8 + 30 + 12
    // + 1 = 52.
    int longitud = 1;
    for (const Campo &c : campos)
        longitud += c.ancho;
    // 32 bytes of file header, 32 for each field and the end mark; records start at this offset.
    // The 12 fields of kArticulo give 417.
    const int cabecera = 32 + 32 * int(campos.size()) + 1;
    QByteArray b(32, '\0');
    b[0] = 0x03;
    // Date of the last update as year since 1900, month and day: 30 June 1995. It is fixed, so the
    // same rows give the same bytes.
    b[1] = char(95);
    b[2] = 6;
    b[3] = 30;
    const quint32 n = quint32(filas.size());
    // The number of records takes four bytes, lowest first.
    for (int i = 0; i < 4; ++i)
        b[4 + i] = char((n >> (8 * i)) & 0xFF);
    // Both lengths are two bytes, lowest first: 417 is 0x01A1, stored as A1 01.
    b[8] = char(cabecera & 0xFF);
    b[9] = char(cabecera >> 8);
    b[10] = char(longitud & 0xFF);
    b[11] = char(longitud >> 8);
    for (const Campo &c : campos) {
        QByteArray d(32, '\0');
        const QByteArray nombre(c.nombre);
        // Replaces as many bytes as it puts in, so the descriptor stays 32 bytes long and zeros
        // end the name. The name must stay within 10 characters to leave a zero before the type at
        // byte 11.
        d.replace(0, nombre.size(), nombre);
        d[11] = c.tipo;
        // Width and decimals have one byte each, so a field must be narrower than 256.
        d[16] = char(c.ancho);
        d[17] = char(c.decimales);
        b += d;
    }
    // Marks the end of the field descriptors; it is the last 1 in cabecera.
    b += char(0x0D);
    for (const QList<QByteArray> &fila : filas) {
        // A row of the wrong length fails the test but is still written: missing values become
        // blanks and extra ones are ignored.
        EXPECT_EQ(fila.size(), campos.size()) << ruta.toStdString();
        // A space marks the record as not deleted.
        b += ' ';
        for (int i = 0; i < campos.size(); ++i) {
            QByteArray v = i < fila.size() ? fila[i] : QByteArray();
            const Campo &c = campos[i];
            // Justifying pads but does not cut, so a value that is too long is cut here; otherwise
            // it would shift every field after it.
            v = v.left(c.ancho);
            b += c.tipo == 'N' ? v.rightJustified(c.ancho, ' ') : v.leftJustified(c.ancho, ' ');
        }
    }
    b += char(0x1A);
    QFile f(ruta);
    // ASSERT_TRUE returns from the function it is in, which therefore has to be void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// The layouts of the old tables.
inline const QList<Campo> kArticulo = {
    {"CODIGO", 'C', 13},  {"CONCEPTO1", 'C', 30},   {"CONCEPTO2", 'C', 30},
    {"FAMILIA", 'C', 6},  {"PROVEEDOR", 'C', 30},   {"PRECIO_COM", 'N', 12, 2},
    {"PVP1", 'N', 12, 2}, {"PVP2", 'N', 12, 2},     {"PVP3", 'N', 12, 2},
    {"TIPO_IVA", 'C', 1}, {"EXISTENC", 'N', 10, 2}, {"MINIMO", 'N', 10, 2},
};
inline const QList<Campo> kCliente = {
    {"CODIGO", 'C', 5}, {"NOMBRE", 'C', 30}, {"DIRECCION", 'C', 30},   {"CP_CIUDAD", 'C', 30},
    {"CIF", 'C', 12},   {"TARIFA", 'C', 1},  {"DESCUENTO", 'N', 5, 2}, {"RECARGO_EQ", 'C', 1},
    {"TELEF", 'C', 12}, {"FAX", 'C', 12},    {"CONTACTO", 'C', 25},    {"OBS1", 'C', 40},
    {"OBS2", 'C', 40},  {"OBS3", 'C', 40},   {"RETIENE", 'C', 1},
};
inline const QList<Campo> kProveedo = {
    {"CODIGO", 'C', 5}, {"NOMBRE", 'C', 30}, {"DIRECCION", 'C', 30}, {"CP_CIUDAD", 'C', 30},
    {"TELEF", 'C', 12}, {"FAX", 'C', 12},    {"CONTACTO", 'C', 25},  {"OBS1", 'C', 40},
    {"OBS2", 'C', 40},  {"OBS3", 'C', 40},   {"CIF", 'C', 12},
};
// Takes the list by value and returns it with nine fields more: base, VAT rate and surcharge rate
// for each of three groups. For k = 1 the names are entries 3 to 5: BASE2, %IVA2, %RE2. Rows must
// give their values in this order.
inline QList<Campo> Grupos(QList<Campo> campos)
{
    static const char *nombres[] = {"BASE1", "%IVA1", "%RE1",  "BASE2", "%IVA2",
                                    "%RE2",  "BASE3", "%IVA3", "%RE3"};
    for (int k = 0; k < 3; ++k) {
        campos.append({nombres[3 * k], 'N', 12, 0});
        campos.append({nombres[3 * k + 1], 'N', 5, 2});
        campos.append({nombres[3 * k + 2], 'N', 5, 2});
    }
    return campos;
}
inline const QList<Campo> kFacting = Grupos({{"NUMERO", 'C', 7},
                                             {"FECHA", 'D', 8},
                                             {"CLIENTE", 'C', 30},
                                             {"CIF", 'C', 12},
                                             {"RETENIDO", 'N', 12},
                                             {"COBRADO", 'C', 1}});
// Built by a function called at once because four fields follow the groups, which Grupos can only
// put last.
inline const QList<Campo> kFactgas = [] {
    QList<Campo> c = Grupos({{"NUMERO", 'C', 7},
                             {"FECHA", 'D', 8},
                             {"PROVEEDOR", 'C', 30},
                             {"CIF", 'C', 12},
                             {"RETENIDO", 'N', 12}});
    c.append(
        {{"NFACTURA", 'C', 10}, {"APARTADO", 'C', 1}, {"DEDUCIBLE", 'C', 1}, {"PAGADO", 'C', 1}});
    return c;
}();
inline const QList<Campo> kContenid = {
    {"REFERENCIA", 'C', 8},   {"FECHA", 'D', 8},      {"CODIGO", 'C', 13},
    {"CONCEPTO", 'C', 40},    {"PRECIO", 'N', 12, 2}, {"CANTIDAD", 'N', 9, 2},
    {"DESCUENTO", 'N', 5, 2}, {"IVA", 'N', 5, 2},
};
// Also the layout of PRESUPUE.DBF.
inline const QList<Campo> kAlbaran = {
    {"NUMERO", 'C', 7},     {"FECHA", 'D', 8},      {"CLIENTE", 'C', 30},
    {"DIRECCION", 'C', 30}, {"CP_CIUDAD", 'C', 30}, {"CIF", 'C', 12},
    {"TOTAL", 'N', 12},     {"RECARGO_EQ", 'C', 1}, {"COBRADO", 'C', 1},
};
// IMPORTE holds no sign; SIGNO says whether it goes in or out.
inline const QList<Campo> kBanco = {
    {"FECHA", 'D', 8}, {"CONCEPTO", 'C', 30}, {"IMPORTE", 'N', 12}, {"SIGNO", 'C', 1}};

// The settings file with CF_RETMODE: its value byte 32 places after the name's first character.
inline QByteArray Configuracion(int retmode)
{
    // Three blocks of 40 bytes. CF_RETMODE starts at 40, its 10 characters and 22 zeros fill the
    // 32 places, and retmode lands at byte 72.
    QByteArray b = QByteArray("CF_EMPRESA").leftJustified(40, '\0');
    QByteArray ret = QByteArray("CF_RETMODE").leftJustified(32, '\0');
    ret += char(retmode);
    ret += QByteArray(7, '\0');
    return b + ret + QByteArray("CF_FIN").leftJustified(40, '\0');
}

// The whole installation of the tests' cases in carpeta (which must exist).
inline void EscribirInstalacion(const QString &carpeta, int retmode = 0)
{
    const auto ruta = [&](const char *f) { return carpeta + u'/' + QString::fromLatin1(f); };
    QFile bat(ruta("QN.BAT"));
    // A failed ASSERT leaves only this function, with the installation half written; the calling
    // test goes on unless it checks for it.
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    bat.write("@ECHO OFF\r\nQN.EXE\r\n");
    bat.close();
    for (const char *mem : {"QN.MEM", "LISTADOS.MEM"}) {
        QFile m(ruta(mem));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(QByteArray(64, '\x01'));
    }
    QFile cfg(ruta("QN.CFG"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write(Configuracion(retmode));
    cfg.close();

    // The first article's supplier is the one in PROVEEDO.DBF; the second's has no record there.
    EscribirTabla(
        ruta("ARTICULO.DBF"), kArticulo,
        {{T("CAF01"), T("CAFÉ MOLIDO"), T("NATURAL 250 G."), T("CAFE"), T("TOSTADOS PEÑA"),
          N(1000, 2), N(12.5, 2), N(166386, 2), N(0, 2), Byte(3), N(40, 2), N(5, 2)},
         {T("LIC02"), T("LICOR"), T("AÑEJO"), T("BEBIDA"), T("O'DONNELL Y CÍA"), N(0, 2),
          N(2500, 2), N(0, 2), N(0, 2), Byte(5), N(3, 2), N(0, 2)}});
    // The first customer's note ends in three zero bytes, kept by giving the length 21. Only this
    // one has the surcharge flag set and only the second the withholding flag; the third has a
    // blank TARIFA.
    EscribirTabla(
        ruta("CLIENTE.DBF"), kCliente,
        {{T("C07"), T("JOSÉ MUÑOZ GARCÍA"), T("C/ MAYOR, 3"), T("28001 MADRID"), T("12345678Z"),
          Byte(2), N(5, 2), Byte(kSi), T("912345678"), T("912345679"), T("ANA"),
          QByteArray("CLIENTE DE SIEMPRE\0\0\0", 21), T(""), T(""), Byte(1)},
         {T("X"), T("BAR EL RINCÓN"), T("PLAZA ESPAÑA 1"), T("41001 SEVILLA"), T("B4100000"),
          Byte(1), N(0, 2), Byte(1), T(""), T(""), T(""), T(""), T(""), T(""), Byte(kSi)},
         {T("123"), T("ÚLTIMO CLIENTE"), T(""), T(""), T(""), T(" "), N(0, 2), Byte(1), T(""),
          T(""), T(""), T(""), T(""), T(""), Byte(1)}});
    EscribirTabla(
        ruta("PROVEEDO.DBF"), kProveedo,
        {{T("P1"), T("TOSTADOS PEÑA"), T("POLÍGONO SUR"), T("46001 VALENCIA"), T("963000000"),
          T(""), T("LUIS"), T("PAGO A 30 DÍAS"), T(""), T(""), T("A46000000")}});

    // Invoice 1: 1000 at 16 % and 2000 at 7 %, 150 withheld, paid.
    EscribirTabla(
        ruta("FACTING.DBF"), kFacting,
        {{T("1"), T("19950602"), T("JOSÉ MUÑOZ GARCÍA"), T("12345678Z"), N(150), Byte(kSi), N(1000),
          N(16, 2), N(0, 2), N(2000), N(7, 2), N(0, 2), N(0), N(0, 2), N(0, 2)}});
    // An expense whose supplier name and date are unreadable.
    EscribirTabla(ruta("FACTGAS.DBF"), kFactgas,
                  {{T("7"), "1995AB01", QByteArray("TOSTA\x01OS"), T("A46000000"), N(0), N(500),
                    N(16, 2), N(0, 2), N(0), N(0, 2), N(0, 2), N(0), N(0, 2), N(0, 2), T("F-334"),
                    Byte(2), Byte(1), Byte(1)}});
    // The letter of REFERENCIA tells the document: A delivery note, F invoice, P quotation, then
    // its number. The lines of A1 are mixed with others, so they must be gathered by reference. A1
    // adds up to 1000 - 2 x 100 = 800, or 928 with 16 %, against a stored 1000. A2 meets its rates
    // in the order 4, 7, 16, 28: with the fourth taken at 4 %, 400 of base, 31 of VAT and 6 of
    // surcharge give the stored 437.
    EscribirTabla(
        ruta("CONTENID.DBF"), kContenid,
        {{T("A1"), T("19950603"), T("CAF01"), T("CAFÉ MOLIDO"), N(1000, 2), N(1, 2), N(0, 2),
          N(16, 2)},
         {T("F1"), T("19950602"), T("LIC02"), T("LICOR AÑEJO"), N(1000, 2), N(1, 2), N(0, 2),
          N(16, 2)},
         {T("A1"), T("19950603"), T(""), T("DEVOLUCIÓN ENVASES"), N(-100, 2), N(2, 2), N(0, 2),
          N(16, 2)},
         {T("A2"), T("19950604"), T(""), T("A CUATRO"), N(100, 2), N(1, 2), N(0, 2), N(4, 2)},
         {T("A2"), T("19950604"), T(""), T("A SIETE"), N(100, 2), N(1, 2), N(0, 2), N(7, 2)},
         {T("A1"), T("19950603"), T(""), T("GRACIAS POR SU VISITA"), N(0, 2), N(0, 2), N(0, 2),
          N(0, 2)},
         {T("A2"), T("19950604"), T(""), T("A DIECISÉIS"), N(100, 2), N(1, 2), N(0, 2), N(16, 2)},
         {T("A2"), T("19950604"), T(""), T("A VEINTIOCHO"), N(100, 2), N(1, 2), N(0, 2), N(28, 2)},
         {T("P1"), T("19950605"), T("CAF01"), T("CAFÉ"), N(50, 2), N(2, 2), N(0, 2), N(16, 2)}});
    // Delivery note 1: its stored total is not its lines'; note 2: four rates, with surcharge.
    EscribirTabla(ruta("ALBARAN.DBF"), kAlbaran,
                  {{T("1"), T("19950603"), T("BAR EL RINCÓN"), T("PLAZA ESPAÑA 1"),
                    T("41001 SEVILLA"), T("B4100000"), N(1000), Byte(1), Byte(kSi)},
                   {T("2"), T("19950604"), T("BAR EL RINCÓN"), T("PLAZA ESPAÑA 1"),
                    T("41001 SEVILLA"), T("B4100000"), N(437), Byte(kSi), Byte(1)}});
    // Its line is 2 x 50 at 16 %, which gives the stored 116.
    EscribirTabla(ruta("PRESUPUE.DBF"), kAlbaran,
                  {{T("1"), T("19950605"), T("ÚLTIMO CLIENTE"), T(""), T(""), T(""), N(116),
                    Byte(1), Byte(1)}});
    EscribirTabla(ruta("BCAJA.DBF"), kBanco,
                  {{T("19950610"), T("INGRESO EN CAJA"), N(1200), T("+")},
                   {T("19950611"), T("PAGO A PROVEEDOR"), N(500), T("-")}});
}

// Every file of a folder tree with its bytes, to compare a folder before and after.
inline QMap<QString, QByteArray> Contenido(const QString &carpeta)
{
    QMap<QString, QByteArray> r;
    QDir d(carpeta);
    // Hidden entries are listed too, so a hidden file left behind shows up as a difference.
    for (const QFileInfo &e :
         d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (e.isDir()) {
            const auto sub = Contenido(e.filePath());
            // The keys are paths relative to carpeta, with one folder name put in front at each
            // level.
            for (auto it = sub.begin(); it != sub.end(); ++it)
                r.insert(e.fileName() + u'/' + it.key(), it.value());
            // The folder gets an entry of its own, with a final slash and no bytes, so that an
            // empty folder also counts.
            r.insert(e.fileName() + u'/', {});
        } else {
            QFile f(e.filePath());
            // A file that cannot be opened gets no entry, so Diferencias sees it as missing.
            if (f.open(QIODevice::ReadOnly))
                r.insert(e.fileName(), f.readAll());
        }
    }
    return r;
}

// The files that differ between two folder contents (missing on either side or other bytes).
inline QStringList Diferencias(const QMap<QString, QByteArray> &a,
                               const QMap<QString, QByteArray> &b)
{
    QStringList r;
    // The contains test is needed because value() gives empty bytes for a missing key, and a lost
    // empty file would pass as equal.
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            r << it.key();
    // Looks only for names missing in a; changed files are already in the list and would appear
    // twice.
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            r << it.key();
    return r;
}

} // namespace antigua
