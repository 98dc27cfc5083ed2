/*
 * Lets the user choose which sizes and colours an article uses by moving entries between an
 * available list and an in-use list. ConfigurarTyC drives it: it builds the dialog, which fills
 * the available lists, moves the article's present entries across, runs it and reads the in-use
 * lists back if accepted. Buttons, double clicks and the Insert and Delete keys all end in Mover.
 * A colour entry is one string, a code of 7 characters followed by the name, and only the code
 * leaves the dialog.
 */
#include "masters/conftyc.h"

#include "core/estado.h"
#include "core/muestrascolor.h"
#include "core/tallasycolores.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Size entries with "####" as "(Genérica)"; colour entries as a swatch and the name.
class DibujoEntradas : public QStyledItemDelegate {
public:
    DibujoEntradas(bool colores, QObject *parent) : QStyledItemDelegate(parent), colores_(colores)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override
    {
        const bool elegido = opcion.state & QStyle::State_Selected;
        const QPalette &paleta = opcion.palette;
        // The pen and brush set below would otherwise carry over to whatever the view paints next
        // with the same painter.
        p->save();
        p->fillRect(opcion.rect, paleta.brush(elegido ? QPalette::Highlight : QPalette::Base));
        p->setPen(paleta.color(elegido ? QPalette::HighlightedText : QPalette::Text));
        p->setBrush(paleta.brush(elegido ? QPalette::Highlight : QPalette::Base));
        const QString texto = indice.data().toString();
        if (colores_) {
            // Characters 0 to 6 are the code and the name starts at 7. An entry that is only a
            // code gives an empty name, and the generic code gets a fixed caption in place of
            // whatever follows it.
            const QString codigo = texto.left(7);
            const QString nombre =
                codigo == ColorGenerico ? QStringLiteral("(Genérico)") : texto.mid(7);
            DibujarTextoColor(*p, opcion.rect, codigo, nombre);
        } else {
            // The caption replaces the generic size only on screen; the item keeps its stored
            // text, which is what the searches and the result use.
            p->drawText(opcion.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        texto == TallaGenerica ? QStringLiteral("(Genérica)") : texto);
        }
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        // The width comes from the base class, while every row is 16 pixels high for sizes and
        // colours alike.
        return {QStyledItemDelegate::sizeHint(o, i).width(), 16};
    }

private:
    bool colores_;
};

QListWidget *Lista(const char *nombre, bool colores, QWidget *padre)
{
    auto *l = new QListWidget(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    // Items are placed by their text, not by insertion order, so the sizes and colours read back
    // come sorted rather than in the order the caller gave.
    l->setSortingEnabled(true);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A view does not take ownership of its delegate; the list is made its parent so that both are
    // deleted together.
    l->setItemDelegate(new DibujoEntradas(colores, l));
    return l;
}

QToolButton *Boton(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(texto);
    return b;
}

QStringList Entradas(const QListWidget *l)
{
    QStringList e;
    for (int i = 0; i < l->count(); ++i)
        e << l->item(i)->text();
    return e;
}

} // namespace

TVConfTyC::TVConfTyC(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VConfTyC"));
    setWindowTitle(
        QStringLiteral("Configuración de ") +
        (UsarTallas ? (UsarColores ? QStringLiteral("tallas y colores") : QStringLiteral("tallas"))
                    : QStringLiteral("colores")) +
        QStringLiteral(" del artículo"));
    auto *vertical = new QVBoxLayout(Cuerpo);
    vertical->setContentsMargins(0, 0, 0, 0);
    // Builds one group and returns its widgets through the reference parameters. The names array
    // is read by position: in-use list, available list, button towards in use, button towards
    // available.
    const auto grupo = [&](const QString &titulo, QListWidget *&enUso, QListWidget *&disponibles,
                           QToolButton *&aUso, QToolButton *&aDisponibles, bool colores,
                           const char *nombres[4], const QString &rotuloUso,
                           const QString &rotuloDisp) {
        auto *g = new QGroupBox(titulo, Cuerpo);
        auto *h = new QHBoxLayout(g);
        auto *izq = new QVBoxLayout;
        auto *etiquetaUso = new QLabel(rotuloUso, g);
        enUso = Lista(nombres[0], colores, g);
        etiquetaUso->setBuddy(enUso);
        izq->addWidget(etiquetaUso);
        izq->addWidget(enUso);
        auto *centro = new QVBoxLayout;
        aUso = Boton(nombres[2], QStringLiteral("<"), g);
        aDisponibles = Boton(nombres[3], QStringLiteral(">"), g);
        centro->addStretch(1);
        centro->addWidget(aUso);
        centro->addWidget(aDisponibles);
        centro->addStretch(1);
        auto *der = new QVBoxLayout;
        auto *etiquetaDisp = new QLabel(rotuloDisp, g);
        disponibles = Lista(nombres[1], colores, g);
        etiquetaDisp->setBuddy(disponibles);
        der->addWidget(etiquetaDisp);
        der->addWidget(disponibles);
        h->addLayout(izq);
        h->addLayout(centro);
        h->addLayout(der);
        vertical->addWidget(g);
        return g;
    };
    const char *tallas[4] = {"ListBox1", "ListBox2", "SpeedButton1", "SpeedButton2"};
    const char *colores[4] = {"ListBox3", "ListBox4", "SpeedButton3", "SpeedButton4"};
    GrupoTallas = grupo(QStringLiteral("Tallas"), ListBox1, ListBox2, SpeedButton1, SpeedButton2,
                        false, tallas, QStringLiteral("&En uso"), QStringLiteral("&Disponibles"));
    GrupoColores = grupo(QStringLiteral("Colores"), ListBox3, ListBox4, SpeedButton3, SpeedButton4,
                         true, colores, QStringLiteral("En &uso"), QStringLiteral("D&isponibles"));
    // The "<" button points at the left-hand list, so it moves from available to in use, and ">"
    // does the opposite.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { Mover(ListBox2, ListBox1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { Mover(ListBox1, ListBox2); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { Mover(ListBox4, ListBox3); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { Mover(ListBox3, ListBox4); });
    // The lists are captured by value because desde and hacia are parameters that end with this
    // call, while the connection lives on. The event filter adds the keyboard route for the same
    // list.
    const auto doble = [this](QListWidget *desde, QListWidget *hacia) {
        connect(desde, &QListWidget::itemDoubleClicked, this,
                [desde, hacia] { Mover(desde, hacia); });
        desde->installEventFilter(this);
    };
    doble(ListBox2, ListBox1);
    doble(ListBox1, ListBox2);
    doble(ListBox4, ListBox3);
    doble(ListBox3, ListBox4);

    if (UsarTallas) {
        // The available lists are filled before ConfigurarTyC adds the article's entries, since
        // AgregarTalla and AgregarColor take the matching ones out of them. Sizes pass through
        // AjustarTalla here and in AgregarTalla, so that the exact text search finds them.
        ListBox2->addItem(TallaGenerica);
        for (const QString &t : ListaTallas)
            ListBox2->addItem(AjustarTalla(t));
    } else {
        // A dimension not in use is only hidden; its lists exist and stay empty, so the
        // connections and the filter need no null checks.
        GrupoTallas->hide();
    }
    if (UsarColores) {
        ListBox4->addItem(ColorGenerico);
        ListBox4->addItems(ListaColores);
    } else {
        GrupoColores->hide();
    }
    resize(width(), UsarTallas && UsarColores ? 420 : 234);
}

