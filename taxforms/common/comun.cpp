/*
 * Keeps the state the tax forms share and the helpers around it: name and account cleaning,
 * running another program, and finding Java and a printer. InicializarComun rebuilds the state in
 * Comun() and can warn the user about what is missing; LiberarComun sets it back to defaults.
 * Until InicializarComun has run, readers of Comun() see only default values. The text helpers do
 * not touch that state, though ValidarCCC may show messages.
 */
#include "taxforms/common/comun.h"

#include "core/bancos.h"
#include "core/claves.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "platform/registry/registry.h"
#include "platform/report/print.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

namespace {

// Where a Java runtime is downloaded, and where a printer is set up (no reader is needed here:
// the PDF goes to the queue as a job). Values of the agency's key, these by default.
const QString UrlJavaPorOmision = QStringLiteral("https://www.java.com/es/download/");
const QString UrlImpresoraPorOmision = QStringLiteral("http://localhost:631/admin");

// An empty folder stays empty, as a lone "/" would turn it into the root.
QString Con(const QString &carpeta)
{
    return carpeta.isEmpty() || carpeta.endsWith(QLatin1Char('/')) ? carpeta
                                                                   : carpeta + QLatin1Char('/');
}

// Only vowels with an acute, grave, circumflex or diaeresis lose their mark. Everything else is
// just upper-cased, so "ñ" and "ç" become "Ñ" and "Ç", which the name sets contain.
QChar SinAcento(QChar c)
{
    switch (c.unicode()) {
    case u'á':
    case u'à':
    case u'â':
    case u'ä':
    case u'Á':
    case u'À':
    case u'Â':
    case u'Ä':
        return QLatin1Char('A');
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
    case u'É':
    case u'È':
    case u'Ê':
    case u'Ë':
        return QLatin1Char('E');
    case u'í':
    case u'ì':
    case u'î':
    case u'ï':
    case u'Í':
    case u'Ì':
    case u'Î':
    case u'Ï':
        return QLatin1Char('I');
    case u'ó':
    case u'ò':
    case u'ô':
    case u'ö':
    case u'Ó':
    case u'Ò':
    case u'Ô':
    case u'Ö':
        return QLatin1Char('O');
    case u'ú':
    case u'ù':
    case u'û':
    case u'ü':
    case u'Ú':
    case u'Ù':
    case u'Û':
    case u'Ü':
        return QLatin1Char('U');
    default:
        return c.toUpper();
    }
}

} // namespace

const QString CaracteresNombre = QStringLiteral(" ',-.ABCDEFGHIJKLMNOPQRSTUVWXYZÇÑ");
const QString CaracteresRazonSocial =
    QStringLiteral(" &',-.0123456789:;ABCDEFGHIJKLMNOPQRSTUVWXYZ_ÇÑ");

// Created on first use. Initialising and releasing assign to this same object, so a held reference
// stays valid but its values change.
TEstadoComun &Comun()
{
    static TEstadoComun estado;
    return estado;
}

double TextoARealModelo(const QString &texto) { return TextoAReal(texto); }

QString MayusculasSinAcentos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Starting as if after a blank, and skipping a blank that follows another, turns "  josé
    // pérez " into "JOSE PEREZ ". One trailing blank remains.
    bool blanco = true; // drops the leading blanks too
    for (QChar c : texto) {
        if (c == QLatin1Char(' ')) {
            if (!blanco)
                r += c;
            blanco = true;
            continue;
        }
        blanco = false;
        r += SinAcento(c);
    }
    return r;
}

QString TextoNombre(const QString &texto)
{
    // Upper-casing has to come first, because the set holds no lower-case letters.
    return FiltrarCaracteres(CaracteresNombre, MayusculasSinAcentos(texto));
}

QString TextoRazonSocial(const QString &texto)
{
    return FiltrarCaracteres(CaracteresRazonSocial, MayusculasSinAcentos(texto));
}

