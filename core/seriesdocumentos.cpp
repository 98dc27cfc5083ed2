#include "core/seriesdocumentos.h"

#include "core/aplicacion.h"
#include "core/estado.h"
#include "core/series.h"
#include "core/textos.h"
#include "platform/db/table.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

const char *const kBases[NumeroTiposSerie] = {"INGRESO", "ALBARAN", "PRESUPU",
                                              "MOSTRAD", "GASTOS",  "PEDIDOS"};

QString SerieDe(db::Table &tabla)
{
    return AjustarAncho(tabla.fieldByName(QStringLiteral("NUMERO")).asString().left(3), 3);
}

} // namespace

QString BaseDocumento(int tipo) { return QString::fromLatin1(kBases[tipo]); }

QString FicheroDocumento(int tipo)
{
    return BaseDocumento(tipo) + DigitoActividad + QStringLiteral(".DBF");
}

void EnviarSerie(int tipo, const QString &serie)
{
    if (tipo < 0 || tipo >= NumeroTiposSerie)
        return;
    const QString tres = AjustarAncho(serie.left(3), 3);
    SerieActual[size_t(tipo)] = tres;
    emit Aplicacion().serieCambiada(tipo, tres);
}

void BorrarSeries()
{
    for (int tipo = 0; tipo < NumeroTiposSerie; ++tipo)
        EnviarSerie(tipo, QStringLiteral("   "));
}

QStringList SeriesDeTabla(db::Table &tabla)
{
    tabla.first();
    if (tabla.eof())
        return {QStringLiteral("   ")};
    QStringList series;
    QString candidata = SerieDe(tabla);
    for (;;) {
        series.append(candidata);
        const QString anterior = candidata;
        // The first number past every number of this series.
        tabla.findNearest({SiguienteSerie(candidata)});
        if (tabla.eof())
            break;
        candidata = SerieDe(tabla);
        if (candidata == anterior) // "ZZZ" has no next series
            break;
    }
    return series;
}

void LlenarSeries(QComboBox *combo, int tipo)
{
    const QString antes = AjustarAncho(combo->currentText(), 3);
    db::Table tabla;
    tabla.open(DirDatos, FicheroDocumento(tipo), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
    const QStringList series = SeriesDeTabla(tabla);
    {
        const QSignalBlocker callado(combo);
        combo->clear();
        combo->addItems(series);
        const int actual = combo->findText(SerieActual[size_t(tipo)]);
        combo->setCurrentIndex(actual >= 0 ? actual : 0);
    }
    if (combo->currentText() != antes) {
        emit combo->currentIndexChanged(combo->currentIndex());
        emit combo->currentTextChanged(combo->currentText());
    }
}