bool TVConfTyC::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        // Insert works only in an available list and Delete only in an in-use one. Returning true
        // consumes the key; any other key or object goes on to the base class.
        if (objeto == ListBox2 && tecla == Qt::Key_Insert)
            return Mover(ListBox2, ListBox1), true;
        if (objeto == ListBox1 && tecla == Qt::Key_Delete)
            return Mover(ListBox1, ListBox2), true;
        if (objeto == ListBox4 && tecla == Qt::Key_Insert)
            return Mover(ListBox4, ListBox3), true;
        if (objeto == ListBox3 && tecla == Qt::Key_Delete)
            return Mover(ListBox3, ListBox4), true;
    }
    return TVDialogo1::eventFilter(objeto, evento);
}

void TVConfTyC::Mover(QListWidget *desde, QListWidget *hacia)
{
    // The selection is copied first, because taking items out changes it during the loop. The row
    // is looked up for each item, as earlier removals shift the rows. takeItem gives up ownership
    // and addItem hands it to the other list, so nothing is deleted or duplicated.
    const QList<QListWidgetItem *> elegidos = desde->selectedItems();
    for (QListWidgetItem *item : elegidos)
        hacia->addItem(desde->takeItem(desde->row(item)));
}

void TVConfTyC::AgregarTalla(const QString &talla)
{
    const QString t = AjustarTalla(talla);
    // All copies are removed from the available list, and the size is added only if not already in
    // use, so a repeated size in the article appears once. takeItem releases the item, hence the
    // delete.
    const QList<QListWidgetItem *> iguales = ListBox2->findItems(t, Qt::MatchExactly);
    for (QListWidgetItem *item : iguales)
        delete ListBox2->takeItem(ListBox2->row(item));
    if (ListBox1->findItems(t, Qt::MatchExactly).isEmpty())
        ListBox1->addItem(t);
}

void TVConfTyC::AgregarColor(const QString &codigo)
{
    for (int i = 0; i < ListBox4->count(); ++i) {
        const QString entrada = ListBox4->item(i)->text();
        // Only the code is compared, so the caller needs no name; the whole entry moves and keeps
        // the name it has in the list. Returning at once also avoids continuing over rows that
        // have shifted.
        if (entrada.left(7) == codigo) {
            ListBox3->addItem(ListBox4->takeItem(i));
            return;
        }
    }
    // A code absent from the available list is kept as a bare code, so an article does not lose a
    // colour that the general list lacks.
    ListBox3->addItem(codigo);
}

QStringList TVConfTyC::TallasEnUso() const { return Entradas(ListBox1); }

QStringList TVConfTyC::ColoresEnUso() const
{
    QStringList codigos;
    // Cutting each entry to its code gives back the form AgregarColor accepts, so the result can
    // be fed into the dialog again.
    for (const QString &e : Entradas(ListBox3))
        codigos << e.left(7);
    return codigos;
}

bool ConfigurarTyC(QWidget *parent, QStringList &tallas, QStringList &colores)
{
    TVConfTyC dialogo(parent);
    if (UsarTallas)
        for (const QString &t : tallas)
            dialogo.AgregarTalla(t);
    if (UsarColores)
        for (const QString &c : colores)
            dialogo.AgregarColor(c);
    // On cancel the caller's lists are left untouched. On acceptance only the dimensions in use
    // are replaced, so with colours switched off the article's colours come back as they were
    // passed.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    if (UsarTallas)
        tallas = dialogo.TallasEnUso();
    if (UsarColores)
        colores = dialogo.ColoresEnUso();
    return true;
}