// Lower-case letters are dropped, not raised: "12.345.678-z" gives "12345678", so the text should
// be in capitals beforehand.
QString LimpiarNIF(const QString &texto)
{
    QString r;
    for (QChar c : texto)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

// "18001 GRANADA" gives "18". Anything unusable gives "01", so a caller cannot tell it from a real
// code of province 01; CodigoPostalDeCiudad returns empty instead.
QString ProvinciaDeCodigoPostal(const QString &texto)
{
    const QString cp = texto.left(5);
    if (cp.size() == 5 && SoloDigitos(cp)) {
        const int p = cp.left(2).toInt();
        if (p >= 1 && p <= 52)
            return cp.left(2);
    }
    return QStringLiteral("01");
}

// The comparison is between strings, character by character, so it relies on RellenarCeros giving
// both versions the same shape.
bool VersionMinima(const QString &version, const QString &minimo)
{
    return RellenarCeros(version, 5) >= RellenarCeros(minimo, 5);
}

// No separator is added, so the registered folder has to end in "/". Empty means no folder is
// registered.
QString CarpetaAEAT()
{
    const QString carpeta = DirectorioRegistrado(ClaveAEAT);
    return carpeta.isEmpty() ? QString() : carpeta + QStringLiteral("trimestrales/");
}

QString DigitosCuenta(const QString &cuenta) { return QuitarCaracter(cuenta, QLatin1Char(' ')); }

QString CCCDeIBANModelo(const QString &texto)
{
    // 23 characters is the length of the spaced form ValidarCCC returns, so such a text is taken
    // as already converted; its content is not checked.
    if (texto.size() == 23)
        return texto;
    return CCCDeIBAN(texto);
}

// Returns the account in spaced form, or empty when there is nothing to check, the length or
// characters are wrong, or the user declines the correction. An empty text gives no message.
QString ValidarCCC(const QString &texto)
{
    QString s = QuitarCaracter(QuitarCaracter(texto, QLatin1Char(' ')), QLatin1Char('_')).left(30);
    if (s.isEmpty())
        return {};
    if (s.size() != 20 || !SoloDigitos(s)) {
        MostrarError(QStringLiteral("La cuenta debe especificarse con sus 20 dígitos."));
        return {};
    }
    // The digits are bank (4), branch (4), two check digits and account number (10). The first
    // check digit covers bank and branch, the second the account number.
    const QChar d1 = DigitoControlCCC(s.left(8));
    const QChar d2 = DigitoControlCCC(s.mid(10, 10));
    if (d1 != s.at(8) || d2 != s.at(9)) {
        if (!Confirmar(
                QStringLiteral("Los dígitos de control de la cuenta\rspecificada no son "
                               "correctos.\r\r¿Desea que el programa los corrija por usted?")))
            return {};
        s[8] = d1;
        s[9] = d2;
    }
    // Groups of 4, 4, 2 and 10 digits with three blanks make 23 characters.
    return s.left(4) + QLatin1Char(' ') + s.mid(4, 4) + QLatin1Char(' ') + s.mid(8, 2) +
           QLatin1Char(' ') + s.mid(10);
}

// Blocks the caller until the program ends, yet keeps the windows painting through a local event
// loop. True only for a normal exit with code 0.
bool EjecutarYEsperar(const QString &programa, const QStringList &argumentos, int *codigo)
{
    // Stays -1 if the program cannot start or crashes, which tells those cases from an exit code
    // of its own.
    if (codigo)
        *codigo = -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The windows take no input meanwhile but keep painting.
    QWidget *activa = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow();
    // Remembered so that a window already disabled by someone else is not enabled at the end.
    const bool habilitada = activa && activa->isEnabled();
    if (habilitada)
        activa->setEnabled(false);
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::ForwardedChannels);
    proceso.setInputChannelMode(QProcess::ForwardedInputChannel);
    QEventLoop bucle;
    QObject::connect(&proceso, &QProcess::finished, &bucle, &QEventLoop::quit);
    // A program that fails to start never emits finished, so this is the only signal that ends the
    // wait. Other errors are ignored here, since a crash emits finished as well.
    QObject::connect(&proceso, &QProcess::errorOccurred, &bucle, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            bucle.quit();
    });
    proceso.start(programa, argumentos);
    bool bien = false;
    // start() may fail before it returns. The quit would then come before exec and be lost,
    // leaving the loop waiting for ever, so the loop runs only while the process is alive.
    if (proceso.state() != QProcess::NotRunning || proceso.error() != QProcess::FailedToStart) {
        if (proceso.state() != QProcess::NotRunning)
            bucle.exec(QEventLoop::ExcludeUserInputEvents);
        // A process that never started also reports NormalExit and code 0, so the start error has
        // to be ruled out separately.
        if (proceso.exitStatus() == QProcess::NormalExit &&
            proceso.error() != QProcess::FailedToStart) {
            if (codigo)
                *codigo = proceso.exitCode();
            bien = proceso.exitCode() == 0;
        }
    }
    if (habilitada)
        activa->setEnabled(true);
    QApplication::restoreOverrideCursor();
    return bien;
}

