// Unit ConversorVentas without its window: the counter-sale tickets of a selection gathered into
// one income invoice (FacturarTiques, documents/conversor.h).
#include "documents/conversor.h"
#include "documents/servicioconversion.h"

#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/textos.h"

#include <algorithm>
#include <utility>

using namespace conversion;

TResultadoConversion FacturarTiques(const QString &serie, const QStringList &numeros,
                                    const QDate &fecha,
                                    const std::function<void(const QString &)> &aviso,
                                    const std::function<void(const QString &)> &imprimir)
{
    TResultadoConversion resultado;
    if (numeros.isEmpty())
        return resultado;
    const QDate hoy = fecha.isValid() ? fecha : Hoy();
    TServicioConversion s(tdIngresos, serie);
    db::Table tiques;
    Abrir(tiques, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
    auto buscar = [&tiques](const QString &numero) {
        return tiques.findKey({AjustarAncho(numero, 10)});
    };
    QStringList mensajes;
    QString numero, fallo;
    bool escrito = false;
    try {
        db::WriteGroup grupo(DirDatos);
        numero = s.SiguienteNumero();
        QStringList porNumero = numeros;
        std::sort(porNumero.begin(), porNumero.end(), [](const QString &a, const QString &b) {
            return AjustarAncho(a, 10) < AjustarAncho(b, 10);
        });
        QList<std::pair<double, qint64>> grupos; // rate, base in cents
        QDate ultima(1001, 1, 1);
        for (const QString &t : porNumero) {
            if (!buscar(t)) {
                resultado.Interrumpida = true;
                throw TDestinoRechazado{TextoNoEncontrado(t)};
            }
            EditarConEspera(tiques);
            if (Logico(tiques, QStringLiteral("FACTURADO"))) {
                tiques.cancel();
                mensajes << TextoYaFacturado(t, true);
                continue;
            }
            // The ticket's bases in euros, by rate; a ticket needing a fourth rate stays out whole.
            const bool euro = Logico(tiques, QStringLiteral("EURO"));
            QList<std::pair<double, qint64>> nuevos = grupos;
            bool cabe = true;
            for (int i = 1; i <= 3; ++i) {
                double base = Numero(tiques, QStringLiteral("BASE%1").arg(i));
                if (!euro)
                    base = ConvertirMoneda(false, true, base);
                const qint64 centimos = Unidades(moEuros, base);
                if (centimos == 0)
                    continue;
                const double tipo = Numero(tiques, QStringLiteral("IVA%1").arg(i));
                auto it = std::find_if(nuevos.begin(), nuevos.end(),
                                       [tipo](const auto &g) { return g.first == tipo; });
                if (it != nuevos.end())
                    it->second += centimos;
                else if (nuevos.size() < 3)
                    nuevos.append({tipo, centimos});
                else
                    cabe = false;
            }
            if (!cabe) {
                tiques.cancel();
                mensajes << QStringLiteral("Tres IVAS son el máximo por factura.");
                continue;
            }
            grupos = nuevos;
            tiques.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(true);
            tiques.post();
            resultado.Convertidos.append(Texto(tiques, QStringLiteral("NUMERO")));
            resultado.UltimoOrigen = Texto(tiques, QStringLiteral("NUMERO"));
            const QDate f = tiques.fieldByName(QStringLiteral("FECHA")).asDate();
            if (f.isValid() && f > ultima)
                ultima = f;
        }
        if (resultado.Convertidos.isEmpty())
            throw TDestinoRechazado{};
        db::Table &c = s.Cabecera;
        for (int i = 0; i < grupos.size(); ++i) {
            TLinMem l;
            l.Concepto = QStringLiteral("Ventas del día");
            l.Cantidad = 1;
            l.Precio = Importe(moEuros, grupos[i].second);
            l.IVA = grupos[i].first;
            EscribirLinea(s.Lineas, u'F', numero, i + 1, l, hoy, true);
        }
        c.append();
        c.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        c.fieldByName(QStringLiteral("FECHA")).setAsDate(hoy);
        c.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Ventas en Mostrador"));
        for (const char *campo : {"DIRECCIONF", "CIUDADF", "CIF"})
            c.fieldByName(QString::fromLatin1(campo)).setAsString(QStringLiteral("-"));
        c.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false);
        c.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(false);
        c.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        for (int i = 1; i <= 3; ++i) {
            const bool hay = i <= grupos.size();
            c.fieldByName(QStringLiteral("BASE%1").arg(i))
                .setAsFloat(hay ? Importe(moEuros, grupos[i - 1].second) : 0);
            c.fieldByName(QStringLiteral("IVA%1").arg(i)).setAsFloat(hay ? grupos[i - 1].first : 0);
            c.fieldByName(QStringLiteral("RE%1").arg(i)).setAsFloat(0);
        }
        c.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(0);
        c.fieldByName(QStringLiteral("RETENIDO")).setAsFloat(0);
        c.fieldByName(QStringLiteral("RETENCION")).setAsFloat(0);
        c.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(ultima);
        c.post();
        fallo = Confirmar(grupo);
        escrito = true;
    } catch (const TDestinoRechazado &r) {
        s.TrasDescartar(tiques);
        if (!r.Mensaje.isEmpty())
            mensajes << r.Mensaje;
        resultado.Convertidos.clear();
    } catch (...) {
        s.TrasDescartar(tiques);
        Avisar(aviso, mensajes);
        throw;
    }
    if (escrito)
        resultado.Destinos.append(numero);
    if (!fallo.isEmpty())
        mensajes << fallo;
    Avisar(aviso, mensajes);
    if (escrito)
        ImprimirSinFallo(imprimir, numero);
    return resultado;
}
