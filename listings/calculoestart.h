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
#include <string>
#include <unordered_map>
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

// ---- Stored codes ----

// The codes of articles as a table stores them (bytes of one width), each with a value: found
// with one hash of their bytes and a probe or two in one array, for a lookup on every line of a
// long scan.
template <typename Valor>
class TCodigosGuardados {
public:
    // The value of the code; null when it has none.
    Valor *Buscar(QByteArrayView codigo);
    // The value of the code, made default when new.
    Valor &operator[](QByteArrayView codigo);
    bool Vacia() const { return usadas_ == 0; }

private:
    static quint64 Hash(QByteArrayView codigo);
    qsizetype Hueco(QByteArrayView codigo, quint64 hash) const;
    struct Entrada {
        quint64 hash = 0;
        qsizetype clave = -1; // where its bytes begin in claves_; -1: free
        qsizetype largo = 0;
        Valor valor{};
    };
    std::vector<Entrada> entradas_ = std::vector<Entrada>(64);
    std::string claves_;
    qsizetype usadas_ = 0;
};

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

// The lines of CONTENI read through their fields, looked up once. Whether a line counts is
// decided on the stored bytes of VALESTOCK and FECHA where they decide it (a logical's letter; a
// date converted once for the lines that repeat its bytes); only a counted line's figures are
// converted.
class TLectorLineasEA {
public:
    // REQUIRES: the table stays open with its fields while the reader is used.
    TLectorLineasEA(db::Table &conteni, const QDate &desde, const QDate &hasta, bool euros,
                    bool conRecargo, bool conCTC);
    QString Codigo() const;
    // CODIGO as stored (its whole width).
    QByteArrayView CodigoGuardado() const;
    // Whether the current line counts (VALESTOCK and FECHA in the period); its date then.
    bool Cuenta(QDate &fecha);
    // The figures of a line that counts, dated `fecha`.
    void Figuras(TCabecerasLineas &cabeceras, const QDate &fecha, TLineaEA &linea) const;
    // Cuenta and Figuras: whether the current line counts, then its figures.
    bool Leer(TCabecerasLineas &cabeceras, TLineaEA &linea);

private:
    db::Field *rfalin_, *fecha_, *codigo_, *cantidad_, *precio_, *descuento_, *iva_, *valestock_,
        *euro_, *ctc_ = nullptr;
    QDate desde_, hasta_;
    bool euros_, conRecargo_;
    bool valestockLogico_;
    std::string fechaGuardada_; // the bytes of the last date converted
    QDate fechaLeida_;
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
// article's lines by CODIGO; for a large family every line in record order, those of its
// articles' codes taken), one at a time: what the chart counts.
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
    // A large family: its articles' codes as CONTENI stores them (with how many of its articles
    // carry each), its lines found in one pass over the table in record order. True when the
    // family holds a twentieth of the articles or more: then reading every line in file order
    // costs less than reading the family's lines in the order of the CODIGO tag.
    bool ElegirRecorridoCompleto();
    bool SiguienteDelRecorrido(bool &cuenta, TLineaEA &linea);
    TConsultaEA consulta_;
    QString clave_;
    db::Table lineas_, articulos_;
    std::unique_ptr<TCabecerasLineas> cabeceras_;
    std::unique_ptr<TLectorLineasEA> lector_;
    db::Field *familia_ = nullptr, *codigoArticulo_ = nullptr;
    bool primera_ = true;
    bool fin_ = false;
    bool completo_ = false; // the whole table in record order
    TCodigosGuardados<int> codigosFamilia_; // stored code -> the family's articles with it
    std::string ultimoCodigo_; // the last stored code looked up and its count
    int ultimaCuenta_ = 0;
    int repeticiones_ = 0; // the current line is given again this many times more
    bool cuentaRepetida_ = false;
    TLineaEA lineaRepetida_;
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
    // The article of a line by its stored code: the bytes looked up first, the text once per code.
    Articulo *ArticuloDe(QByteArrayView guardado);
    // The description and family of the article with that code, as findKey on the CODIGO tag
    // finds it: one by one at first; once many were looked up, ARTICULO read whole in record
    // order, each stored code with its first record's description and family.
    bool LeerArticulo(const QString &codigo, QString &descripcion, QString &familia);
    void CargarArticulos();
    static constexpr int ArticulosAntesDeCargar = 500;
    int buscados_ = 0;
    bool cargados_ = false;
    int anchoCodigo_ = 0;
    TCodigosGuardados<quint32> leidos_; // stored code -> its entry in fichas_, from 1
    std::vector<std::pair<QString, QString>> fichas_; // description and family
    void VolcarArticulo(const QString &codigo, const Articulo &a);
    Opciones o_;
    db::Table &trabajo_;
    struct CamposTrabajo {
        db::Field *articulo, *descripcion, *entPtas, *salPtas, *entCan, *salCan, *entUlt, *salUlt;
    } campos_{};
    db::Table lineas_, articulos_;
    std::unique_ptr<TCabecerasLineas> cabeceras_;
    std::unique_ptr<TLectorLineasEA> lector_;
    db::Field *descripcion_ = nullptr, *familia_ = nullptr;
    QHash<QString, std::shared_ptr<Articulo>> articulosVistos_;
    TCodigosGuardados<Articulo *> porGuardado_;
    QString ultimoCodigo_;
    Articulo *ultimo_ = nullptr;
    std::string ultimoGuardado_;
    Articulo *ultimoPorGuardado_ = nullptr;
    std::vector<std::pair<QByteArray, QString>> orden_; // the articles to write, in code order
    size_t escrito_ = 0;
    quint32 total_ = 0; // records in the file, deleted ones too
    bool leyendo_ = true;
    bool terminado_ = false;
};