// Takes the quoted part: 'openjdk version "17.0.2"' gives "17.0.2". A bare "21" becomes "21.0", so
// a result that is not empty has a dot. Empty when the output has no such text.
QString VersionDeSalidaJava(const QString &salida)
{
    static const QRegularExpression re(QStringLiteral("version \"([^\"]+)\""));
    const auto m = re.match(salida);
    if (!m.hasMatch())
        return {};
    QString v = m.captured(1);
    if (!v.contains(QLatin1Char('.')))
        v += QStringLiteral(".0");
    return v;
}

namespace {

// Fills the Java fields of e, which must arrive with defaults because the early returns leave them
// untouched. VersionJava can be set while JavaValida stays false, as with a version below 1.6.
void BuscarJava(TEstadoComun &e)
{
    reg::Registry r(reg::RootKey::LocalMachine);
    if (r.openKeyReadOnly(QStringLiteral("\\Software\\JavaSoft\\Java Runtime Environment"))) {
        e.VersionJava = r.readString(QStringLiteral("CurrentVersion"));
        if (!e.VersionJava.isEmpty() && VersionMinima(e.VersionJava, QStringLiteral("1.6")) &&
            r.openKeyReadOnly(QStringLiteral("\\Software\\JavaSoft\\Java Runtime Environment\\") +
                              e.VersionJava)) {
            // A JavaHome of "/opt/jre" gives "/opt/jre/bin/java", which must exist and be
            // executable to count.
            e.RutaJava = Con(r.readString(QStringLiteral("JavaHome"))) + QStringLiteral("bin/java");
            e.JavaValida = QFileInfo(e.RutaJava).isExecutable();
        }
        // Once the registry key exists its answer is final: the search path is not tried, even if
        // that Java is too old or gone.
        return;
    }
    const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty())
        return;
    QProcess p;
    // Java prints its version on the error stream, so both streams are read as one.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(java, {QStringLiteral("-version")});
    // After 20 seconds the process is killed and then waited for, so that it is not still running
    // when p is destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return;
    }
    e.VersionJava = VersionDeSalidaJava(QString::fromLocal8Bit(p.readAll()));
    if (!e.VersionJava.isEmpty() && VersionMinima(e.VersionJava, QStringLiteral("1.6"))) {
        e.RutaJava = java;
        e.JavaValida = true;
    }
}

} // namespace

// valor is the name of the setting to read. "DescargaJava" falls back to the Java page, any other
// name to the printer page.
QString DireccionDescarga(const QString &valor)
{
    const bool java = valor == QLatin1String("DescargaJava");
    QString url;
    reg::Registry r(reg::RootKey::LocalMachine);
    if (r.openKeyReadOnly(ClaveAEAT))
        url = r.readString(valor).trimmed();
    // Only a web address is opened, whatever the setting holds.
    const QUrl u(url, QUrl::StrictMode);
    if (url.isEmpty() || !u.isValid() ||
        (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
        return java ? UrlJavaPorOmision : UrlImpresoraPorOmision;
    return url;
}

void InicializarComun(bool avisar)
{
    FijarFormatosDelPrograma();
    TEstadoComun &e = Comun();
    // Clears the results of an earlier call, since the search below sets fields only when it finds
    // something.
    e = TEstadoComun();
    e.DirAEAT = CarpetaAEAT();
    BuscarJava(e);
    // Despite its name, this tells whether at least one print queue exists.
    e.LectorPDFValido = !report::cupsQueues().names.isEmpty();
    if (!avisar)
        return;
    // At most one warning is shown: a missing printer is reported only once Java is valid.
    if (!e.JavaValida) {
        // -1 is the result handled as a click on the link; any other just closes the message.
        if (MensajeHTML(QStringLiteral("No hay ninguna <B>Máquina Virtual Java</B> válida "
                                       "instalada en este equipo.<BR>Haga <A>clic aquí</A> para "
                                       "descargar de la web de la AEAT el programa de instalación "
                                       "de la recomendada."),
                        mtError, {mbOK}) == -1)
            QDesktopServices::openUrl(QUrl(DireccionDescarga(QStringLiteral("DescargaJava"))));
    } else if (!e.LectorPDFValido) {
        if (MensajeHTML(QStringLiteral("Se requiere una <B>impresora</B> instalada en el sistema "
                                       "para imprimir este modelo.<BR>Haga <A>clic aquí</A> para "
                                       "acceder a la página de instalación."),
                        mtError, {mbOK}) == -1)
            QDesktopServices::openUrl(QUrl(DireccionDescarga(QStringLiteral("DescargaImpresora"))));
    }
}

// Only the contents are reset; the object remains, so InicializarComun can be called again.
void LiberarComun() { Comun() = TEstadoComun(); }
