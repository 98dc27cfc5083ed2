/*
 * Widens labels and buttons placed by hand to fit their text, then grows the containers around
 * them. The walk handles the innermost children first, so a container is measured once its
 * contents have their new size. Tab pages pass their need upwards as a minimum size, which the tab
 * widget then reads. Sizes only grow, and the window comes last, by the box of its children or by
 * activating its layout.
 */
#include "core/ajustecontenido.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const int kMargen = 4;

bool EnDisposicion(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget *>(w)) >= 0;
}

// Drops each marking "&" and keeps the character after it: "&Copiar" is measured as "Copiar", and
// "A && B" as "A & B".
QString SinAcelerador(const QString &texto)
{
    QString r;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u'&' && i + 1 < texto.size())
            ++i;
        r += texto[i];
    }
    return r;
}

int AnchoTexto(const QWidget *w, const QString &texto)
{
    int ancho = 0;
    for (const QString &linea : SinAcelerador(texto).split(u'\n'))
        ancho = qMax(ancho, w->fontMetrics().horizontalAdvance(linea));
    return ancho;
}

// The width the control's text needs, or 0 when it is not a control with a text of one line.
int AnchoNecesario(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w)) {
        const bool rico = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        // Zero is never above the current width, so Ensanchar leaves these labels as they are.
        if (rico || l->wordWrap() || l->text().isEmpty())
            return 0;
        // Two pixels for the last glyph's overhang.
        return AnchoTexto(l, l->text()) + 2 + l->width() - l->contentsRect().width();
    }
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (!b || b->text().isEmpty())
        return 0;
    if (qobject_cast<QToolButton *>(b) && b->icon().isNull())
        return AnchoTexto(b, b->text()) + 6; // a small button with a text of its own ("www")
    QStyleOptionButton o;
    o.initFrom(b);
    int adorno;
    if (qobject_cast<QCheckBox *>(b))
        adorno = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, b) +
                 b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, b);
    else if (qobject_cast<QRadioButton *>(b))
        adorno = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &o, b) +
                 b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &o, b);
    else
        return 0; // push buttons keep their design width
    if (!b->icon().isNull())
        adorno += b->iconSize().width() + 4;
    return AnchoTexto(b, b->text()) + adorno + 2;
}

// A text wider than its room widens, up to the next visible sibling on its right.
void Ensanchar(QWidget *w)
{
    const int necesita = AnchoNecesario(w);
    if (necesita <= w->width())
        return;
    const QRect g = w->geometry();
    int limite = INT_MAX;
    for (QObject *o : w->parentWidget()->children()) {
        auto *s = qobject_cast<QWidget *>(o);
        if (!s || s == w || s->isHidden() || s->isWindow())
            continue;
        const QRect h = s->geometry();
        // Only siblings that share some height with the control and start to its right set the
        // limit. With the control at 10 and the sibling at 100 the limit is 88, which leaves
        // pixels 98 and 99 free.
        if (h.left() >= g.left() + 1 && h.top() < g.bottom() && h.bottom() > g.top())
            limite = qMin(limite, h.left() - 2 - g.left());
    }
    const int ancho = qMin(necesita, limite);
    // The limit can be below the present width when the two already overlap; the control then
    // keeps its size.
    if (ancho > w->width())
        w->resize(ancho, w->height());
}

// A composite control sizes its own parts.
bool EsCompuesto(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w);
}

void Crecer(QWidget *w, QSize tamano)
{
    if (auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget())) {
        // A tab page, laid out by its stack or never yet: its stack and tab widget follow its
        // minimum.
        if (tamano.width() > pila->width() || tamano.height() > pila->height())
            w->setMinimumSize(tamano.expandedTo(w->minimumSize()));
        return;
    }
    if (tamano.width() <= w->width() && tamano.height() <= w->height())
        return;
    tamano = tamano.expandedTo(w->size());
    // Equal minimum and maximum would clamp a plain resize, so both move together.
    if (w->minimumSize() == w->maximumSize())
        w->setFixedSize(tamano);
    else {
        w->setMinimumSize(tamano.boundedTo(w->maximumSize()).expandedTo(w->minimumSize()));
        w->resize(tamano);
    }
}

void Ajustar(QWidget *c)
{
    if (EsCompuesto(c))
        return;
    for (QObject *o : c->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            Ajustar(w);
    if (auto *t = qobject_cast<QTabWidget *>(c)) {
        // What its largest page lacks, the pages shown or not.
        QSize falta(0, 0);
        // The parent of a page is the stack. A page with a minimum of 300x200 in a stack of
        // 280x210 lacks 20x0, and the tab widget grows by that much.
        for (int i = 0; i < t->count(); ++i)
            if (QWidget *pagina = t->widget(i))
                if (QWidget *pila = pagina->parentWidget())
                    falta = falta.expandedTo(pagina->minimumSize() - pila->size());
        if (!EnDisposicion(t))
            Crecer(t, (t->size() + falta).expandedTo(t->minimumSizeHint()));
        return;
    }
    // A layout or the stack places these children, so only the recursion above applies.
    if (c->layout() || qobject_cast<QStackedWidget *>(c))
        return;
    QRect caja;
    for (QObject *o : c->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // isHidden is true only for a control hidden itself, so those on an unshown window or page
        // still count.
        if (!w || w->isWindow() || w->isHidden() || EnDisposicion(w))
            continue;
        Ensanchar(w);
        caja |= w->geometry();
    }
    // QRect::right is the last pixel inside: a control at 10 and 90 wide ends at 99, and asks for
    // a width of 104 with the margin. A top-level window is left to AjustarAContenido.
    if (caja.isValid() && !c->isWindow())
        Crecer(c, QSize(caja.right() + 1 + kMargen, caja.bottom() + 1 + kMargen));
}

} // namespace

void AjustarAContenido(QWidget *ventana)
{
    if (!ventana)
        return;
    Ajustar(ventana);
    if (!ventana->layout()) {
        QRect caja;
        for (QObject *o : ventana->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !w->isHidden())
                caja |= w->geometry();
        if (caja.isValid())
            ventana->resize(ventana->size().expandedTo(
                QSize(caja.right() + 1 + kMargen, caja.bottom() + 1 + kMargen)));
    } else {
        // Applies the new minimum sizes now instead of at the next layout event.
        ventana->layout()->activate();
    }
}
