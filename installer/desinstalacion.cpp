#include "installer/desinstalacion.h"

#include "installer/corte.h"
#include "installer/mascara.h"
#include "installer/procs.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace {

using Tipo = TElementoInstalado::Tipo;

const QString kVerozera = QStringLiteral("\\SOFTWARE\\Verozera");

// The maker's keys that carry products' letters, in the order their letter is removed; AEAT goes
// with its sub-keys once no letter is left.
struct ClaveCompartida {
    QString ruta;
    bool forzar;
};
const ClaveCompartida kCompartidas[] = {
    {kVerozera + QStringLiteral("\\Dorizev"), false},
    {kVerozera + QStringLiteral("\\Maquetor"), false},
    {kVerozera + QStringLiteral("\\AEAT"), true},
    {kVerozera + QStringLiteral("\\Extras"), false},
};

int Profundidad(const QString &ruta) { return int(ruta.count(u'/') + ruta.count(u'\\')); }

bool Existe(const QString &ruta)
{
    struct stat st;
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0;
}

bool PuntoDeMontaje(const QString &carpeta)
{
    struct stat st, padre;
    const QByteArray c = QFile::encodeName(carpeta);
    const QByteArray p = QFile::encodeName(QFileInfo(carpeta).absolutePath());
    if (::lstat(c.constData(), &st) != 0 || ::stat(p.constData(), &padre) != 0)
        return true;
    return st.st_dev != padre.st_dev || c == p;
}

// A registry path "ROOT\path" split into its root and its path from the root.
bool PartirClave(const QString &completa, reg::RootKey &raiz, QString &ruta)
{
    for (reg::RootKey r :
         {reg::RootKey::LocalMachine, reg::RootKey::CurrentUser, reg::RootKey::Users}) {
        const QString nombre = reg::rootKeyName(r);
        if (completa.startsWith(nombre + u'\\', Qt::CaseInsensitive)) {
            raiz = r;
            ruta = completa.mid(nombre.size());
            return true;
        }
    }
    return false;
}

bool Bajo(const QString &ruta, const QString &clave)
{
    return ruta.compare(clave, Qt::CaseInsensitive) == 0 ||
           ruta.startsWith(clave + u'\\', Qt::CaseInsensitive);
}

class Ejecucion {
public:
    Ejecucion(const TDisposicion &d, const TAvisosDesinstalacion &avisos)
            : d_(d), avisos_(avisos), elementos_(TRegistroInstalacion::Leer(d.FicheroRegistro()))
    {
        for (const TElementoInstalado &e : elementos_)
            if (e.tipo == Tipo::Carpeta)
                nuestras_.insert(QDir::cleanPath(e.ruta));
        const text::IniFile ini(d.iniPrograma);
        const QString red =
            ini.readString(QStringLiteral("General"), QStringLiteral("Directorio de red"));
        if (!red.trimmed().isEmpty())
            raicesDatos_ << QDir::cleanPath(QFileInfo(red.trimmed()).absoluteFilePath());
        raicesDatos_ << QDir::cleanPath(d.datosPropuestos);
        for (const QString &c : {d.CarpetaFabricante(), d.CarpetaPrograma(), d.aplicaciones,
                                 d.directoriosMenu, d.menus})
            if (!c.trimmed().isEmpty())
                carpetasInstalacion_ << QDir::cleanPath(c);
        casa_ = QDir::cleanPath(QDir::homePath());
    }

    QStringList Ejecutar()
    {
        Etapa(1, [&] { Registro(); });
        Etapa(2, [&] { Ficheros(Tipo::Fichero); });
        Etapa(3, [] {});
        Etapa(4, [&] { Ficheros(Tipo::Lanzador); });
        Carpetas();
        // What is still there stays recorded, so that a later uninstallation tries it again.
        QList<TElementoInstalado> quedan;
        for (const TElementoInstalado &e : elementos_)
            if (Queda(e))
                quedan << e;
        PuntoEscrituraInstalacion();
        if (!TRegistroInstalacion::Reescribir(d_.FicheroRegistro(), quedan))
            noBorrados_ << d_.FicheroRegistro();
        return noBorrados_;
    }

private:
    void Etapa(int etapa, const std::function<void()> &paso)
    {
        if (avisos_.empiezaEtapa)
            avisos_.empiezaEtapa(etapa);
        paso();
        if (avisos_.terminaEtapa)
            avisos_.terminaEtapa(etapa);
    }

