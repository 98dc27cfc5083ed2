#include "core/epigrafes.h"

#include "core/basico.h"
#include "core/estado.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

const QStringList EpigrafesPorOmision = {
    QStringLiteral("Sueldos Salarios"),
    QStringLiteral("Seguridad Social"),
    QStringLiteral("Compras Servicios"),
    QStringLiteral("Suministros"),
    QStringLiteral("Alquileres"),
    QStringLiteral("G.financieros Seguros"),
    QStringLiteral("Tributos no estatales"),
    QStringLiteral("Reparac. Conserv."),
    QStringLiteral("Trab. otras empresas"),
    QStringLiteral("Otros"),
};

namespace {

// Only a-z become capitals: the keywords were written for names folded that way, so an accented
// letter keeps its case ("Nóminas" gives "NóMINAS").
QString MayusculasAZ(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return resultado;
}

int BuscarEpigrafe(const QStringList &claves, const QString &asunto)
{
    for (int i = 0; i < ListaEpigrafes.size(); ++i) {
        const QString nombre = MayusculasAZ(ListaEpigrafes[i]);
        for (const QString &clave : claves)
            if (nombre.startsWith(clave))
                return i;
    }
    MostrarError(
        QStringLiteral("Ha sido imposible localizar un epígrafe de gasto relacionado con ") +
        asunto + QStringLiteral(".\r\rLa liquidación puede no ser exacta."));
    return int(ListaEpigrafes.size());
}

QString FicheroFormatos() { return DirLocal + QStringLiteral("formatos.ini"); }

QString SeccionActividad(QChar digito) { return EmpresaCodigo + QStringLiteral(" - ") + digito; }

} // namespace

void CargarEpigrafes(const std::function<QString(const QString &campo)> &campo)
{
    ListaEpigrafes.clear();
    for (int i = 0; i < 10; ++i) {
        const QString nombre = campo(QStringLiteral("EPIGRAFE%1").arg(i + 1));
        ListaEpigrafes.append(nombre.isEmpty() ? EpigrafesPorOmision[i] : nombre);
    }
}

void CargarEpigrafes(const db::Table &empresas)
{
    CargarEpigrafes([&empresas](const QString &campo) {
        return QuitarBlancosDerecha(empresas.fieldByName(campo).asString());
    });
}

void EpigrafesGasto(int *sueldos, int *alquileres, int *seguridadSocial)
{
    if (sueldos)
        *sueldos = BuscarEpigrafe(
            {QStringLiteral("SUELDO"), QStringLiteral("SALARI"), QStringLiteral("NóMINA"),
             QStringLiteral("NOMINA"), QStringLiteral("SOU"), QStringLiteral("SOLDATA"),
             QStringLiteral("LANSARIA"), QStringLiteral("SARIA"), QStringLiteral("ALOKAIRU")},
            QStringLiteral("nóminas, sueldos o salarios"));
    if (alquileres)
        *alquileres = BuscarEpigrafe({QStringLiteral("ALQUI"), QStringLiteral("ARREN"),
                                      QStringLiteral("LLOGUER"), QStringLiteral("ERRENTA"),
                                      QStringLiteral("AKURA"), QStringLiteral("ALOGERA")},
                                     QStringLiteral("alquileres o arrendamientos"));
    if (seguridadSocial)
        *seguridadSocial = BuscarEpigrafe({QStringLiteral("SEGURIDAD"), QStringLiteral("SEGURETAT"),
                                           QStringLiteral("SEGURANTZA")},
                                          QStringLiteral("seguridad social"));
}

void GuardarFormato(const QString &documento, QString &ruta, bool porActividad)
{
    if (ruta.isEmpty())
        return;
    const QString seccion =
        porActividad && FormatosPorActividad ? SeccionActividad(DigitoActividad) : EmpresaCodigo;
    text::IniFile ini(FicheroFormatos());
    if (!ini.errorString().isEmpty()) {
        MostrarError(ini.errorString()); // not replaced: the other companies' choices would be lost
    } else {
        ini.writeString(seccion, documento, ruta);
        if (!ini.updateFile())
            MostrarErrorFmt(
                QStringLiteral("No se ha podido guardar la elección de formato en el fichero %s."),
                {FicheroFormatos()});
    }
    ruta.clear();
}

void LeerFormato(const QString &documento, QString &ruta, int maximo, bool porActividad)
{
    QString carpeta = DirDatos;
    if (!carpeta.isEmpty() && !carpeta.endsWith(QLatin1Char('/')))
        carpeta += QLatin1Char('/');
    const QString omision = carpeta + documento + QStringLiteral(".fmt");
    const text::IniFile ini(FicheroFormatos());
    if (porActividad && FormatosPorActividad) {
        ruta.clear();
        if (DigitoActividad > QLatin1Char('1'))
            ruta = ini.readString(SeccionActividad(DigitoActividad), documento, QString());
        if (ruta.isEmpty())
            ruta = ini.readString(SeccionActividad(QLatin1Char('1')), documento, omision);
    } else {
        ruta = ini.readString(EmpresaCodigo, documento, omision);
    }
    ruta = ruta.left(maximo);
}

void AvisoModuloNoInstalado()
{
    MostrarError(QStringLiteral(
        "La opción seleccionada no está instalada.\r\rSi desea ejecutarla deberá repetir la "
        "instalación seleccionando el módulo oportuno dentro del epígrafe 'Impresión de "
        "modelos de Hacienda'."));
}
