#include "core/labelhtml.h"

#include "platform/text/numformat.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Measures pieces in a font and its variants.
class MedidaFuente : public MedidaHTML {
public:
    explicit MedidaFuente(const QFont &fuente) : base_(fuente) {}

    int AlturaLinea() override { return QFontMetrics(base_).height(); }
    int Ancho(const QString &pieza, const EstiloHTML &estilo) override
    {
        return QFontMetrics(Fuente(estilo)).horizontalAdvance(pieza);
    }

    QFont Fuente(const EstiloHTML &estilo) const
    {
        QFont f = estilo.simbolo ? TLabelHTML::FuenteSimbolos(base_) : base_;
        f.setBold(estilo.negrita);
        f.setItalic(estilo.cursiva);
        f.setUnderline(estilo.subrayado);
        f.setStrikeOut(false);
        if (estilo.altura > 0)
            f.setPixelSize(estilo.altura);
        return f;
    }

private:
    QFont base_;
};

int AlturaEnPixeles(const QFont &fuente) { return QFontInfo(fuente).pixelSize(); }

} // namespace

// ---- TLabelHTML ----

TLabelHTML::TLabelHTML(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TLabelHTML::TLabelHTML(const QString &caption, QWidget *parent) : TLabelHTML(parent)
{
    setCaption(caption);
}

QFont TLabelHTML::FuenteSimbolos(const QFont &fuente)
{
    QFont f = fuente;
    // A family that has the arrows, star and bullet; others fall back to it anyway.
    static const bool hayDejaVu = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"));
    if (hayDejaVu)
        f.setFamily(QStringLiteral("DejaVu Sans"));
    return f;
}

DisposicionHTML TLabelHTML::Disponer(const QString &texto, const QFont &fuente, const QRect &rect,
                                     const OpcionesHTML &opciones)
{
    MedidaFuente medida(fuente);
    OpcionesHTML o = opciones;
    o.alturaFuente = AlturaEnPixeles(fuente);
    return DisponerTextoHTML(texto, rect, o, medida);
}

void TLabelHTML::Cambiado()
{
    disposicionValida_ = false;
    updateGeometry();
    if (autoSize_)
        adjustSize(); // a layout that places the label sets its geometry again from the hint
    update();
}

void TLabelHTML::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    Cambiado();
}

void TLabelHTML::setLinkColor(const QColor &color)
{
    if (color == linkColor_)
        return;
    linkColor_ = color;
    if (NumeroEnlaces() > 0)
        update();
}

