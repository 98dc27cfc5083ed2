/*
 * Turns the document lines of an activity into entry and exit figures per article, either handed
 * out one line at a time or gathered into the rows of a work table. Both ways read through the
 * same line reader, which first decides whether a line counts and converts its figures only then.
 * The walk for one article or family picks its route when constructed: a range of the CODIGO tag
 * per article, or one pass in record order. The listing must be driven by repeated steps, which
 * read every line, then sort the articles, then write them. Stored code bytes key the lookups made
 * on each line, so text is converted once per run or per code.
 */
#include "listings/calculoestart.h"

#include "core/desglosadortyc.h"
#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/text/codepage.h"
#include "platform/db/sorttable.h"
#include "platform/db/writegroup.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- Families ----

int CompararFamilias(const QString &a, const QString &b) { return db::compareTextPrimary(a, b); }

// Characters are replaced one by one, so the result has the length of the family. The candidates
// are U+0020 to U+00FF; a character with no equal among them stays as it is. The cache outlives
// the call and has no lock, which relies on the GUI thread rule.
QString InicioFamilia(const QString &familia)
{
    // For each character, the first of the tag's order among those equal to it on the first
    // level: an upper-case letter without accent where one exists.
    static QHash<QChar, QChar> cache;
    QString resultado;
    resultado.reserve(familia.size());
    for (QChar c : familia) {
        auto hallado = cache.constFind(c);
        if (hallado == cache.cend()) {
            QChar mejor = c;
            const QString propio(c);
            // The counter is wider than a byte, so it can pass 0xFF and end the loop.
            for (char16_t u = 0x20; u <= 0xFF; ++u) {
                // DEL and the control characters 0x80 to 0x9F are no candidates.
                if (u >= 0x7F && u < 0xA0)
                    continue;
                const QString candidato(QChar{u});
                // The first comparison asks for equality with the original character, the second
                // for a place before the best found so far. Being strict, it keeps the earlier
                // candidate on a tie.
                if (db::compareTextPrimary(candidato, propio) == 0 &&
                    db::compareTextKeys(candidato, QString(mejor), 1) < 0)
                    mejor = QChar(u);
            }
            hallado = cache.insert(c, mejor);
        }
        resultado += hallado.value();
    }
    return resultado;
}

// ---- Stored codes ----

