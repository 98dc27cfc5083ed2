#include "masters/importador.h"

#include "core/bloqueored.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/numeracion.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/text/codepage.h"

#include <cmath>
#include <vector>

namespace {

// How a destination entry turns a value into what its field stores.
enum class TClase { Texto, Numero, Entero, Logico, IVA, Tarifa };

struct TDestino {
    db::Field *campo = nullptr;
    TClase clase = TClase::Texto;
    bool mayusculas = false; // articles' CODIGO and RFAPROV
};

// A value ready to be stored.
struct TValor {
    QString texto;
    double numero = 0;
    bool logico = false;
};

// The network lock of the run, released on every way out (after the group has ended).
class TBloqueoImportacion {
public:
    explicit TBloqueoImportacion(const db::Table &tabla) { BloquearEnRed(tabla); }
    ~TBloqueoImportacion() { DesbloquearRed(); }
    TBloqueoImportacion(const TBloqueoImportacion &) = delete;
    TBloqueoImportacion &operator=(const TBloqueoImportacion &) = delete;
};

QString SinBlancosFinales(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ')
        --n;
    return texto.left(n);
}

QString Citado(const QString &valor) { return QStringLiteral("«%1»").arg(valor); }

// The value for the destination, or the reason it cannot be stored. esClave: the key entry, which
// must fit its field whole.
bool Convertir(const TDestino &d, const QString &valor, bool esClave, TValor &salida,
               QString &motivo)
{
    const db::Field &f = *d.campo;
    switch (d.clase) {
    case TClase::Texto: {
        salida.texto = d.mayusculas ? valor.toUpper() : valor;
        for (QChar c : salida.texto)
            if (text::byteOf(c) < 0) {
                motivo = QStringLiteral("el carácter %1 no se puede guardar").arg(Citado(c));
                return false;
            }
        if (esClave && SinBlancosFinales(salida.texto).size() > f.size()) {
            motivo = QStringLiteral("%1 tiene %2 caracteres y el campo solo admite %3")
                         .arg(Citado(valor))
                         .arg(SinBlancosFinales(salida.texto).size())
                         .arg(f.size());
            return false;
        }
        return true;
    }
    case TClase::Logico:
        salida.logico = ValorLogico(valor);
        return true;
    default:
        break;
    }
    const std::optional<double> numero = ValorNumerico(valor);
    if (!numero) {
        motivo = QStringLiteral("%1 no es un número").arg(Citado(valor));
        return false;
    }
    salida.numero = *numero;
    switch (d.clase) {
    case TClase::IVA: {
        const std::optional<int> indice = IndiceIVA(*numero);
        if (!indice) {
            motivo = QStringLiteral("%1 no es ninguno de los tipos de %2 del puesto")
                         .arg(Citado(valor), NombreIVA);
            return false;
        }
        salida.numero = *indice;
        return true;
    }
    case TClase::Tarifa:
    case TClase::Entero:
        if (std::abs(*numero - std::round(*numero)) > 1e-9) {
            motivo = QStringLiteral("%1 no es un número entero").arg(Citado(valor));
            return false;
        }
        salida.numero = std::round(*numero);
        if (d.clase == TClase::Tarifa && (salida.numero < 1 || salida.numero > 3))
            salida.numero = 1; // as the customer editor's rate box allows
        break;
    default:
        break;
    }
    if (!CabeNumero(salida.numero, f.size(), f.decimals())) {
        motivo = QStringLiteral("el número %1 no cabe en el campo").arg(Citado(valor));
        return false;
    }
    return true;
}

void Guardar(const TDestino &d, const TValor &v)
{
    db::Field &f = *d.campo;
    switch (d.clase) {
    case TClase::Texto:
        f.setAsString(v.texto);
        break;
    case TClase::Logico:
        f.setAsBoolean(v.logico);
        break;
    default:
        f.setAsFloat(v.numero);
        break;
    }
}

// How many stored records have the key: 0, 1 or 2 (two or more). Leaves the table anywhere.
int Coincidencias(db::Table &tabla, const db::Field &clave, const QString &valor)
{
    if (!tabla.findKey({valor}))
        return 0;
    tabla.next();
    return !tabla.eof() && clave.asString() == SinBlancosFinales(valor) ? 2 : 1;
}

} // namespace

QString TextoLineaErronea(const TLineaErronea &error)
{
    return QStringLiteral("Línea %1, %2: %3").arg(error.Linea).arg(error.Campo, error.Motivo);
}

TImportador::TImportador(int tipo, QStringView texto, QChar separador, QStringList asignaciones,
                         bool sustituir)
        : tipo_(tipo), texto_(texto), separador_(separador), asignaciones_(std::move(asignaciones)),
          sustituir_(sustituir), campos_(CamposDestino(tipo))
{
    while (asignaciones_.size() < campos_.size())
        asignaciones_.append(QString());
}