void TLabelHTML::setAutoSize(bool on)
{
    if (on == autoSize_)
        return;
    autoSize_ = on;
    setSizePolicy(on ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  on ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    Cambiado();
}

void TLabelHTML::setWordWrap(bool on)
{
    if (on == wordWrap_)
        return;
    wordWrap_ = on;
    Cambiado();
}

void TLabelHTML::setAnchoAjuste(int ancho)
{
    anchoAjuste_ = std::max(0, ancho);
    Cambiado();
}

const DisposicionHTML &TLabelHTML::Disposicion() const
{
    if (!disposicionValida_) {
        OpcionesHTML o;
        o.autoSize = false; // the label already has its size; drawing never restarts
        o.wordWrap = wordWrap_;
        o.deshabilitado = !isEnabled();
        o.medir = false;
        o.enlaces = true;
        disposicion_ = Disponer(caption_, font(), rect(), o);
        disposicionValida_ = true;
    }
    return disposicion_;
}

int TLabelHTML::NumeroEnlaces() const { return int(Disposicion().enlaces.size()); }

QRegion TLabelHTML::RegionEnlace(int indice) const
{
    QRegion region;
    const auto &enlaces = Disposicion().enlaces;
    if (indice >= 0 && indice < enlaces.size())
        for (const QRect &r : enlaces[indice].rectangulos)
            region += r;
    return region;
}

QString TLabelHTML::TextoEnlace(int indice) const
{
    const auto &enlaces = Disposicion().enlaces;
    return indice >= 0 && indice < enlaces.size() ? enlaces[indice].texto : QString();
}

QSize TLabelHTML::Medir(int ancho) const
{
    OpcionesHTML o;
    o.autoSize = true;
    o.wordWrap = wordWrap_;
    o.medir = true;
    o.enlaces = false;
    // An empty caption measures as one blank, so an empty label keeps a line's height.
    const QString texto = caption_.isEmpty() ? QStringLiteral(" ") : caption_;
    const DisposicionHTML d = Disponer(texto, font(), QRect(0, 0, std::max(1, ancho), 1), o);
    return d.rect.size();
}

QSize TLabelHTML::sizeHint() const
{
    if (!wordWrap_)
        return Medir(1);
    const int ancho = anchoAjuste_ > 0 ? anchoAjuste_ : (width() > 1 ? width() : 300);
    const QSize medido = Medir(ancho);
    return autoSize_ ? medido : QSize(ancho, medido.height());
}

QSize TLabelHTML::minimumSizeHint() const
{
    if (autoSize_)
        return sizeHint();
    if (!wordWrap_)
        return sizeHint();
    // A wrapping label may narrow down to a few words; its height then follows its width
    // (heightForWidth), so its least height is one line.
    return QSize(std::min(100, sizeHint().width()), QFontMetrics(font()).height() + 1);
}

int TLabelHTML::heightForWidth(int ancho) const { return Medir(ancho).height(); }

void TLabelHTML::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    MedidaFuente medida(font());
    p.setClipRect(rect());
    const DisposicionHTML &d = Disposicion();
    const auto dibujar = [&](QPoint desplazamiento, const QColor *unico) {
        for (const PiezaHTML &pieza : d.piezas) {
            const QFont f = medida.Fuente(pieza.estilo);
            p.setFont(f);
            QColor color;
            if (unico)
                color = *unico;
            else if (pieza.estilo.tinta == EstiloHTML::Tinta::Enlace)
                color = linkColor_;
            else if (pieza.estilo.tinta == EstiloHTML::Tinta::Propia)
                color = QColorDe(pieza.estilo.color, palette());
            else
                color = palette().color(QPalette::WindowText);
            p.setPen(color);
            const QFontMetrics fm(f);
            p.drawText(QPoint(pieza.x, pieza.y + fm.ascent()) + desplazamiento, pieza.texto);
        }
    };
    if (isEnabled()) {
        dibujar(QPoint(), nullptr);
    } else {
        // Etched, as the desktop draws disabled labels: a light copy one pixel down and right,
        // the text in the shadow colour on top.
        const QColor claro = QColorDe(clBtnHighlight, palette());
        const QColor sombra = QColorDe(clBtnShadow, palette());
        dibujar(QPoint(1, 1), &claro);
        dibujar(QPoint(), &sombra);
    }
}