template <typename Valor>
quint64 TCodigosGuardados<Valor>::Hash(QByteArrayView codigo)
{
    // Eight bytes at a time, each word multiplied in (a code is a handful of words).
    quint64 h = quint64(codigo.size()) * 0x9E3779B97F4A7C15ULL;
    qsizetype i = 0;
    for (; i + 8 <= codigo.size(); i += 8) {
        quint64 w;
        // Copied rather than read through a cast pointer, since the bytes may lie at any
        // alignment.
        std::memcpy(&w, codigo.data() + i, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    // The last one to seven bytes are filled up with zeros: a code of 14 bytes gives one full word
    // and a tail of 6. The size mixed in at the start tells apart codes that differ only in zero
    // bytes at the end.
    if (i < codigo.size()) {
        quint64 w = 0;
        std::memcpy(&w, codigo.data() + i, size_t(codigo.size() - i));
        h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    // The last product carries the low bits upwards, and Hueco takes its starting place from the
    // upper half.
    return h * 0x94D049BB133111EBULL;
}

// Gives the entry that holds the code or, failing that, the free one where it would go. The mask
// needs a power of two as the number of entries: 64 at first, then doubled. The search ends
// because operator[] leaves at least half of them free, and since entries are never removed, a
// free one proves the code absent.
template <typename Valor>
qsizetype TCodigosGuardados<Valor>::Hueco(QByteArrayView codigo, quint64 hash) const
{
    const size_t mascara = entradas_.size() - 1;
    for (size_t i = size_t(hash >> 32) & mascara;; i = (i + 1) & mascara) {
        const Entrada &e = entradas_[i];
        if (e.clave < 0 ||
            (e.hash == hash && e.largo == codigo.size() &&
             std::memcmp(claves_.data() + e.clave, codigo.data(), size_t(codigo.size())) == 0))
            return qsizetype(i);
    }
}

// The pointer leads into the array of entries, so it holds only until operator[] adds a code that
// makes the array grow.
template <typename Valor>
Valor *TCodigosGuardados<Valor>::Buscar(QByteArrayView codigo)
{
    Entrada &e = entradas_[size_t(Hueco(codigo, Hash(codigo)))];
    return e.clave < 0 ? nullptr : &e.valor;
}

// The reference holds until a later new code makes the array grow; a caller must not keep it
// across another insertion.
template <typename Valor>
Valor &TCodigosGuardados<Valor>::operator[](QByteArrayView codigo)
{
    const quint64 hash = Hash(codigo);
    qsizetype i = Hueco(codigo, hash);
    if (entradas_[size_t(i)].clave >= 0)
        return entradas_[size_t(i)].valor;
    // With 64 entries the 32nd code still fits (32 * 2 = 64), and the 33rd (66) doubles them to
    // 128 before it goes in.
    if ((usadas_ + 1) * 2 > qsizetype(entradas_.size())) {
        // At most half full: twice the entries, each moved to its place.
        std::vector<Entrada> viejas(entradas_.size() * 2);
        viejas.swap(entradas_);
        const size_t mascara = entradas_.size() - 1;
        for (Entrada &v : viejas) {
            if (v.clave < 0)
                continue;
            // The kept hash gives the new place without reading the code's bytes again. The codes
            // already differ from each other, so the first free entry will do.
            size_t j = size_t(v.hash >> 32) & mascara;
            while (entradas_[j].clave >= 0)
                j = (j + 1) & mascara;
            entradas_[j] = std::move(v);
        }
        // The place found before the growth belonged to the old array.
        i = Hueco(codigo, hash);
    }
    Entrada &e = entradas_[size_t(i)];
    e.hash = hash;
    // An offset, not a pointer, because claves_ may move its bytes when it grows. It is taken
    // before the append, while the size is still where the new code will begin.
    e.clave = qsizetype(claves_.size());
    e.largo = codigo.size();
    claves_.append(codigo.data(), size_t(codigo.size()));
    ++usadas_;
    return e.valor;
}

// The member bodies are in this source file, so another unit can link only with the value types
// instantiated here.
template class TCodigosGuardados<int>;
template class TCodigosGuardados<quint32>;

// ---- Totals ----

namespace {

// RedondearEntero of a value a hair from an integer (an amount in cents, a quantity in
// thousandths), without its decimal text: below 2^31 that text lies within half a unit in the
// last place (2.4e-7) of the value, so within 3.4e-7 of the integer, and both of its rounding
// steps (to six decimals, then to none) give the integer. Any other value the long way.
qint64 EnUnidades(double valor)
{
    // For example 0.29 * 100 gives 28.999999999999996, which is taken as 29 at once, while 0.125 *
    // 100 = 12.5 is half a unit from any integer and goes to RedondearEntero.
    const double entero = std::round(valor);
    if (std::fabs(valor) < 2147483648.0 && std::fabs(valor - entero) < 1e-7)
        return qint64(entero);
    return RedondearEntero(valor);
}

} // namespace

// Each line is rounded to whole units before it is added, so the order of the lines can't change a
// sum. The dates move even for a line of zero amount, which is why Vacio looks at them and not at
// the sums.
void TTotalesEA::Sumar(bool salida, double importe, double cantidad, const QDate &fecha)
{
    const qint64 centimos = EnUnidades(importe * 100);
    const qint64 milesimas = EnUnidades(cantidad * 1000);

    if (salida) {
        salCentimos += centimos;
        salMilesimas += milesimas;
        // Lines need not arrive in date order, so the latest date is kept rather than the last one
        // read.
        if (!salUlt.isValid() || fecha > salUlt)
            salUlt = fecha;
    } else {
        entCentimos += centimos;
        entMilesimas += milesimas;
        if (!entUlt.isValid() || fecha > entUlt)
            entUlt = fecha;
    }
}

// ---- Lines ----

namespace {

// A field the table lacks and a null one both count as 0.
double Real(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0; }

// The bytes into a buffer kept from line to line (no allocation once it is large enough).
void Copiar(std::string &destino, QByteArrayView origen)
{
    destino.assign(origen.data(), size_t(origen.size()));
}

bool Iguales(QByteArrayView a, const std::string &b)
{
    // The sizes are compared first, so memcmp never reads past the shorter of the two.
    return size_t(a.size()) == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

} // namespace

// DESCUENTO, IVA and EURO are optional: findField may leave their pointers null, and the readers
// below check for it. The others are taken by reference, so the table must have them.
// valestockLogico_ reads valestock_, which must therefore stay declared before it.
TLectorLineasEA::TLectorLineasEA(db::Table &t, const QDate &desde, const QDate &hasta, bool euros,
                                 bool conRecargo, bool conCTC)
        : rfalin_(&t.fieldByName(QStringLiteral("RFALIN"))),
          fecha_(&t.fieldByName(QStringLiteral("FECHA"))),
          codigo_(&t.fieldByName(QStringLiteral("CODIGO"))),
          cantidad_(&t.fieldByName(QStringLiteral("CANTIDAD"))),
          precio_(&t.fieldByName(QStringLiteral("PRECIO"))),
          descuento_(t.findField(QStringLiteral("DESCUENTO"))),
          iva_(t.findField(QStringLiteral("IVA"))),
          valestock_(&t.fieldByName(QStringLiteral("VALESTOCK"))),
          euro_(t.findField(QStringLiteral("EURO"))), desde_(desde), hasta_(hasta), euros_(euros),
          conRecargo_(conRecargo), valestockLogico_(valestock_->type() == db::FieldType::Logical)
{
    if (conCTC)
        ctc_ = t.findField(QStringLiteral("CTC"));
}

QString TLectorLineasEA::Codigo() const { return codigo_->asString(); }

QByteArrayView TLectorLineasEA::CodigoGuardado() const { return codigo_->raw(); }

// VALESTOCK is looked at first, so a line it discards never has its date converted, and `fecha` is
// then left untouched.
bool TLectorLineasEA::Cuenta(QDate &fecha)
{
    bool mueve;
    if (!valestockLogico_) {
        mueve = valestock_->asBoolean();
    } else {
        switch (valestock_->raw()[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            mueve = true;
            break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
        // An unset logical (question mark, blank or zero byte) counts as false.
        case '?':
        case ' ':
        case '\0':
            mueve = false;
            break;
        default: // a letter that makes no sense: the field reads the record again or fails
            mueve = valestock_->asBoolean();
        }
    }
    if (!mueve)
        return false;
    // The lines of a document share their date, and a period has few dates: each run of the same
    // bytes converted once (their bytes kept after the conversion, which may read the record again).
    if (fechaGuardada_.empty() || !Iguales(fecha_->raw(), fechaGuardada_)) {
        fechaLeida_ = fecha_->asDate();
        Copiar(fechaGuardada_, fecha_->raw());
    }
    fecha = fechaLeida_;
    // An invalid date never counts, whatever the bounds are.
    return fecha.isValid() && fecha >= desde_ && fecha <= hasta_;
}

void TLectorLineasEA::Figuras(TCabecerasLineas &cabeceras, const QDate &fecha,
                              TLineaEA &linea) const
{
    TDatosLinea d;
    d.precio = Real(precio_);
    d.cantidad = Real(cantidad_);
    d.descuento = Real(descuento_);
    d.iva = Real(iva_);
    d.euro = euro_ && euro_->asBoolean();
    const TDatosCabecera *cabecera;
    const QByteArrayView guardada = rfalin_->raw();
    // A first byte from A to Z is the letter itself, so the header is sought with the field and no
    // text is made. Any other content, blank or lower case included, goes through the converted
    // text.
    if (!guardada.isEmpty() && guardada[0] >= 'A' && guardada[0] <= 'Z') {
        d.letra = QLatin1Char(guardada[0]);
        cabecera = cabeceras.Buscar(*rfalin_);
    } else {
        const QString rfalin = rfalin_->asString();
        d.letra = rfalin.isEmpty() ? QChar() : rfalin.at(0);
        cabecera = cabeceras.Buscar(rfalin);
    }
    linea.salida = !EsEntrada(d.letra);
    linea.importe = ImporteLinea(d, cabecera, conRecargo_, euros_);
    linea.cantidad = d.cantidad;
    linea.fecha = fecha;
    // Emptied when there is no CTC to read, because callers may pass the same `linea` again and an
    // earlier value would remain.
    linea.ctc = ctc_ ? ctc_->asString() : QString();
}

// When the line doesn't count, `linea` keeps what it held before; use it only after true.
bool TLectorLineasEA::Leer(TCabecerasLineas &cabeceras, TLineaEA &linea)
{
    QDate fecha;
    if (!Cuenta(fecha))
        return false;
    Figuras(cabeceras, fecha, linea);
    return true;
}

namespace {

QString Conteni(QChar digito)
{
    return QStringLiteral("CONTENI") + digito + QStringLiteral(".DBF");
}

} // namespace

// ---- TRecorridoEA ----

TRecorridoEA::TRecorridoEA(const TConsultaEA &consulta, const QString &clave)
        : consulta_(consulta), clave_(clave)
{
    const auto soloLectura = db::Table::Access::ReadOnly;
    lineas_.open(consulta.carpeta, Conteni(consulta.digito), QStringLiteral("CODIGO"), soloLectura);
    cabeceras_ = std::make_unique<TCabecerasLineas>(consulta.carpeta, consulta.digito);
    lector_ = std::make_unique<TLectorLineasEA>(lineas_, consulta.desde, consulta.hasta,
                                                consulta.euros, consulta.conRecargo, false);
    // For one article the range on the CODIGO tag is the whole walk, and ARTICULO is never opened.
    if (!consulta.porFamilias) {
        lineas_.setRange({clave}, {clave});
        return;
    }
    articulos_.open(consulta.carpeta, QStringLiteral("ARTICULO.DBF"), QStringLiteral("FAMILIA"),
                    soloLectura);
    familia_ = &articulos_.fieldByName(QStringLiteral("FAMILIA"));
    codigoArticulo_ = &articulos_.fieldByName(QStringLiteral("CODIGO"));
    // This call moves the cursor of ARTICULO through the family, so when it answers false the
    // cursor is placed again below.
    if (ElegirRecorridoCompleto()) {
        completo_ = true;
        articulos_.close();
        lineas_.setIndexName(QString());
        fin_ = codigosFamilia_.Vacia() || lineas_.eof();
        return;
    }
    articulos_.findNearest({InicioFamilia(clave)});
    fin_ = !SiguienteArticulo();
}

TRecorridoEA::~TRecorridoEA() = default;

// Fills codigosFamilia_ whatever it answers; the counts are used only by the pass in record order.
bool TRecorridoEA::ElegirRecorridoCompleto()
{
    // The codes as the CODIGO tag's range for each would take them: as CONTENI stores text, cut
    // or blank-padded to the field's width.
    const int ancho = int(lineas_.fieldByName(QStringLiteral("CODIGO")).raw().size());
    const text::CodePage pagina = lineas_.codePage();
    int articulos = 0;
    for (articulos_.findNearest({InicioFamilia(clave_)});
         !articulos_.eof() && MismaFamilia(familia_->asString(), clave_); articulos_.next()) {
        // Cut to the field's bytes after the conversion, not before. With a field of 14 bytes,
        // "AB12" becomes its 4 bytes and 10 blanks, the same bytes a line shows in CodigoGuardado.
        QByteArray guardado = text::fromUnicode(codigoArticulo_->asString(), pagina).left(ancho);
        guardado.append(ancho - guardado.size(), ' ');
        // A new code starts from 0, so the value ends as the number of the family's articles that
        // carry it.
        ++codigosFamilia_[guardado];
        ++articulos;
    }
    // The records are counted with no tag set; FAMILIA is then put back because the caller may go
    // on walking it.
    articulos_.setIndexName(QString());
    const quint32 total = articulos_.recordCount();
    articulos_.setIndexName(QStringLiteral("FAMILIA"));
    // With 1000 articles a family of 50 (50 * 20 = 1000) takes the full pass and one of 49 (980)
    // does not. The product is made in 64 bits so that it can't overflow. An empty family answers
    // false.
    return articulos > 0 && quint64(articulos) * 20 >= total;
}

// Lines of other families are passed over inside the call, so one call may read many records
// before it returns.
bool TRecorridoEA::SiguienteDelRecorrido(bool &cuenta, TLineaEA &linea)
{
    if (repeticiones_ > 0) {
        // An article code that several articles of the family carry: its lines count once for
        // each, as the walk article by article counts them.
        --repeticiones_;
        cuenta = cuentaRepetida_;
        linea = lineaRepetida_;
        return true;
    }
    while (!lineas_.eof()) {
        const QByteArrayView guardado = lector_->CodigoGuardado();
        // Neighbouring lines with the same code reuse the last count, 0 included, without another
        // lookup.
        if (ultimoCodigo_.empty() || !Iguales(guardado, ultimoCodigo_)) {
            Copiar(ultimoCodigo_, guardado);
            const int *articulos = codigosFamilia_.Buscar(guardado);
            ultimaCuenta_ = articulos ? *articulos : 0;
        }
        if (ultimaCuenta_ == 0) {
            lineas_.next();
            continue;
        }
        cuenta = lector_->Leer(*cabeceras_, linea);
        lineas_.next();
        if (ultimaCuenta_ > 1) {
            // With three articles on the same code, the line is given now and twice more from the
            // copy, since the cursor has already moved on.
            repeticiones_ = ultimaCuenta_ - 1;
            cuentaRepetida_ = cuenta;
            lineaRepetida_ = linea;
        }
        return true;
    }
    fin_ = true;
    return false;
}

// findNearest has already placed the cursor on the first article, so the first call must not
// advance. The tag keeps a family together, so the first article of another family ends the walk.
bool TRecorridoEA::SiguienteArticulo()
{
    if (!primera_)
        articulos_.next();
    primera_ = false;
    if (articulos_.eof() || !MismaFamilia(familia_->asString(), clave_))
        return false;
    const QString codigo = codigoArticulo_->asString();
    lineas_.setRange({codigo}, {codigo});
    return true;
}

// Loops because an article may have no lines: its range is at the end at once and the next article
// is tried. A true result with `cuenta` false is a line read but not counted, not the end of the
// walk. Once fin_ is set, every later call answers false.
bool TRecorridoEA::Siguiente(bool &cuenta, TLineaEA &linea)
{
    for (;;) {
        if (fin_)
            return false;
        if (completo_)
            return SiguienteDelRecorrido(cuenta, linea);
        if (!lineas_.eof()) {
            cuenta = lector_->Leer(*cabeceras_, linea);
            lineas_.next();
            return true;
        }
        if (!consulta_.porFamilias || !SiguienteArticulo()) {
            fin_ = true;
            return false;
        }
    }
}

// ---- The listing's work table ----

db::TableLayout EstructuraTrabajoEA(bool porFamilias, bool desglose)
{
    using db::FieldType;
    db::TableLayout l;
    l.name = QStringLiteral("ESTART");
    // Holds an article's code or, in family mode, the first 14 characters of the family.
    l.fields.append({QStringLiteral("ARTICULO"), FieldType::Character, 14, 0});
    if (desglose)
        l.fields.append({QStringLiteral("CTC"), FieldType::Character, 25, 0});
    l.fields.append({QStringLiteral("DESCRIPCIO"), FieldType::Character, 100, 0});
    for (const char *n : {"ENTPTAS", "SALPTAS", "ENTCAN", "SALCAN"})
        l.fields.append({QString::fromLatin1(n), FieldType::Float, 20, 5});
    l.fields.append({QStringLiteral("ENTULT"), FieldType::Date, 8, 0});
    l.fields.append({QStringLiteral("SALULT"), FieldType::Date, 8, 0});
    // VolcarArticulo finds a family's row through this tag. Without families each article appends
    // its own row, already in code order, and needs no search.
    if (porFamilias)
        l.indexes.append({QStringLiteral("ARTICULO"), QStringLiteral("ARTICULO")});
    if (desglose)
        l.indexes.append({QStringLiteral("CTC"), QStringLiteral("CTC")});
    return l;
}

// ---- TPreparacionEA ----

struct TPreparacionEA::Articulo {
    // Decided once, when the article is first met. Articles left out stay in the map too, so their
    // later lines cost only a lookup.
    bool incluido = false;
    QString familia, descripcion;
    TTotalesEA totales;
    // Null unless the break-down is asked for and the article is included.
    std::unique_ptr<TTyCDesglosadorEA> desglose;
};

template class TCodigosGuardados<TPreparacionEA::Articulo *>;

TPreparacionEA::TPreparacionEA(const Opciones &opciones, db::Table &trabajo)
        : o_(opciones), trabajo_(trabajo)
{
    const TConsultaEA &c = o_.consulta;
    const auto soloLectura = db::Table::Access::ReadOnly;
    lineas_.open(c.carpeta, Conteni(c.digito), {}, soloLectura);
    articulos_.open(c.carpeta, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                    soloLectura);
    descripcion_ = &articulos_.fieldByName(QStringLiteral("DESCRIPCIO"));
    familia_ = &articulos_.fieldByName(QStringLiteral("FAMILIA"));
    anchoCodigo_ = int(articulos_.fieldByName(QStringLiteral("CODIGO")).raw().size());
    cabeceras_ = std::make_unique<TCabecerasLineas>(c.carpeta, c.digito);
    lector_ = std::make_unique<TLectorLineasEA>(lineas_, c.desde, c.hasta, c.euros, c.conRecargo,
                                                o_.desglose);
    if (c.porFamilias)
        trabajo_.setIndexName(QStringLiteral("ARTICULO"));
    const auto campo = [&](const char *nombre) {
        return &trabajo_.fieldByName(QString::fromLatin1(nombre));
    };
    // The order must follow the declaration of CamposTrabajo, as the members are filled by
    // position.
    campos_ = {campo("ARTICULO"), campo("DESCRIPCIO"), campo("ENTPTAS"), campo("SALPTAS"),
               campo("ENTCAN"),   campo("SALCAN"),     campo("ENTULT"),  campo("SALULT")};
    total_ = lineas_.changeStamp().records;
}

TPreparacionEA::~TPreparacionEA() = default;

// Reading takes the first 90 points and writing the last 10: record 500 of 1000 gives 45, and 256
// of 512 articles written give 95. With no article to write it goes straight to 100, which also
// avoids dividing by zero.
int TPreparacionEA::Porcentaje() const
{
    if (!leyendo_)
        return orden_.empty() ? 100 : 90 + int(10 * escrito_ / orden_.size());
    return total_ == 0 ? 0 : int(90.0 * lineas_.recNo() / total_);
}

// Reads through a table of its own, in record order, and leaves the cursor and tag of articulos_
// alone.
void TPreparacionEA::CargarArticulos()
{
    db::Table t;
    t.open(o_.consulta.carpeta, QStringLiteral("ARTICULO.DBF"), {}, db::Table::Access::ReadOnly);
    const db::Field &codigo = t.fieldByName(QStringLiteral("CODIGO"));
    const db::Field &descripcion = t.fieldByName(QStringLiteral("DESCRIPCIO"));
    const db::Field &familia = t.fieldByName(QStringLiteral("FAMILIA"));
    // Equal keys lie in record order in the tag: the first record of each code is the one
    // findKey finds.
    for (; !t.eof(); t.next()) {
        // The value is a position counted from 1, so the 0 of a new entry means not yet seen, and
        // later records with the same code are ignored.
        quint32 &n = leidos_[codigo.raw()];
        if (n == 0) {
            fichas_.push_back({descripcion.asString(), familia.asString()});
            n = quint32(fichas_.size());
        }
    }
    cargados_ = true;
}

bool TPreparacionEA::LeerArticulo(const QString &codigo, QString &descripcion, QString &familia)
{
    // The first 500 searches use the tag; the 501st loads the whole table, and from then on no
    // search touches the tag.
    if (!cargados_ && ++buscados_ > ArticulosAntesDeCargar)
        CargarArticulos();
    if (cargados_) {
        // The key findKey would seek: the code as ARTICULO stores text, cut or blank-padded.
        QByteArray clave = text::fromUnicode(codigo, articulos_.codePage()).left(anchoCodigo_);
        clave.append(anchoCodigo_ - clave.size(), ' ');
        const quint32 *n = leidos_.Buscar(clave);
        if (!n)
            return false;
        descripcion = fichas_[*n - 1].first;
        familia = fichas_[*n - 1].second;
        return true;
    }
    if (!articulos_.findKey({codigo}))
        return false;
    descripcion = descripcion_->asString();
    familia = familia_->asString();
    return true;
}

// The map holds shared pointers, so an article stays at its address when the map grows. ultimo_,
// porGuardado_ and ultimoPorGuardado_ rely on that, as they keep plain pointers that own nothing.
TPreparacionEA::Articulo *TPreparacionEA::ArticuloDe(const QString &codigo)
{
    if (ultimo_ && codigo == ultimoCodigo_)
        return ultimo_;
    std::shared_ptr<Articulo> &a = articulosVistos_[codigo];
    if (!a) {
        a = std::make_shared<Articulo>();
        QString familia;
        // An unknown code still gets a row when listing by codes. By families it has no family and
        // so is left out.
        const bool hallado = LeerArticulo(codigo, a->descripcion, familia);
        if (!hallado)
            a->descripcion = QStringLiteral("*** DESCONOCIDO ***");
        if (o_.consulta.porFamilias) {
            a->familia = hallado ? NormalizarBusqueda(familia.trimmed()) : QString();
            // Articles without a family never join a family's row.
            a->incluido = !a->familia.isEmpty() &&
                          (o_.todos || (CompararFamilias(a->familia, o_.desdeClave) >= 0 &&
                                        CompararFamilias(a->familia, o_.hastaClave) <= 0));
        } else {
            // The bounds of codes as the CODIGO tag orders them; a blank bound is open.
            a->incluido = o_.todos || ((o_.desdeClave.trimmed().isEmpty() ||
                                        db::compareTextKeys(codigo, o_.desdeClave, 14) >= 0) &&
                                       (o_.hastaClave.trimmed().isEmpty() ||
                                        db::compareTextKeys(codigo, o_.hastaClave, 14) <= 0));
        }
        if (o_.desglose && a->incluido)
            a->desglose = std::make_unique<TTyCDesglosadorEA>();
    }
    ultimoCodigo_ = codigo;
    ultimo_ = a.get();
    return ultimo_;
}

// `guardado` must be the code of the reader's current line, because a new code takes its text from
// there. Stored codes that convert to the same text share one article.
TPreparacionEA::Articulo *TPreparacionEA::ArticuloDe(QByteArrayView guardado)
{
    if (ultimoPorGuardado_ && Iguales(guardado, ultimoGuardado_))
        return ultimoPorGuardado_;
    Articulo *&a = porGuardado_[guardado];
    // `a` stays a good reference during this call, since the overload for text adds nothing to
    // porGuardado_.
    if (!a)
        a = ArticuloDe(lector_->Codigo());
    Copiar(ultimoGuardado_, guardado);
    ultimoPorGuardado_ = a;
    return a;
}

// Each call does one piece of work: a line read, the sort of the articles, or a batch of rows
// written. The call that returns false is the one that rewinds the work table, so the caller must
// go on until then.
bool TPreparacionEA::Paso()
{
    if (terminado_)
        return false;
    if (leyendo_) {
        if (!lineas_.eof()) {
            TLineaEA l;
            if (lector_->Leer(*cabeceras_, l)) {
                // 6 is exits or balance, 5 is entries or balance: a mask of 1 takes entries only,
                // while 4 takes both, as a balance needs the two.
                const bool cuenta = l.salida ? (o_.mascara & 6) != 0 : (o_.mascara & 5) != 0;
                if (cuenta) {
                    Articulo *a = ArticuloDe(lector_->CodigoGuardado());
                    if (a->incluido) {
                        a->totales.Sumar(l.salida, l.importe, l.cantidad, l.fecha);
                        if (a->desglose)
                            a->desglose->Acumular(l.ctc, l.salida, l.importe, l.cantidad, l.fecha);
                    }
                }
            }
            lineas_.next();
            return true;
        }
        // Every line read: the articles in the CODIGO tag's order.
        leyendo_ = false;
        lineas_.close();
        for (auto i = articulosVistos_.cbegin(); i != articulosVistos_.cend(); ++i)
            if (i.value()->incluido && !i.value()->totales.Vacio())
                orden_.emplace_back(db::textSortKey(i.key(), 14), i.key());
        // Sorted by the key of the tag's order, with the code itself settling equal keys.
        std::sort(orden_.begin(), orden_.end());
        return true;
    }
    if (escrito_ < orden_.size()) {
        // A few hundred rows a step, in one group of writes: one sync for them, not one a row.
        const size_t hasta = std::min(orden_.size(), escrito_ + 256);
        db::WriteGroup grupo = db::joinOrBeginGroup(trabajo_);
        for (; escrito_ < hasta; ++escrito_) {
            const QString &codigo = orden_[escrito_].second;
            VolcarArticulo(codigo, *articulosVistos_.value(codigo));
        }
        grupo.commit();
        return true;
    }
    trabajo_.first();
    terminado_ = true;
    return false;
}

namespace {

// Adds to what the row already holds, in whole units: 0.10 stored becomes 10, plus 20 is 30,
// written as 0.3. A null field, as in a new row, starts from 0.
void Sumar(db::Field &f, qint64 unidades, int escala)
{
    const qint64 antes = f.isNull() ? 0 : EnUnidades(f.asFloat() * escala);
    f.setAsFloat(double(antes + unidades) / escala);
}

// An invalid date leaves the field as it was, so an article with no exits doesn't disturb its
// family's last exit.
void Posterior(db::Field &f, const QDate &fecha)
{
    if (fecha.isValid() && (f.isNull() || f.asDate() < fecha))
        f.setAsDate(fecha);
}

} // namespace

// By codes each article has its own row. By families the first article to arrive creates the row
// and the later ones add their sums to it, move its dates forward and join its list of codes.
void TPreparacionEA::VolcarArticulo(const QString &codigo, const Articulo &a)
{
    const bool familias = o_.consulta.porFamilias;
    const CamposTrabajo &c = campos_;
    if (!familias) {
        trabajo_.append();
        c.articulo->setAsString(codigo);
        c.descripcion->setAsString(a.descripcion);
    } else {
        // Cut to the width of ARTICULO, so that the search asks for the text the row holds.
        const QString familia = a.familia.left(14);
        if (trabajo_.findKey({familia})) {
            trabajo_.edit();
        } else {
            trabajo_.append();
            c.articulo->setAsString(familia);
        }
        QString d = c.descripcion->asString();
        // The ending marks a list already closed; later codes add to the sums but are no longer
        // named.
        if (!d.endsWith(QLatin1String(",..."))) {
            QString nueva = d.isEmpty() ? codigo : d + QStringLiteral(", ") + codigo;
            // The list grows to 96 characters at most, for example "A1, A2", so that the 4 of the
            // closing mark still fit in the field's 100. The code that would pass the limit is
            // dropped and the mark put in its place.
            if (nueva.size() > 96)
                nueva = d + QStringLiteral(",...");
            c.descripcion->setAsString(nueva);
        }
    }
    const TTotalesEA &t = a.totales;
    Sumar(*c.entPtas, t.entCentimos, 100);
    Sumar(*c.salPtas, t.salCentimos, 100);
    Sumar(*c.entCan, t.entMilesimas, 1000);
    Sumar(*c.salCan, t.salMilesimas, 1000);
    Posterior(*c.entUlt, t.entUlt);
    Posterior(*c.salUlt, t.salUlt);
    // The article's or family's row is posted before the break-down writes into the same table.
    trabajo_.post();
    if (a.desglose)
        a.desglose->Volcar(familias, trabajo_);
}