TResultadoImportacion TImportador::Importar()
{
    TResultadoImportacion resultado;
    const bool conCodigo = tipo_ != tiArticulos;

    db::Table tabla;
    tabla.open(DirDatos, TablaDestino(tipo_), EtiquetaDestino(tipo_));
    db::Table codigos; // the new customers' and suppliers' codes
    if (conCodigo)
        codigos.open(DirDatos, TablaDestino(tipo_), QStringLiteral("CODIGO"));
    TBloqueoImportacion bloqueo(tabla);

    std::vector<TDestino> destinos;
    for (const TCampoDestino &c : campos_) {
        TDestino d;
        d.campo = &tabla.fieldByName(c.Campo);
        const db::FieldType t = d.campo->type();
        if (t == db::FieldType::Logical)
            d.clase = TClase::Logico;
        else if (t == db::FieldType::Numeric || t == db::FieldType::Float)
            d.clase = d.campo->decimals() > 0 ? TClase::Numero : TClase::Entero;
        if (c.Campo == u"IVA" && tipo_ == tiArticulos)
            d.clase = TClase::IVA;
        else if (c.Campo == u"TARIFA" && tipo_ == tiClientes)
            d.clase = TClase::Tarifa;
        d.mayusculas = tipo_ == tiArticulos && (c.Campo == u"CODIGO" || c.Campo == u"RFAPROV");
        destinos.push_back(d);
    }
    db::Field &campoClave = *destinos.front().campo;

    // Both passes walk the lines alike: the line's record and key, or nothing for a line that is
    // skipped (empty) or ignored (blank key).
    QStringList registro;
    TValor valor;
    QString motivo;
    const auto avanzar = [&](int pasada, int linea) {
        return !Avance || Avance(pasada, linea, resultado.Importados, resultado.Ignorados);
    };
    const auto anotar = [&](int linea, int entrada, const QString &por) {
        if (resultado.Errores.size() < MaximoErrores)
            resultado.Errores.append({linea, campos_.at(entrada).Titulo, por});
        ++resultado.ErroresTotales;
    };

    // 1. The check.
    {
        TLectorLineas lector(texto_);
        QStringView linea;
        while (lector.Siguiente(linea)) {
            if (!avanzar(1, lector.Numero())) {
                resultado.Cancelada = true;
                return resultado;
            }
            if (linea.isEmpty())
                continue;
            registro = DividirLinea(linea, separador_);
            const QString clave = ValorAsignado(asignaciones_, 0, registro);
            if (clave.trimmed().isEmpty())
                continue;
            if (!Convertir(destinos.front(), clave, true, valor, motivo)) {
                anotar(lector.Numero(), 0, motivo);
                continue;
            }
            const int n = Coincidencias(tabla, campoClave, valor.texto);
            if (n > 1) {
                anotar(lector.Numero(), 0,
                       QStringLiteral("hay varios %1 con %2 %3")
                           .arg(PluralDestino(tipo_),
                                tipo_ == tiArticulos ? QStringLiteral("el código")
                                                     : QStringLiteral("el nombre"),
                                Citado(valor.texto)));
                continue;
            }
            if (n == 1 && !sustituir_)
                continue;
            for (int i = 1; i < campos_.size(); ++i) {
                if (n == 1 && ConservaExistentes(campos_.at(i), asignaciones_.at(i)))
                    continue;
                const QString v = ValorAsignado(asignaciones_, i, registro);
                if (!v.isEmpty() && !Convertir(destinos[i], v, false, valor, motivo))
                    anotar(lector.Numero(), i, motivo);
            }
        }
    }
    if (resultado.ErroresTotales > 0)
        return resultado;

    // 2. The writing, all of it one group: it lands whole or not at all. The first pass checked
    // every value under the same lock; a value refused now would be a fault of this unit, and
    // stops the run rather than store something else.
    const auto Comprobado = [&](bool ok, int linea, int entrada) {
        if (!ok)
            throw EQuantoria(TextoLineaErronea({linea, campos_.at(entrada).Titulo, motivo}));
    };
    db::WriteGroup grupo = db::joinOrBeginGroup(tabla);
    TLectorLineas lector(texto_);
    QStringView linea;
    while (lector.Siguiente(linea)) {
        if (!avanzar(2, lector.Numero())) {
            resultado.Cancelada = true;
            resultado.Importados = 0;
            return resultado; // the group rolls back
        }
        if (linea.isEmpty())
            continue;
        registro = DividirLinea(linea, separador_);
        const QString clave = ValorAsignado(asignaciones_, 0, registro);
        if (clave.trimmed().isEmpty()) {
            ++resultado.Ignorados;
            continue;
        }
        Comprobado(Convertir(destinos.front(), clave, true, valor, motivo), lector.Numero(), 0);
        const QString claveGuardada = valor.texto;
        const bool existe = tabla.findKey({claveGuardada});
        if (existe && !sustituir_) {
            ++resultado.Ignorados;
            continue;
        }
        if (existe) {
            EditarConEspera(tabla);
        } else {
            const QString codigo = conCodigo ? SiguienteCodigo(codigos, false) : QString();
            tabla.append();
            if (conCodigo)
                tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        }
        for (int i = 0; i < campos_.size(); ++i) {
            if (existe && ConservaExistentes(campos_.at(i), asignaciones_.at(i)))
                continue;
            const QString v = ValorAsignado(asignaciones_, i, registro);
            if (v.isEmpty())
                continue;
            Comprobado(Convertir(destinos[i], v, i == 0, valor, motivo), lector.Numero(), i);
            Guardar(destinos[i], valor);
        }
        tabla.post();
        ++resultado.Importados;
    }
    grupo.commit();
    return resultado;
}
