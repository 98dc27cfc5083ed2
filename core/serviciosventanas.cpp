#include "core/serviciosventanas.h"

#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QUrl>

#include <utility>

namespace {

QPointer<QWidget> &Principal()
{
    static QPointer<QWidget> ventana;
    return ventana;
}

TAbridorVentanas &Abridor()
{
    static TAbridorVentanas abridor;
    return abridor;
}

struct TVentanaCuenta {
    QPointer<QWidget> ventana;
    std::function<QString()> fichero;
};

QList<TVentanaCuenta> &Cuentas()
{
    static QList<TVentanaCuenta> cuentas;
    return cuentas;
}

QList<TImpresorReiniciable *> &Impresores()
{
    static QList<TImpresorReiniciable *> impresores;
    return impresores;
}

TConsultaAsociacion &Consulta()
{
    static TConsultaAsociacion consulta;
    return consulta;
}

// The desktop's default handler of a file type, as xdg-mime reports it; empty without one.
QString ConsultarEscritorio(const QString &tipo)
{
    if (!QCoreApplication::instance())
        return QString();
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (programa.isEmpty())
        return QString();
    QProcess proceso;
    proceso.start(programa, {QStringLiteral("query"), QStringLiteral("default"), tipo});
    if (!proceso.waitForFinished(3000)) {
        proceso.kill();
        proceso.waitForFinished(1000);
        return QString();
    }
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(proceso.readAllStandardOutput()).trimmed();
}

const char *const kPrefijosVentana[12] = {"Emp", "Art", "Cli", "Pro", "Age", "Ing",
                                          "Alb", "Pre", "Ven", "Gas", "Ped", "Bie"};

} // namespace

// ---- Placing, drawing, enabling ----

void SituarDesplegable(QWidget *forma, QWidget *control, const QRect &rectangulo)
{
    const QPoint abajo = control->mapToGlobal(rectangulo.bottomLeft() + QPoint(0, 1));
    const QPoint arriba = control->mapToGlobal(rectangulo.topLeft());
    QScreen *pantalla = control->screen();
    const int fondo = pantalla ? pantalla->geometry().bottom() + 1 : INT_MAX;
    int top = abajo.y();
    if (top + forma->height() > fondo)
        top = arriba.y() - forma->height() - 3;
    forma->move(arriba.x() - 2, top);
}

void DibujarMarco3D(QPainter &p, const QRect &r)
{
    p.save();
    const int l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRect(l - 1, t - 1, rr - l, b - t));
    p.setPen(QPen(QApplication::palette().color(QPalette::Dark), 1));
    p.drawLine(l, b - 1, rr - 1, b - 1);
    p.drawLine(rr - 1, b - 1, rr - 1, t);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(l, b - 1, l, t);
    p.drawLine(l, t, rr - 1, t);
    p.restore();
}

void HabilitarControles(QWidget *contenedor, bool habilitar)
{
    for (QWidget *hijo : contenedor->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        hijo->setEnabled(habilitar);
    contenedor->setEnabled(habilitar);
}

void BotonPorDefecto(QPushButton *boton)
{
    for (QPushButton *otro : boton->window()->findChildren<QPushButton *>())
        if (otro != boton)
            otro->setDefault(false);
    boton->setDefault(true);
}

void EnfocarRadioGroup(QButtonGroup *grupo)
{
    if (QAbstractButton *marcado = grupo->checkedButton())
        marcado->setFocus(Qt::OtherFocusReason);
}

// ---- Menus ----

QAction *AnadirOpcionMenu(QMenu *padre, const QString &titulo, const QKeySequence &atajo,
                          int contextoAyuda, int tag, std::function<void()> alPulsar)
{
    auto *opcion = new QAction(titulo, padre);
    opcion->setShortcut(atajo);
    opcion->setProperty("HelpContext", contextoAyuda);
    opcion->setData(tag);
    if (alPulsar)
        QObject::connect(opcion, &QAction::triggered, opcion,
                         [alPulsar = std::move(alPulsar)] { alPulsar(); });
    padre->addAction(opcion);
    return opcion;
}

void LlenarMenuImpresoras(QMenu *menu, const QString &actual,
                          std::function<void(QAction *)> alPulsar)
{
    menu->clear();
    menu->menuAction()->setEnabled(!actual.isEmpty());
    menu->setEnabled(!actual.isEmpty());
    if (actual.isEmpty())
        return;
    const QStringList nombres = ImpresorasInstaladas().Nombres;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        QString titulo = QString::number(i + 1) + QStringLiteral(". ") + nombres[i];
        titulo.replace(u'&', QStringLiteral("&&")); // a printer name is no accelerator
        auto *opcion = new QAction(titulo, menu);
        opcion->setData(nombres[i]);
        opcion->setCheckable(true);
        opcion->setChecked(nombres[i] == actual);
        if (alPulsar)
            QObject::connect(opcion, &QAction::triggered, opcion,
                             [alPulsar, opcion] { alPulsar(opcion); });
        menu->addAction(opcion);
    }
}

