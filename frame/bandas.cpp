/*
 * Moves the toolbar layout between the INI and a list of bands. Reading reorders and updates the
 * caller's list in place, so the list must already hold the bands; entries neither add nor remove
 * any.
 */
#include "frame/bandas.h"

#include "platform/text/inifile.h"

namespace {

const QString kEtiquetas = QStringLiteral("Etiquetas");
const QString kDibujo = QStringLiteral("Dibujo de fondo");

QString ClaveBanda(int posicion) { return QStringLiteral("_Banda") + QChar(u'1' + posicion); }

} // namespace

void LeerDisposicionBandas(const text::IniFile &ini, TDisposicionBandas &disposicion)
{
    disposicion.Etiquetas =
        ini.readBool(SeccionBarraHerramientas, kEtiquetas, disposicion.Etiquetas);
    disposicion.DibujoDeFondo =
        ini.readBool(SeccionBarraHerramientas, kDibujo, disposicion.DibujoDeFondo);

    QList<TBanda> &bandas = disposicion.Bandas;
    QList<int> anchos(bandas.size(), -1); // the saved width of each position, -1 for none
    bool primera = false;
    for (int i = 0; i < bandas.size(); ++i) {
        const QString valor = ini.readString(SeccionBarraHerramientas, ClaveBanda(i));
        if (valor.isEmpty())
            continue;
        const QStringList items = valor.split(u',');
        if (items.size() < 4)
            continue;
        bool numero = false;
        // The items from the fourth on are joined again, so "Ficheros,Visible,Inicia,30,5" gives
        // "30,5", which is no number, and the entry is skipped.
        const int ancho = items.mid(3).join(u',').trimmed().toInt(&numero);
        if (!numero || ancho < 0)
            continue;
        int origen = -1;
        for (int j = 0; j < bandas.size(); ++j)
            if (bandas[j].Texto == items[0])
                origen = j;
        if (origen < 0)
            continue;
        // With Herramientas, Ficheros and "_Banda1=Ficheros,Visible,Inicia,300" this is move(1,
        // 0): Ficheros comes first, Herramientas slides to 1, and 300 waits in anchos[0].
        bandas.move(origen, i);
        // The words must match exactly: another word here hides the band, and another one in the
        // next item keeps it on the current row.
        bandas[i].Visible = items[1] == QLatin1String("Visible");
        bandas[i].Inicia = items[2] == QLatin1String("Inicia");
        anchos[i] = ancho;
        if (i == 0)
            primera = true;
    }
    if (!primera)
        return;
    for (int i = bandas.size() - 1; i >= 0; --i)
        if (anchos[i] >= 0)
            bandas[i].Ancho = anchos[i];
}

void EscribirDisposicionBandas(text::IniFile &ini, const TDisposicionBandas &disposicion)
{
    ini.writeBool(SeccionBarraHerramientas, kEtiquetas, disposicion.Etiquetas);
    ini.writeBool(SeccionBarraHerramientas, kDibujo, disposicion.DibujoDeFondo);
    for (int i = 0; i < disposicion.Bandas.size(); ++i) {
        const TBanda &b = disposicion.Bandas[i];
        // Reading splits the entry at commas, so a band's text must not contain one.
        ini.writeString(SeccionBarraHerramientas, ClaveBanda(i),
                        b.Texto + u',' +
                            (b.Visible ? QStringLiteral("Visible") : QStringLiteral("Oculta")) +
                            u',' + (b.Inicia ? QStringLiteral("Inicia") : QStringLiteral("Sigue")) +
                            u',' + QString::number(b.Ancho));
    }
}
