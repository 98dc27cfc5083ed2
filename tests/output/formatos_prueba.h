// Format files for the engine's tests, written into a temporary folder, and the catalogue of codes
// they print from.
#pragma once

#include "output/imprform.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes the text as a format file in UTF-8, or in Windows-1252 with `ansi`.
inline QString EscribirFormato(const QTemporaryDir &carpeta, const QString &nombre,
                               const QString &texto, bool ansi = false)
{
    const QString ruta = QDir(carpeta.path()).filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QString conCrLf = texto;
    conCrLf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    f.write(ansi ? text::fromUnicode(conCrLf) : conCrLf.toUtf8());
    return ruta;
}

// The codes the invoice formats of these tests use: the number and the total of the document; the
// code, description (on several lines) and amount of each line.
inline TCatalogo CatalogoFactura()
{
    TCatalogo c;
    auto entrada = [&](const char *codigo, bool linea, bool dinero, bool multilinea = false) {
        TEntradaCatalogo e;
        e.Codigo = QString::fromLatin1(codigo);
        e.Linea = linea;
        e.Dinero = dinero;
        e.Multilinea = multilinea;
        c.append(e);
    };
    entrada("F>NUMERO", false, false);
    entrada("TOTAL_DOC", false, true);
    entrada("CODIGO", true, false);
    entrada("CONCEPTO", true, false, true);
    entrada("IMPORTE", true, true);
    return c;
}

// An invoice on A4: a header with a title, the number, a rounded box and a turned text; lines of
// code, description and amount; a footer with the total and the page number.
inline QString FormatoFactura(int pagImpresion = 0)
{
    return QStringLiteral(R"([Documento]
Formato=Formato
Etiquetas=0
Papel=9
Superior=10
Inferior=12
Izquierdo=15
Derecho=15
NumCopias=1
[Banda0]
Alto=60
[Banda1]
Alto=6
[Banda2]
Alto=40
PagImpresión=%1
[Objeto1]
Banda=0
Tipo=0
Texto=FACTURA.
PosX=20
PosY=5
TamX=60
TamY=8
FTamaño=16
Estilo=1
[Objeto2]
Banda=0
Tipo=2
Campo=F>NUMERO
PosX=120
PosY=5
TamX=40
TamY=6
[Objeto3]
Banda=0
Tipo=4
TipoFigura=0
EsqRedondeadas=1
BordeColor=255
BordeGrosor=3
RellenoColor=65280
PosX=100
PosY=20
TamX=80
TamY=30
[Objeto4]
Banda=0
Tipo=0
Texto=VERTICAL.
Angulo=90
FTamaño=14
PosX=0
PosY=15
TamX=10
TamY=40
[Objeto5]
Banda=1
Tipo=5
Campo=CODIGO
PosX=0
PosY=0
TamX=25
TamY=5
[Objeto6]
Banda=1
Tipo=5
Campo=CONCEPTO
PosX=30
PosY=0
TamX=90
TamY=5
[Objeto7]
Banda=1
Tipo=5
Campo=IMPORTE
Alineación=1
PosX=140
PosY=0
TamX=40
TamY=5
[Objeto8]
Banda=2
Tipo=2
Campo=TOTAL_DOC
Alineación=1
PosX=130
PosY=30
TamX=50
TamY=6
[Objeto9]
Banda=2
Tipo=0
Texto=Total.
PosX=100
PosY=30
TamX=20
TamY=6
[Objeto10]
Banda=2
Tipo=1
Sistema=3
PosX=0
PosY=30
TamX=10
TamY=6
)")
        .arg(pagImpresion);
}
