// The built libzareroz.so installed as the program finds it, with the agency's module stood in
// by a script in Java's place (it honours the module's switches, exit code, "ERRORES.TXT" and
// PDF, and keeps what it was given), and the driving of the library's modal windows.
#pragma once

#include "core/claves.h"
#include "platform/registry/registry.h"
#include "tests/taxforms/ventanas_modales.h"
#include "treasury/enlacezareroz.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pruebas {

// Each kind of wrong call has its own exit code: 3 for the fixed arguments, 4 for a missing jar, 5
// for an unknown switch and 6 for a missing input file. A correct call is logged and its input
// copied before FALSO_MODO is looked at, so even a "fallo" run leaves its trace. Without a mode
// the script writes a small one-page PDF.
inline const char *ModuloFalso = R"(#!/bin/bash
# The agency's module as the library calls it: -Xmx256m -classpath JAR CLASS /E: /R: /P: [/V:S]
[ "$1" = "-Xmx256m" ] && [ "$2" = "-classpath" ] && [ "$4" = "es.aeat.mipf.mi13.Mipfj" ] || exit 3
[ -f "$3" ] || exit 4
v=N
for a in "${@:5}"; do
  case "$a" in
    /E:*) e="${a#/E:}";; /R:*) r="${a#/R:}";; /P:*) p="${a#/P:}";; /V:S) v=S;;
    *) exit 5;;
  esac
done
[ -f "$e" ] || exit 6
printf 'E=%s|R=%s|P=%s|V=%s\n' "$e" "$r" "$p" "$v" >> "$FALSO_REGISTRO"
cp "$e" "$FALSO_REGISTRO.$v"
case "$FALSO_MODO" in
  fallo) exit 1;;
  sinpdf) ;;
  pdfroto) printf 'esto no es un PDF' > "$p";;
  errores) printf 'Casilla 01: la base no cuadra\r\n' > "$r";;
  *) printf '%%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%%%EOF\n' > "$p";;
esac
exit 0
)";

// An installation of the library and of the agency's module, for the object's lifetime.
class Instalacion {
public:
    // Files and registry entries come first and the search for libraries last, since the search
    // has to find them in place.
    Instalacion()
    {
        qputenv("QUANTORIA_REGISTRO", QFile::encodeName(reg_.path()));
        reg::Registry::setStoreFiles({});
        // Spaces and both kinds of quotes in the folder name make an unquoted command line break
        // at once.
        aeat_ = raiz_.filePath(QStringLiteral("Agencia \"T\" 'x'"));
        QDir().mkpath(aeat_ + QStringLiteral("/trimestrales"));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(ZAREROZ_LIB), aeat_ + QStringLiteral("/libzareroz.so")));
        // Opening for writing creates an empty file, which is enough: the script only checks that
        // the jar exists.
        QFile jar(aeat_ + QStringLiteral("/trimestrales/mipf13pdf.jar"));
        EXPECT_TRUE(jar.open(QIODevice::WriteOnly));
        const QString java = raiz_.filePath(QStringLiteral("Java 8"));
        QDir().mkpath(java + QStringLiteral("/bin"));
        QFile script(java + QStringLiteral("/bin/java"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(ModuloFalso);
        // The script must be closed before it is run: closing flushes its text, and Linux refuses
        // to execute a file that is still open for writing.
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        reg::Registry r(reg::RootKey::LocalMachine);
        EXPECT_TRUE(r.openKey(ClaveAEAT, true));
        r.writeString(QStringLiteral("Directorio"), aeat_);
        EXPECT_TRUE(
            r.openKey(QStringLiteral("\\Software\\JavaSoft\\Java Runtime Environment"), true));
        // The version names the subkey below, where JavaHome is stored, so the two texts must
        // agree.
        r.writeString(QStringLiteral("CurrentVersion"), QStringLiteral("1.8"));
        EXPECT_TRUE(
            r.openKey(QStringLiteral("\\Software\\JavaSoft\\Java Runtime Environment\\1.8"), true));
        r.writeString(QStringLiteral("JavaHome"), java);
        qputenv("FALSO_REGISTRO", QFile::encodeName(Registro()));
        BuscarTodasLibreriasZareroz();
    }
    // Searches again once the variables are gone, so the list of libraries no longer comes from
    // this installation. The temporary folders are members and are deleted only after this body.
    ~Instalacion()
    {
        qunsetenv("FALSO_REGISTRO");
        qunsetenv("FALSO_MODO");
        qunsetenv("QUANTORIA_REGISTRO");
        BuscarTodasLibreriasZareroz();
    }
    QString Trimestrales() const { return aeat_ + QStringLiteral("/trimestrales/"); }
    QString Registro() const { return raiz_.filePath(QStringLiteral("modulo.txt")); }
    // One entry for each correct call, in order, or an empty list if the module was never reached.
    QStringList Llamadas() const
    {
        QFile f(Registro());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The input file of the last call with /V:S ("S") or without it ("N"); a later call of the
    // same kind overwrites it.
    QByteArray Entrada(const char *v) const
    {
        QFile f(Registro() + QLatin1Char('.') + QLatin1String(v));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Only the path: the folder is not created here.
    QString Exportar() const { return raiz_.filePath(QStringLiteral("Mis \"envíos\" 'AEAT'")); }

private:
    QTemporaryDir reg_, raiz_;
    QString aeat_;
};

} // namespace pruebas