    bool Registrada(const QString &ruta) const
    {
        for (const TElementoInstalado &e : elementos_) {
            reg::RootKey raiz;
            QString clave;
            if (e.tipo == Tipo::Clave && PartirClave(e.ruta, raiz, clave) &&
                raiz == reg::RootKey::LocalMachine && clave.compare(ruta, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // A key another product's letter keeps: the maker's own key alone, a module's key with its
    // sub-keys.
    bool Compartida(const QString &ruta) const
    {
        for (const QString &c : compartidas_)
            if (c.compare(kVerozera, Qt::CaseInsensitive) == 0
                    ? ruta.compare(c, Qt::CaseInsensitive) == 0
                    : Bajo(ruta, c))
                return true;
        return false;
    }

    // Deletes the recorded values of the open key and an emptied "Flags", then the key when
    // nothing else is left in it.
    void VaciarClave(reg::Registry &r, const QString &completa, const QString &ruta)
    {
        if (!r.openKey(ruta, false))
            return;
        for (const TElementoInstalado &e : elementos_)
            if (e.tipo == Tipo::Valor && e.ruta.compare(completa, Qt::CaseInsensitive) == 0 &&
                r.valueExists(e.nombre)) {
                PuntoEscrituraInstalacion();
                if (!r.deleteValue(e.nombre))
                    noBorrados_ << completa + u'\\' + e.nombre;
            }
        if (r.valueExists(QStringLiteral("Flags")) &&
            r.readString(QStringLiteral("Flags")).isEmpty()) {
            PuntoEscrituraInstalacion();
            r.deleteValue(QStringLiteral("Flags"));
        }
        const bool vacia = !r.hasSubKeys() && r.valueNames().isEmpty();
        r.closeKey();
        if (vacia) {
            PuntoEscrituraInstalacion();
            if (!r.deleteKey(ruta))
                noBorrados_ << completa;
        }
    }

    // The product's letter on a shared key; the key stays another product's when a letter is
    // left, and is emptied as the product's own otherwise.
    void QuitarLetra(reg::Registry &r, const QString &ruta, bool forzar)
    {
        if (!r.keyExists(ruta))
            return;
        PuntoEscrituraInstalacion();
        QuitarLetraProducto(r, ruta, forzar);
        if (!r.openKeyReadOnly(ruta))
            return;
        const bool otros = !r.readString(QStringLiteral("Flags")).isEmpty();
        r.closeKey();
        if (otros) {
            compartidas_ << ruta;
            // The module's folder stays with the key, with what the installations put there.
            if (ruta.compare(kVerozera, Qt::CaseInsensitive) != 0 && r.openKeyReadOnly(ruta)) {
                const QString carpeta = r.readString(QStringLiteral("Directorio")).trimmed();
                r.closeKey();
                if (!carpeta.isEmpty())
                    carpetasCompartidas_ << QDir::cleanPath(carpeta);
            }
            return;
        }
        if (forzar) {
            PuntoEscrituraInstalacion();
            r.deleteKey(ruta);
        }
    }

    void Registro()
    {
        const TDestinoRegistro destino(d_);
        reg::Registry r(reg::RootKey::LocalMachine);
        // The product's letter goes from every shared key, also from those an installation only
        // marked; a key goes only when recorded.
        for (const ClaveCompartida &c : kCompartidas)
            QuitarLetra(r, c.ruta, c.forzar && Registrada(c.ruta));
        QuitarLetra(r, kVerozera, false);
        // The product's own keys, the deepest first: the maker's key after its sub-keys, its
        // parents after it.
        QList<TElementoInstalado> claves;
        for (const TElementoInstalado &e : elementos_)
            if (e.tipo == Tipo::Clave)
                claves << e;
        std::stable_sort(claves.begin(), claves.end(), [](const auto &a, const auto &b) {
            return Profundidad(a.ruta) > Profundidad(b.ruta);
        });
        for (const TElementoInstalado &e : claves) {
            reg::RootKey raiz;
            QString ruta;
            if (!PartirClave(e.ruta, raiz, ruta) || Compartida(ruta))
                continue;
            r.setRootKey(raiz);
            if (r.keyExists(ruta))
                VaciarClave(r, e.ruta, ruta);
        }
    }

    // True when the folder is one the installations made and is a real folder, not a link to
    // elsewhere.
    bool NuestraYReal(const QString &carpeta) const
    {
        return nuestras_.contains(carpeta) && !QFileInfo(carpeta).isSymLink() &&
               QFileInfo(carpeta).isDir();
    }

    // The path is reached through folders as they were made: none of the installations' folders
    // above it has become a link.
    bool CaminoSeguro(const QString &ruta) const
    {
        QString carpeta = QFileInfo(ruta).absolutePath();
        while (nuestras_.contains(carpeta)) {
            if (!NuestraYReal(carpeta))
                return false;
            const QString padre = QFileInfo(carpeta).absolutePath();
            if (padre == carpeta)
                break;
            carpeta = padre;
        }
        return true;
    }

    // In a data root, or in the folder of a module another product keeps.
    bool EnRaizDatos(const QString &ruta) const
    {
        for (const QString &carpeta : carpetasCompartidas_)
            if (ruta == carpeta || ruta.startsWith(carpeta + u'/'))
                return true;
        for (const QString &raiz : raicesDatos_)
            if (!raiz.isEmpty() && (ruta == raiz || ruta.startsWith(raiz + u'/')))
                return true;
        return false;
    }

    // Inside the folders an installation of the layout writes to: a record that names anything
    // else was not written by an installation.
    bool EnInstalacion(const QString &ruta) const
    {
        for (const QString &c : carpetasInstalacion_)
            if (ruta.startsWith(c + u'/'))
                return true;
        return false;
    }

    bool Protegida(const QString &carpeta) const
    {
        // A folder an installation made on the way to its own ones (the parents of the
        // applications folder) is a parent of one of them.
        bool nuestra = EnInstalacion(carpeta);
        for (const QString &c : carpetasInstalacion_)
            nuestra = nuestra || c == carpeta || c.startsWith(carpeta + u'/');
        if (!nuestra)
            return true;
        if (carpeta == casa_ || carpeta == u"/"_qs || QFileInfo(carpeta).isSymLink() ||
            PuntoDeMontaje(carpeta) || EnRaizDatos(carpeta))
            return true;
        for (const QString &raiz : raicesDatos_)
            if (!raiz.isEmpty() && (raiz == carpeta || raiz.startsWith(carpeta + u'/')))
                return true;
        return false;
    }

    void Ficheros(Tipo tipo)
    {
        for (int i = elementos_.size() - 1; i >= 0; --i) {
            const TElementoInstalado &e = elementos_[i];
            if (e.tipo != tipo || !Existe(e.ruta))
                continue;
            const QString ruta = QDir::cleanPath(e.ruta);
            const QFileInfo info(ruta);
            if (EnRaizDatos(ruta))
                continue;
            if (info.isSymLink() || !info.isFile() || !CaminoSeguro(ruta) || !EnInstalacion(ruta)) {
                noBorrados_ << ruta;
                continue;
            }
            PuntoEscrituraInstalacion();
            if (!QFile::remove(ruta))
                noBorrados_ << ruta;
        }
    }

    void Carpetas()
    {
        QStringList carpetas(nuestras_.begin(), nuestras_.end());
        std::sort(carpetas.begin(), carpetas.end(), [](const QString &a, const QString &b) {
            return Profundidad(a) != Profundidad(b) ? Profundidad(a) > Profundidad(b) : a < b;
        });
        for (const QString &carpeta : carpetas) {
            if (!Existe(carpeta) || Protegida(carpeta) || !CaminoSeguro(carpeta + u"/x"_qs))
                continue;
            QDir dir(carpeta);
            // Files the installer was writing when a run was cut.
            for (const QString &f :
                 dir.entryList({u".instalando-*"_qs}, QDir::Files | QDir::Hidden)) {
                PuntoEscrituraInstalacion();
                QFile::remove(dir.filePath(f));
            }
            if (!dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                continue;
            PuntoEscrituraInstalacion();
            if (!QDir().rmdir(carpeta))
                noBorrados_ << carpeta;
        }
    }

    bool Queda(const TElementoInstalado &e) const
    {
        switch (e.tipo) {
        case Tipo::Fichero:
        case Tipo::Lanzador:
        case Tipo::Carpeta:
            return Existe(e.ruta) && !EnRaizDatos(QDir::cleanPath(e.ruta));
        case Tipo::Clave:
        case Tipo::Valor: {
            reg::RootKey raiz;
            QString ruta;
            if (!PartirClave(e.ruta, raiz, ruta) || Compartida(ruta))
                return false;
            const TDestinoRegistro destino(d_);
            reg::Registry r(raiz);
            if (e.tipo == Tipo::Clave)
                return r.keyExists(ruta);
            return r.openKeyReadOnly(ruta) && r.valueExists(e.nombre);
        }
        }
        return false;
    }

    const TDisposicion &d_;
    const TAvisosDesinstalacion &avisos_;
    QList<TElementoInstalado> elementos_;
    QSet<QString> nuestras_;
    QStringList raicesDatos_;
    QString casa_;
    QStringList compartidas_;
    QStringList carpetasCompartidas_;
    QStringList carpetasInstalacion_;
    QStringList noBorrados_;
};

} // namespace

TDesinstalacion::TDesinstalacion(const TDisposicion &disposicion) : disposicion_(disposicion) {}

QStringList TDesinstalacion::Ejecutar(const TAvisosDesinstalacion &avisos)
{
    const TMascaraInstalacion mascara;
    return Ejecucion(disposicion_, avisos).Ejecutar();
}