void TLabelHTML::ActualizarEnlaceActivo(const QPoint &punto)
{
    enlaceActivo_ = -1;
    const auto &enlaces = Disposicion().enlaces;
    for (int i = 0; i < enlaces.size() && enlaceActivo_ < 0; ++i)
        for (const QRect &r : enlaces[i].rectangulos)
            if (r.contains(punto)) {
                enlaceActivo_ = i;
                break;
            }
    if (enlaceActivo_ >= 0 && isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLabelHTML::mouseMoveEvent(QMouseEvent *event)
{
    ActualizarEnlaceActivo(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TLabelHTML::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pulsado_ = true;
        ActualizarEnlaceActivo(event->position().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void TLabelHTML::mouseReleaseEvent(QMouseEvent *event)
{
    const bool clic = pulsado_ && event->button() == Qt::LeftButton &&
                      rect().contains(event->position().toPoint());
    pulsado_ = false;
    QWidget::mouseReleaseEvent(event);
    if (!clic)
        return;
    if (isEnabled() && enlaceActivo_ >= 0 &&
        isSignalConnected(QMetaMethod::fromSignal(&TLabelHTML::enlace))) {
        emit enlace(enlaceActivo_ + 1, TextoEnlace(enlaceActivo_));
        return;
    }
    emit clicked();
}

void TLabelHTML::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TLabelHTML::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
        Cambiado();
    QWidget::changeEvent(event);
}

void TLabelHTML::resizeEvent(QResizeEvent *event)
{
    disposicionValida_ = false;
    QWidget::resizeEvent(event);
}

// ---- Message box ----

namespace {

// Buttons of a set in the message boxes' standard order, each once.
QList<TMsgDlgBtn> EnOrden(const QList<TMsgDlgBtn> &botones)
{
    QList<TMsgDlgBtn> orden = botones;
    std::sort(orden.begin(), orden.end());
    orden.erase(std::unique(orden.begin(), orden.end()), orden.end());
    if (orden.isEmpty())
        orden.append(mbOK);
    return orden;
}

class DialogoHTML : public QDialog {
public:
    DialogoHTML(QWidget *padre, TModalResult escape) : QDialog(padre), escape_(escape) {}
    void reject() override { done(escape_); }

private:
    TModalResult escape_;
};

QStyle::StandardPixmap IconoDe(TMsgDlgType tipo)
{
    switch (tipo) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtCustom:
        break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

PeticionMensaje PeticionHTML(const QString &texto, TMsgDlgType tipo,
                             const QList<TMsgDlgBtn> &botones, const QString &fuente)
{
    PeticionMensaje p;
    p.texto = texto;
    p.tipo = tipo;
    p.botones = EnOrden(botones);
    p.porOmision = p.botones.contains(mbOK)    ? mbOK
                   : p.botones.contains(mbYes) ? mbYes
                                               : p.botones.front();
    p.resultadoEscape = p.botones.contains(mbCancel) ? mrCancel
                        : p.botones.contains(mbNo)   ? mrNo
                                                     : mrOk;
    p.marcado = true;
    p.fuente = fuente;
    return p;
}

int MensajeHTML(const QString &texto, TMsgDlgType tipo, const QList<TMsgDlgBtn> &botones,
                const QString &fuente)
{
    if (tipo != mtCustom && qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    return MostrarPeticion(PeticionHTML(texto, tipo, botones, fuente));
}

int MensajeHTMLFmt(const QString &plantilla, const QVariantList &argumentos, TMsgDlgType tipo,
                   const QList<TMsgDlgBtn> &botones, const QString &fuente)
{
    return MensajeHTML(text::format(plantilla, argumentos), tipo, botones, fuente);
}

std::unique_ptr<QDialog> CrearDialogoHTML(const PeticionMensaje &peticion)
{
    auto caja =
        std::make_unique<DialogoHTML>(QApplication::activeWindow(), peticion.resultadoEscape);
    caja->setWindowTitle(TituloMensaje(peticion.tipo));
    auto *vertical = new QVBoxLayout(caja.get());
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    vertical->addLayout(arriba);
    if (peticion.tipo != mtCustom) {
        auto *icono = new QLabel(caja.get());
        icono->setObjectName(QStringLiteral("Image"));
        const int lado =
            caja->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, caja.get());
        icono->setPixmap(caja->style()
                             ->standardIcon(IconoDe(peticion.tipo), nullptr, caja.get())
                             .pixmap(lado, lado));
        arriba->addWidget(icono, 0, Qt::AlignTop);
    }
    auto *lh = new TLabelHTML(caja.get());
    lh->setObjectName(QStringLiteral("LH"));
    QFont fuente = lh->font();
    fuente.setFamily(QFontDatabase::hasFamily(peticion.fuente) ? peticion.fuente
                                                               : QStringLiteral("Arial"));
    lh->setFont(fuente);
    lh->setWordWrap(true);
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    lh->setAnchoAjuste(pantalla ? pantalla->geometry().width() / 2 : 400);
    lh->setCaption(peticion.texto);
    lh->setAutoSize(true);
    lh->setLayoutDirection(caja->layoutDirection());
    QObject::connect(
        lh, &TLabelHTML::enlace, caja.get(),
        [dialogo = caja.get()](int numero, const QString &) { dialogo->done(-numero); });
    arriba->addWidget(lh, 1);

    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    for (TMsgDlgBtn b : peticion.botones) {
        auto *boton = new QPushButton(TextoBoton(b), caja.get());
        const TModalResult resultado = ResultadoBoton(b);
        boton->setProperty("resultado", resultado);
        if (b == mbHelp)
            boton->setEnabled(false); // no help content exists
        QObject::connect(boton, &QPushButton::clicked, caja.get(),
                         [dialogo = caja.get(), resultado] { dialogo->done(resultado); });
        if (b == peticion.porOmision) {
            boton->setDefault(true);
            boton->setFocus();
        }
        fila->addWidget(boton);
    }
    fila->addStretch(1);
    vertical->addSpacing(8);
    vertical->addLayout(fila);
    vertical->setSizeConstraint(QLayout::SetFixedSize);
    return caja;
}