bool BandasOcultas(const QMainWindow *ventana)
{
    for (const QToolBar *barra : ventana->findChildren<QToolBar *>())
        if (!barra->isHidden())
            return false;
    return true;
}

// ---- Windows ----

QWidget *VentanaPrincipal() { return Principal(); }

QWidget *FijarVentanaPrincipal(QWidget *ventana)
{
    QWidget *anterior = Principal();
    Principal() = ventana;
    return anterior;
}

QWidget *FormaDe(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

QWidget *HandleVentanaActiva()
{
    if (QWidget *activa = QApplication::activeWindow())
        return activa;
    return Principal();
}

QString RecortarTexto(const QString &texto, int ancho, const QFontMetrics &metricas)
{
    QString resultado = texto;
    // Each step is one character shorter; below four characters nothing is left to cut.
    while (resultado.size() >= 4 && metricas.horizontalAdvance(resultado) > ancho)
        resultado = resultado.left(resultado.size() - 4) + QStringLiteral("...");
    return resultado;
}

bool EsMensajeOcultaHint(QEvent::Type tipo)
{
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

int NumeroVentana(const QString &prefijo)
{
    for (int i = 0; i < 12; ++i)
        if (prefijo == QLatin1String(kPrefijosVentana[i]))
            return i + 1;
    return 13;
}

void AbrirVentanaPorNumero(int numero)
{
    if (numero >= 1 && numero <= 12 && Abridor() && Abridor()(numero))
        return;
    MostrarError(QStringLiteral("Ha sido imposible hacer siempre visible la ventana nº ") +
                 QString::number(numero));
}

TAbridorVentanas FijarAbridorVentanas(TAbridorVentanas abridor)
{
    return std::exchange(Abridor(), std::move(abridor));
}

void RegistrarVentanaCuenta(QWidget *ventana, std::function<QString()> ficheroTabla)
{
    Cuentas().append({ventana, std::move(ficheroTabla)});
}

QList<QWidget *> VentanasCuenta()
{
    QList<QWidget *> vivas;
    for (const TVentanaCuenta &c : Cuentas())
        if (c.ventana)
            vivas.append(c.ventana);
    return vivas;
}

void CerrarVentanasCuenta(const QString &nombre)
{
    const QString fichero = QStringLiteral("_") + nombre.toUpper() + QStringLiteral(".DBF");
    QList<QWidget *> cerrar;
    QList<TVentanaCuenta> quedan;
    for (const TVentanaCuenta &c : std::as_const(Cuentas())) {
        if (!c.ventana)
            continue;
        if (nombre.isEmpty() ||
            (c.fichero && c.fichero().compare(fichero, Qt::CaseInsensitive) == 0))
            cerrar.append(c.ventana);
        else
            quedan.append(c);
    }
    Cuentas() = quedan;
    // A window shown in the main window's MDI area goes with its frame, leaving no empty frame.
    for (QWidget *w : cerrar) {
        if (auto *marco = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            delete marco;
        else
            delete w;
    }
}

// ---- Document printers ----

QList<TImpresorReiniciable *> FijarImpresoresDocumento(QList<TImpresorReiniciable *> impresores)
{
    return std::exchange(Impresores(), std::move(impresores));
}

void ReiniciarImpresores()
{
    for (TImpresorReiniciable *i : std::as_const(Impresores()))
        i->ReiniciarFormato(true);
}

void NotificarImpresores()
{
    for (TImpresorReiniciable *i : std::as_const(Impresores()))
        i->AvisarCambioFormato();
}

// ---- Addresses and the desktop ----

TConsultaAsociacion FijarConsultaAsociacion(TConsultaAsociacion consulta)
{
    return std::exchange(Consulta(), std::move(consulta));
}

QString ProgramaAsociado(const QString &extension)
{
    QString ext = extension.trimmed();
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return QString();
    const QMimeType tipo =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    if (!tipo.isValid() || tipo.isDefault())
        return QString();
    return Consulta() ? Consulta()(tipo.name()) : ConsultarEscritorio(tipo.name());
}

bool EnviarCorreoMAPI(const QString &direccion)
{
    // The address alone: anything after "?" (subject, body, attachments) is not the recipient.
    const QString destinatario = direccion.section(u'?', 0, 0).trimmed();
    if (destinatario.isEmpty())
        return false;
    for (QChar c : destinatario)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(destinatario);
    return url.isValid() && QDesktopServices::openUrl(url);
}

void AbrirURL(const QString &direccion)
{
    const QString texto = direccion.trimmed();
    if (texto.left(7).compare(QLatin1String("mailto:"), Qt::CaseInsensitive) == 0) {
        // The desktop's mail program takes it; the browser would hand it to the same program.
        EnviarCorreoMAPI(texto.mid(7));
        return;
    }
    if (ProgramaNavegador.isEmpty() || texto.isEmpty())
        return;
    const auto rehusar = [&] {
        MostrarError(
            QStringLiteral("No se puede abrir la dirección \"%1\": solo se abren direcciones web "
                           "(http o https) y de correo (mailto).")
                .arg(texto));
    };
    for (QChar c : texto) {
        if (c.unicode() < 32 || c.unicode() == 127) {
            rehusar();
            return;
        }
    }
    // "www.empresa.es" has no scheme, and "www.empresa.es:8080" reads as one made of its host: both
    // are web addresses. Any other scheme but http and https is refused, so that an address kept
    // in a record cannot open a file or start a program.
    const QString esquema = QUrl(texto).scheme().toLower();
    QUrl url;
    if (esquema.isEmpty() || esquema.contains(u'.'))
        url = QUrl(QStringLiteral("http://") + texto);
    else if (esquema == QLatin1String("http") || esquema == QLatin1String("https"))
        url = QUrl(texto);
    else {
        rehusar();
        return;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        MostrarError(
            QStringLiteral("La dirección \"%1\" no es una dirección web válida.").arg(texto));
        return;
    }
    QDesktopServices::openUrl(url);
}

namespace {
TNuevoDorizev &NuevoDorizevInstalado()
{
    static TNuevoDorizev nuevo;
    return nuevo;
}
} // namespace

TNuevoDorizev FijarNuevoDorizev(TNuevoDorizev nuevo)
{
    TNuevoDorizev anterior = std::move(NuevoDorizevInstalado());
    NuevoDorizevInstalado() = std::move(nuevo);
    return anterior;
}

void EscribirDorizev(const QString &direccion)
{
    const bool modulo = !RutaDorizev.isEmpty() && NuevoDorizevInstalado();
    if ((!modulo || !UsarPropio) && !ProgramaNavegador.isEmpty()) {
        AbrirURL(QStringLiteral("mailto:") + direccion);
        return;
    }
    if (modulo)
        NuevoDorizevInstalado()(direccion);
}
