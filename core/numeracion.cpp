#include "core/numeracion.h"

#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QComboBox>

namespace {

constexpr int AnchoSerie = 3;

[[noreturn]] void SerieAgotada(const QString &mensaje)
{
    MostrarError(mensaje);
    throw ESerieAgotada(mensaje);
}

QString TextoAgotado(const db::Table &tabla, bool conSerie, const QString &serie)
{
    if (conSerie)
        return QStringLiteral(
                   "La numeración de la serie %1 está agotada: no quedan números libres.\r\r"
                   "Emplee otra serie para los nuevos documentos.")
            .arg(NombreSerie(serie));
    return QStringLiteral("Se han agotado los códigos del fichero %1: no quedan códigos libres.")
        .arg(tabla.tableName());
}

} // namespace

QString SiguienteCodigo(db::Table &tabla, bool conSerie)
{
    const db::Field &clave = tabla.field(0);
    tabla.last();
    if (tabla.bof()) { // no record in the view: last() found none
        // An empty view: the first key of the series or of the table.
        const QString serie = conSerie ? SerieDeFiltro(tabla) : QString();
        QString inicio =
            conSerie ? QStringLiteral("%1").arg(Hoy().year() % 100, 2, 10, QChar(u'0')) : QString();
        inicio = inicio.leftJustified(clave.size() - (conSerie ? 4 : 1), u'0') + u'1';
        return conSerie ? serie + inicio : inicio;
    }
    const QString ultimo = clave.asString().leftJustified(clave.size(), u' ');
    if (conSerie) {
        const QString serie = ultimo.left(AnchoSerie);
        const QString numero = IncrementarCodigo(ultimo.mid(AnchoSerie));
        if (numero.isEmpty())
            SerieAgotada(TextoAgotado(tabla, true, serie));
        return serie + numero;
    }
    const QString codigo = IncrementarCodigo(ultimo);
    if (codigo.isEmpty())
        SerieAgotada(TextoAgotado(tabla, false, QString()));
    return codigo;
}

QString SerieDeFiltro(const db::Table &tabla)
{
    const QString &filtro = tabla.filter();
    if (filtro.isEmpty())
        throw std::logic_error(
            QStringLiteral("Table %1 is not filtered").arg(tabla.tableName()).toStdString());
    const qsizetype comilla = filtro.indexOf(u'\'');
    if (comilla < 0 || filtro.size() - comilla - 1 < AnchoSerie)
        throw std::logic_error(
            QStringLiteral("Table %1 has bad filter").arg(tabla.tableName()).toStdString());
    return filtro.mid(comilla + 1, AnchoSerie);
}

void FiltrarSerie(db::Table &tabla, const QString &serie)
{
    tabla.setFilter(QStringLiteral("NUMERO = '") + SerieValida(serie) + QStringLiteral("*'"));
    tabla.setFiltered(true);
}

void CopiarFiltro(const db::Table &origen, db::Table &destino)
{
    if (destino.filter() != origen.filter())
        destino.setFilter(origen.filter());
    if (destino.filtered() != origen.filtered())
        destino.setFiltered(origen.filtered());
}

void MostrarSerieEnCombo(QComboBox *combo, const QString &serie)
{
    combo->clear();
    combo->addItem(serie.left(AnchoSerie));
    combo->setCurrentIndex(0);
}
