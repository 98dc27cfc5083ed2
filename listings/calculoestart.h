// Unit EstadisticaArticulos, its window-free half: the entries and exits of articles counted from
// the document lines (CONTENI of the activity), for the chart of one article or family and for
// the listing of a range.
//
// A line counts when VALESTOCK is true and its FECHA lies in the period (both ends included);
// lines of letters D, E and G are entries, every other letter an exit; its amount is ImporteLinea
// (listings/importelinea.h) in the statistics' currency. Families are compared as the FAMILIA tag
// of ARTICULO orders them (case and accents ignored), so "Bebidas", "BEBIDAS" and the folded
// "bebidas" are one family, found and walked on that tag. Sums are exact: amounts in cents,
// quantities in thousandths, kept per article (never per line).
//
// GUI thread only (the engine's cursors).
#pragma once

#include "core/basico.h"
#include "listings/importelinea.h"
#include "platform/db/layout.h"
#include "platform/db/table.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TTyCDesglosadorEA;

// ---- Families ----

// <0, 0, >0 as the FAMILIA tag orders the two families (first level: case and accents ignored).
int CompararFamilias(const QString &a, const QString &b);
inline bool MismaFamilia(const QString &a, const QString &b) { return CompararFamilias(a, b) == 0; }
// The family written with the characters that come first in the tag among those equal to its
// own ("bebidas" gives "BEBIDAS", "òleos" "OLEOS"): FindNearest on it lands on the family's
// first article whatever letter case its articles use.
QString InicioFamilia(const QString &familia);

// ---- Totals ----

struct TTotalesEA {
    qint64 entCentimos = 0, salCentimos = 0; // amounts x 100
    qint64 entMilesimas = 0, salMilesimas = 0; // quantities x 1000
    QDate entUlt, salUlt; // invalid: none
    void Sumar(bool salida, double importe, double cantidad, const QDate &fecha);
    double EntImporte() const { return double(entCentimos) / 100; }
    double SalImporte() const { return double(salCentimos) / 100; }
    double EntCantidad() const { return double(entMilesimas) / 1000; }
    double SalCantidad() const { return double(salMilesimas) / 1000; }
    bool Vacio() const { return !entUlt.isValid() && !salUlt.isValid(); }
};

// ---- Lines ----

// One counted line.
struct TLineaEA {
    bool salida = false;
    double importe = 0;
    double cantidad = 0;
    QDate fecha;
    QString ctc;
};

// The lines of CONTENI read through their fields, looked up once.
class TLectorLineasEA {
public:
    // REQUIRES: the table stays open with its fields while the reader is used.
    TLectorLineasEA(db::Table &conteni, const QDate &desde, const QDate &hasta, bool euros,
                    bool conRecargo, bool conCTC);
    QString Codigo() const;
    // Whether the current line counts (VALESTOCK and FECHA in the period); then its figures.
    bool Leer(TCabecerasLineas &cabeceras, TLineaEA &linea) const;

private:
    db::Field *rfalin_, *fecha_, *codigo_, *cantidad_, *precio_, *descuento_, *iva_, *valestock_,
        *euro_, *ctc_ = nullptr;
    QDate desde_, hasta_;
    bool euros_, conRecargo_;
};

// What a chart or a listing asks: the mode, the key, the period and the currency.
struct TConsultaEA {
    QString carpeta; // the company's folder
    QChar digito = u'1'; // the activity's
    bool porFamilias = false;
    QDate desde, hasta;
    bool euros = true;
    bool conRecargo = false; // EmpresaEnRE
};

// The lines of one article (by CODIGO) or of one family (its articles by FAMILIA, then each
// article's lines by CODIGO), one at a time: what the chart counts.
class TRecorridoEA {
public:
    // Opens CONTENI, ARTICULO and the document headers of the consulta's folder (read-only).
    // Throws db::EngineError.
    TRecorridoEA(const TConsultaEA &consulta, const QString &clave);
    ~TRecorridoEA();
    // Moves to the next line: false when none is left. `cuenta` says whether it counts (in
    // `linea` then).
    bool Siguiente(bool &cuenta, TLineaEA &linea);

private:
    bool SiguienteArticulo();
    TConsultaEA consulta_;
    QString clave_;
    db::Table lineas_, articulos_;
    std::unique_ptr<TCabecerasLineas> cabeceras_;
    std::unique_ptr<TLectorLineasEA> lector_;
    db::Field *familia_ = nullptr, *codigoArticulo_ = nullptr;
    bool primera_ = true;
    bool fin_ = false;
};

// The work table of the listing: ARTICULO, CTC (with the break-down), DESCRIPCIO, ENTPTAS,
// SALPTAS, ENTCAN, SALCAN, ENTULT, SALULT; tag "ARTICULO" in family mode, "CTC" with the
// break-down.
db::TableLayout EstructuraTrabajoEA(bool porFamilias, bool desglose);

// The listing's preparation: the lines of the period read once in the table's record order (a
// document's lines together, so each header is read once), their sums kept per article (never per
// line), then each article's row written into the work table in code order (a row per article,
// or added to its family's row), with the break-down's combination rows after it. Runs by steps
// (Paso) so that a window can answer and cancel between them.
class TPreparacionEA {
public:
    struct Opciones {
        TConsultaEA consulta;
        bool todos = true; // no bounds
        QString desdeClave, hastaClave; // codes, or folded families ("!" and "\xff" open)
        int mascara = 7; // 1 entries, 2 exits, 4 balance
        bool desglose = false;
    };
    // Opens CONTENI, ARTICULO (by CODIGO) and the headers. The work table must have
    // EstructuraTrabajoEA's fields. Throws db::EngineError.
    TPreparacionEA(const Opciones &opciones, db::Table &trabajo);
    ~TPreparacionEA();

    // Reads one line, or writes one article once every line was read; false at the end, the
    // work table rewound.
    bool Paso();
    // The share done, 0 to 100 (the progress).
    int Porcentaje() const;
    bool Terminado() const { return terminado_; }

private:
    struct Articulo;
    Articulo *ArticuloDe(const QString &codigo);
    void VolcarArticulo(const QString &codigo, const Articulo &a);
    Opciones o_;
    db::Table &trabajo_;
    db::Table lineas_, articulos_;
    std::unique_ptr<TCabecerasLineas> cabeceras_;
    std::unique_ptr<TLectorLineasEA> lector_;
    db::Field *descripcion_ = nullptr, *familia_ = nullptr;
    QHash<QString, std::shared_ptr<Articulo>> articulosVistos_;
    QString ultimoCodigo_;
    Articulo *ultimo_ = nullptr;
    std::vector<std::pair<QByteArray, QString>> orden_; // the articles to write, in code order
    size_t escrito_ = 0;
    quint32 total_ = 0, leidas_ = 0;
    bool leyendo_ = true;
    bool terminado_ = false;
};
