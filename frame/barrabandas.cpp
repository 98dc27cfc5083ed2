/*
 * Keeps the bands in one list and rebuilds the row layouts from it. The setters for visibility,
 * row break, width and order change the list and then call Recolocar, which returns at once while
 * the suspension counter is above zero; the Reanudar that brings it back to zero does the rebuild.
 * Positions are indexes into that list, so one held by a caller goes stale when bands move. Apart
 * from Control, the methods that take a position do not check it, and the caller must pass one in
 * range.
 */
#include "frame/barrabandas.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

TBarraBandas::TBarraBandas(QWidget *parent) : QWidget(parent), filas_(new QVBoxLayout(this))
{
    filas_->setContentsMargins(2, 2, 2, 2);
    filas_->setSpacing(2);
}

int TBarraBandas::AgregarBanda(const QString &texto, QWidget *control, bool inicia, int ancho)
{
    Banda b;
    b.Marco = new QWidget(this);
    auto *fila = new QHBoxLayout(b.Marco);
    fila->setContentsMargins(2, 0, 2, 0);
    fila->setSpacing(4);
    b.Etiqueta = new QLabel(texto, b.Marco);
    b.Etiqueta->setVisible(!texto.isEmpty());
    fila->addWidget(b.Etiqueta);
    b.Control = control;
    control->setParent(b.Marco);
    fila->addWidget(control, 1);
    b.Inicia = inicia;
    b.Ancho = ancho;
    bandas_.append(b);
    Recolocar();
    return int(bandas_.size()) - 1;
}

QWidget *TBarraBandas::Control(int posicion) const
{
    return posicion >= 0 && posicion < bandas_.size() ? bandas_[posicion].Control : nullptr;
}

// The old control must still stand in the frame's layout, or replaceWidget finds nothing to swap.
// It is not deleted here.
void TBarraBandas::FijarControl(int posicion, QWidget *control)
{
    Banda &b = bandas_[posicion];
    auto *fila = static_cast<QHBoxLayout *>(b.Marco->layout());
    fila->replaceWidget(b.Control, control);
    control->setParent(b.Marco);
    // Changing a widget's parent hides it, so it has to be shown again.
    control->show();
    b.Control = control;
}

QString TBarraBandas::Texto(int posicion) const { return bandas_[posicion].Etiqueta->text(); }

// The object name lets a band without a text be found again in a saved layout, so its control
// needs a name of its own.
QString TBarraBandas::Nombre(int posicion) const
{
    const QString texto = Texto(posicion);
    return texto.isEmpty() ? bandas_[posicion].Control->objectName() : texto;
}

void TBarraBandas::FijarTexto(int posicion, const QString &texto)
{
    bandas_[posicion].Etiqueta->setText(texto);
    bandas_[posicion].Etiqueta->setVisible(!texto.isEmpty());
}

bool TBarraBandas::Visible(int posicion) const { return bandas_[posicion].Visible; }
bool TBarraBandas::Inicia(int posicion) const { return bandas_[posicion].Inicia; }
int TBarraBandas::Ancho(int posicion) const { return bandas_[posicion].Ancho; }

void TBarraBandas::FijarVisible(int posicion, bool visible)
{
    bandas_[posicion].Visible = visible;
    Recolocar();
}

void TBarraBandas::FijarInicia(int posicion, bool inicia)
{
    bandas_[posicion].Inicia = inicia;
    Recolocar();
}

void TBarraBandas::FijarAncho(int posicion, int ancho)
{
    // A negative width is stored as 0, which means the control's own width.
    bandas_[posicion].Ancho = qMax(0, ancho);
    Recolocar();
}

void TBarraBandas::Mover(int desde, int hasta)
{
    if (desde == hasta)
        return;
    bandas_.move(desde, hasta);
    Recolocar();
}

int TBarraBandas::PosicionDe(const QWidget *control) const
{
    for (int i = 0; i < bandas_.size(); ++i)
        if (bandas_[i].Control == control)
            return i;
    return -1;
}

QList<TBanda> TBarraBandas::Disposicion() const
{
    QList<TBanda> r;
    for (int i = 0; i < bandas_.size(); ++i)
        r.append({Nombre(i), bandas_[i].Visible, bandas_[i].Inicia, bandas_[i].Ancho});
    return r;
}

void TBarraBandas::AplicarDisposicion(const QList<TBanda> &disposicion)
{
    Suspender();
    for (int p = 0; p < disposicion.size() && p < bandas_.size(); ++p) {
        int origen = -1;
        // The search starts at p, so the bands already placed stay put. With A, B, C and the
        // layout C, A, step 0 moves C to the front (C, A, B), step 1 finds A at 1, and B stays
        // last.
        for (int j = p; j < bandas_.size() && origen < 0; ++j)
            if (Nombre(j) == disposicion[p].Texto)
                origen = j;
        if (origen < 0)
            continue;
        bandas_.move(origen, p);
        bandas_[p].Visible = disposicion[p].Visible;
        bandas_[p].Inicia = disposicion[p].Inicia;
        bandas_[p].Ancho = disposicion[p].Ancho;
    }
    Reanudar();
}

void TBarraBandas::Reanudar()
{
    // Calls nest: after two Suspender calls only the second Reanudar rebuilds, and an extra
    // Reanudar does nothing.
    if (suspendida_ > 0 && --suspendida_ == 0)
        Recolocar();
}

void TBarraBandas::Recolocar()
{
    if (suspendida_ > 0)
        return;
    // Empty the rows, keeping the bands' frames.
    while (QLayoutItem *item = filas_->takeAt(0)) {
        if (QLayout *fila = item->layout()) {
            // Deleting a layout item leaves its widget alone, so the frames live on as children of
            // the bar.
            while (QLayoutItem *b = fila->takeAt(0))
                delete b;
        }
        delete item;
    }
    QHBoxLayout *fila = nullptr;
    QWidget *ultima = nullptr;
    auto cerrarFila = [&] {
        if (fila && ultima)
            fila->setStretchFactor(ultima, 1);
    };
    for (Banda &b : bandas_) {
        b.Marco->setVisible(b.Visible);
        if (!b.Visible)
            continue;
        // The first shown band opens a row even without Inicia. A hidden band's row break is lost:
        // with A, B and C, where only B starts a row and B is hidden, C joins A's row.
        if (!fila || b.Inicia) {
            cerrarFila();
            fila = new QHBoxLayout;
            fila->setSpacing(2);
            filas_->addLayout(fila);
            ultima = nullptr;
        }
        // A band keeps its width, and never less than its control needs to show whole.
        b.Marco->setMinimumWidth(b.Ancho > 0 ? qMax(b.Ancho, b.Marco->sizeHint().width())
                                             : b.Marco->minimumSizeHint().width());
        fila->addWidget(b.Marco, 0);
        ultima = b.Marco;
    }
    cerrarFila();
    if (fila)
        fila->addStretch(0);
}

void TBarraBandas::contextMenuEvent(QContextMenuEvent *evento)
{
    emit menuPedido(evento->globalPos());
    evento->accept();
}

void TBarraBandas::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // The controls know their sizes with the style and fonts in use only once shown.
    if (!evento->spontaneous())
        Recolocar();
}
