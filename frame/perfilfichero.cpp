#include "frame/perfilfichero.h"

#include "platform/text/inifile.h"

namespace {

const QString kEtiquetas = QStringLiteral("_Etiquetas");
const QString kReg = QStringLiteral("_Reg");
const QString kVisible = QStringLiteral("Visible");
const QString kOculta = QStringLiteral("Oculta");
const QString kInicia = QStringLiteral("Inicia");
const QString kSigue = QStringLiteral("Sigue");

// One character after "_Banda": the position + 1 (':' and on past the ninth band, as written).
QString ClaveBanda(int posicion) { return QStringLiteral("_Banda") + QChar(u'1' + posicion); }

} // namespace

int BandaPorNombre(const QList<TBanda> &bandas, const QString &nombre)
{
    QString buscado = nombre;
    const qsizetype amp = buscado.indexOf(u'&');
    if (amp >= 0)
        buscado.remove(amp, 1);
    for (int i = 0; i < bandas.size(); ++i)
        if (bandas[i].Texto == buscado)
            return i;
    return int(bandas.size());
}

void LeerPerfilFichero(const text::IniFile &ini, const QString &seccion, bool global,
                       const QString &empresa, TPerfilFichero &perfil)
{
    perfil.SiempreVisible = !ini.readString(SeccionFicheros, seccion).isEmpty();

    perfil.Columnas.clear();
    for (const QString &clave : ini.readSection(seccion)) {
        if (clave.startsWith(u'_'))
            continue;
        bool numero = false;
        const int ancho = ini.readString(seccion, clave).toInt(&numero);
        perfil.Columnas.append({clave, numero ? ancho : -1});
    }

    if (ini.valueExists(seccion, kEtiquetas)) {
        const QString valor = ini.readString(seccion, kEtiquetas);
        if (!valor.isEmpty())
            perfil.Etiquetas = valor == kVisible;
    }

    QList<TBanda> &bandas = perfil.Bandas;
    QList<int> anchos(bandas.size(), 0);
    perfil.AnchosAplicados = false;
    for (int p = 0; p < bandas.size(); ++p) {
        const QString valor = ini.readString(seccion, ClaveBanda(p));
        if (!valor.contains(u','))
            continue;
        const QStringList items = valor.split(u',');
        const int origen = BandaPorNombre(bandas, items[0]);
        if (origen >= bandas.size())
            continue; // a band this window no longer has
        bandas.move(origen, p);
        bandas[p].Visible = items.value(1) == kVisible;
        bandas[p].Inicia = items.value(2) == kInicia;
        bool numero = false;
        const int ancho = items.value(3).trimmed().toInt(&numero);
        anchos[p] = numero && ancho >= 0 ? ancho : 0;
        if (p == 0)
            perfil.AnchosAplicados = true;
    }
    if (perfil.AnchosAplicados)
        for (int p = int(bandas.size()) - 1; p >= 0; --p)
            bandas[p].Ancho = anchos[p];

    const QString ultimo = global
                               ? ini.readString(seccion, kReg)
                               : (empresa.isEmpty() ? QString() : ini.readString(empresa, seccion));
    if (!ultimo.isEmpty())
        perfil.UltimoRegistro = ultimo;
}

void EscribirPerfilFichero(text::IniFile &ini, const QString &seccion, bool global,
                           const QString &empresa, const TPerfilFichero &perfil)
{
    if (perfil.SiempreVisible)
        ini.writeString(SeccionFicheros, seccion, ValorSiempreVisible);
    else
        ini.deleteKey(SeccionFicheros, seccion);
    ini.eraseSection(seccion);
    ini.writeString(seccion, kEtiquetas, perfil.Etiquetas.value_or(true) ? kVisible : kOculta);
    for (int p = 0; p < perfil.Bandas.size(); ++p) {
        const TBanda &b = perfil.Bandas[p];
        ini.writeString(seccion, ClaveBanda(p),
                        b.Texto + u',' + (b.Visible ? kVisible : kOculta) + u',' +
                            (b.Inicia ? kInicia : kSigue) + u',' + QString::number(b.Ancho));
    }
    if (global)
        ini.writeString(seccion, kReg, perfil.UltimoRegistro);
    else if (!empresa.isEmpty())
        ini.writeString(empresa, seccion, perfil.UltimoRegistro);
    for (const TColumnaPerfil &c : perfil.Columnas)
        ini.writeString(seccion, c.Campo, QString::number(c.Ancho));
}
