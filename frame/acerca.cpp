#include "frame/acerca.h"

#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/serviciosventanas.h"
#include "core/version.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TVAcerca *&SplashActual()
{
    static TVAcerca *splash = nullptr;
    return splash;
}

const QString kCorreoFabricante = QStringLiteral("info@verozera.es");

// A label of the maker's particulars; a link reacts to clicks.
QLabel *Etiqueta(QWidget *padre, const QString &texto, const char *nombre, int puntos = 8)
{
    auto *label = new QLabel(texto, padre);
    label->setObjectName(QString::fromLatin1(nombre));
    QFont fuente = label->font();
    fuente.setPointSize(puntos);
    label->setFont(fuente);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

QPixmap DibujoAcerca()
{
    QPixmap imagen(454, 248);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fondo(0, 0, 454, 248);
    fondo.setColorAt(0, QColor(0x17, 0x3f, 0x6e));
    fondo.setColorAt(1, QColor(0x3d, 0x8b, 0xc9));
    p.fillRect(imagen.rect(), fondo);
    // A few soft circles, the product's mark.
    p.setPen(Qt::NoPen);
    const QColor claros[] = {QColor(255, 255, 255, 28), QColor(255, 255, 255, 18),
                             QColor(255, 210, 90, 60)};
    p.setBrush(claros[0]);
    p.drawEllipse(QPointF(380, 40), 120, 120);
    p.setBrush(claros[1]);
    p.drawEllipse(QPointF(420, 210), 90, 90);
    p.setBrush(claros[2]);
    p.drawEllipse(QPointF(52, 62), 26, 26);
    QFont titulo(QStringLiteral("Liberation Sans"));
    titulo.setPixelSize(44);
    titulo.setBold(true);
    p.setFont(titulo);
    p.setPen(Qt::white);
    p.drawText(QRect(88, 30, 340, 60), Qt::AlignLeft | Qt::AlignVCenter, NombreProducto);
    QFont lema = titulo;
    lema.setPixelSize(13);
    lema.setBold(false);
    p.setFont(lema);
    p.setPen(QColor(0xdc, 0xea, 0xf7));
    p.drawText(QRect(90, 88, 340, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gestión comercial para pequeñas empresas y autónomos"));
    return imagen;
}

TVAcerca::TVAcerca(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VAcerca"));
    setWindowTitle(QStringLiteral("Acerca de ") + NombreProducto);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(454, 248);
    imagen_ = DibujoAcerca();

    version_ = VersionPrograma();
    version_label_ = Etiqueta(this,
                              QStringLiteral("ver %1.%2.%3")
                                  .arg(version_.Mayor)
                                  .arg(version_.Menor)
                                  .arg(version_.Revision),
                              "LabelVersion", 10);
    edicion_ = Etiqueta(this, QStringLiteral("Versión Red"), "LD1", 10);
    for (QLabel *l : {version_label_, edicion_})
        l->setStyleSheet(QStringLiteral("color: white;"));

    auto *derechos = Etiqueta(
        this, QStringLiteral("© Verozera Software, S.L. Reservados todos los derechos."), "Label9");
    auto *direccion =
        Etiqueta(this, QStringLiteral("Calle de la Industria, 14 · 46001 Valencia"), "Label10");
    auto *telefono = Etiqueta(this, QStringLiteral("Teléfono 960 000 000"), "Label11");
    auto *correo = Etiqueta(this, kCorreoFabricante, "Label13");
    auto *web = Etiqueta(this, DireccionWebFabricante, "Label14");
    for (QLabel *l : {derechos, direccion, telefono})
        l->setStyleSheet(QStringLiteral("color: #e8f0f8;"));
    // Label13Click and Label14Click: a new message to the address, the web site opened.
    for (QLabel *l : {correo, web}) {
        l->setTextFormat(Qt::RichText);
        l->setText(QStringLiteral("<a href=\"%1\" style=\"color:#ffe28a\">%1</a>")
                       .arg(l->text().toHtmlEscaped()));
        l->setOpenExternalLinks(false);
        l->setCursor(Qt::PointingHandCursor);
    }
    connect(correo, &QLabel::linkActivated, this,
            [](const QString &) { EnviarCorreoMAPI(kCorreoFabricante); });
    connect(web, &QLabel::linkActivated, this,
            [](const QString &) { AbrirURL(QStringLiteral("http://") + DireccionWebFabricante); });

    estado_ = Etiqueta(this, QString(), "PEstado", 9);
    estado_->setAlignment(Qt::AlignCenter);
    estado_->setStyleSheet(QStringLiteral("color: white;"));
    estado_->setMinimumWidth(180);
    estado_->hide();
    boton_ = new QPushButton(QStringLiteral("Aceptar"), this);
    boton_->setObjectName(QStringLiteral("BitBtn1"));
    boton_->setDefault(true);
    boton_->setAutoDefault(true);
    connect(boton_, &QPushButton::clicked, this, &QDialog::reject);

    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(92, 112, 14, 10);
    disposicion->setSpacing(0);
    auto *versiones = new QHBoxLayout;
    versiones->addWidget(version_label_);
    versiones->addSpacing(16);
    versiones->addWidget(edicion_);
    versiones->addStretch(1);
    disposicion->addLayout(versiones);
    disposicion->addStretch(1);
    auto *pie = new QGridLayout;
    pie->setContentsMargins(-78, 0, 0, 0);
    pie->addWidget(derechos, 0, 0, 1, 2);
    pie->addWidget(direccion, 1, 0);
    pie->addWidget(telefono, 2, 0);
    pie->addWidget(correo, 3, 0);
    pie->addWidget(web, 4, 0);
    auto *lugar = new QVBoxLayout; // the status line stands where the button is
    lugar->addStretch(1);
    lugar->addWidget(boton_, 0, Qt::AlignRight);
    lugar->addWidget(estado_, 0, Qt::AlignRight);
    pie->addLayout(lugar, 1, 1, 4, 1);
    pie->setColumnStretch(0, 1);
    disposicion->addLayout(pie);
}

TVAcerca::~TVAcerca()
{
    if (SplashActual() == this)
        SplashActual() = nullptr;
}

TVAcerca *TVAcerca::Splash() { return SplashActual(); }

bool TVAcerca::Presentacion(const std::function<void()> &arranque)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    boton_->hide();
    estado_->show();
    splash_ = true;
    arranque_ = arranque;
    SplashActual() = this;
    exec();
    SplashActual() = nullptr;
    return terminado_ && !fallo_;
}

void TVAcerca::MostrarEstado(const QString &texto)
{
    estados_.append(texto.left(255));
    estado_->setText(estados_.last());
    estado_->repaint();
}

void TVAcerca::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // FormActivate: the start-up runs once, when the splash is on screen.
    if (splash_ && !lanzado_) {
        lanzado_ = true;
        QTimer::singleShot(0, this, &TVAcerca::Terminar);
    }
}

void TVAcerca::Terminar()
{
    try {
        repaint();
        if (arranque_)
            arranque_();
        terminado_ = true;
    } catch (...) {
        fallo_ = true;
        // The splash must not stay on top of the message, nor wait without its button.
        hide();
        MostrarFallo();
        reject();
        return;
    }
    estado_->hide();
    boton_->show();
    boton_->setFocus();
}

void TVAcerca::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, imagen_);
    p.setPen(QPen(QColor(0x0e, 0x27, 0x45), 2)); // Shape1, the 2-pixel frame
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

void MostrarEstadoArranque(const QString &texto)
{
    if (TVAcerca *splash = TVAcerca::Splash())
        splash->MostrarEstado(texto);
}

void ActualizarPuesto()
{
    if (EsServidor())
        return;
    const TVersion servidor = LeerVersionRaiz(DirRed);
    if (!VersionMasNueva(servidor, VersionPrograma()))
        return;
    MostrarInformacionFmt(QStringLiteral("%s ha sido actualizado en el Servidor a la versión "
                                         "%d.%d.%d.\rActualice también este puesto con el "
                                         "programa de instalación."),
                          {NombreProducto, servidor.Mayor, servidor.Menor, servidor.Revision});
}
