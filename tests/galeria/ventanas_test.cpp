// Every window and dialog the program opens today, offscreen, as the main menu opens them: the
// items registered by the program's own start-up (so a window registered later is opened here
// without being named), the modal windows they open, and the record editors of the browse windows,
// inserting and modifying. Each is checked at its default size and on a 1366 x 768 screen: every
// visible control lies inside its window and the visible area of its parents (a scrolled area may
// hold more than it shows), every caption, label, button text and column title fits its room with
// the machine's fonts, and no caption shows its "&". A screenshot of each goes to capturas/.
#include "apps/quantoria/registro.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/core/raiz_prueba.h"
#include "tests/documents/documentos_prueba.h"

#include "core/aceleradores.h"
#include "core/hintstringgrid.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/reloj.h"
#include "frame/arranque.h"
#include "frame/editor.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"
#include "output/impresor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

const QSize kPantalla(1366, 768);

// Faults known and not mended yet, each as "window: control" (what precedes " no cabe" or
// " sale de"). A fault not listed fails the test, and so does a listed one that is gone, so that
// the list only shrinks.
const QList<const char *> kPendientes = {};

QString Clave(const QString &falta)
{
    for (const char *corte : {" no cabe", " sale de", " muestra su", " columna", " celda"})
        if (falta.contains(QLatin1String(corte)))
            return falta.section(QLatin1String(corte), 0, 0);
    return falta;
}
// The title bar and the frame a desktop adds to a window.
const QSize kMarco(8, 38);

// The caption as shown: "&&" is one "&", a single "&" marks the next letter.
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

// Inside a scrolled area the user reaches what does not show by scrolling.
bool EnAreaDesplazable(const QWidget *w, const QWidget *ventana)
{
    for (const QWidget *p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (auto *a = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
            a && a->viewport() == p)
            return true;
    return false;
}

// A part of a composite control (a spin box's edit, a combo's list, a view's scroll bar), checked
// with its control.
bool EsParteDeControl(const QWidget *w, const QWidget *ventana)
{
    for (const QWidget *p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
            qobject_cast<const QTabBar *>(p) ||
            (qobject_cast<const QAbstractScrollArea *>(p) &&
             !qobject_cast<const QAbstractScrollArea *>(p)->viewport()->isAncestorOf(w) &&
             qobject_cast<const QAbstractScrollArea *>(p)->viewport() != w))
            return true;
    return false;
}

bool EsControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QGroupBox *>(w);
}

// What is wrong with the window as it shows: one line for each fault.
QStringList Faltas(QWidget *ventana)
{
    QStringList faltas;
    const QSize tamano = ventana->size();
    if (tamano.width() + kMarco.width() > kPantalla.width() ||
        tamano.height() + kMarco.height() > kPantalla.height())
        faltas << QStringLiteral("la ventana (%1 x %2) no cabe en una pantalla de 1366 x 768")
                      .arg(tamano.width())
                      .arg(tamano.height());
    const QList<QWidget *> hijos = ventana->findChildren<QWidget *>();
    for (QWidget *w : hijos) {
        if (!w->isVisibleTo(ventana) || !EsControl(w) || EsParteDeControl(w, ventana))
            continue;
        const QString nombre =
            QStringLiteral("%1 \"%2\"")
                .arg(QString::fromLatin1(w->metaObject()->className()),
                     w->objectName().isEmpty()
                         ? (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                            : qobject_cast<QAbstractButton *>(w)
                                ? qobject_cast<QAbstractButton *>(w)->text()
                                : QString())
                         : w->objectName());
        // Inside its parents, up to the window or a scrolled area.
        if (!EnAreaDesplazable(w, ventana)) {
            QRect r = w->geometry();
            for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
                if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) {
                    faltas << nombre + QStringLiteral(" sale de %1 (%2,%3 %4x%5 en %6x%7)")
                                           .arg(QString::fromLatin1(p->metaObject()->className()))
                                           .arg(r.x())
                                           .arg(r.y())
                                           .arg(r.width())
                                           .arg(r.height())
                                           .arg(p->width())
                                           .arg(p->height());
                    break;
                }
                if (p == ventana)
                    break;
                r.translate(p->pos());
            }
        }
        auto cortado = [&](int necesita, int tiene) {
            if (necesita > tiene + 1)
                faltas << nombre + QStringLiteral(" no cabe: necesita %1 y tiene %2")
                                       .arg(necesita)
                                       .arg(tiene);
        };
        if (auto *l = qobject_cast<QLabel *>(w)) {
            const bool rico = l->textFormat() == Qt::RichText ||
                              (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
            if (!rico && !l->text().isEmpty()) {
                if (TieneAcelerador(l->text()) && !l->buddy())
                    faltas << nombre + QStringLiteral(" muestra su \"&\"");
                if (!l->wordWrap())
                    cortado(AnchoTexto(l, l->text()) + 2, l->contentsRect().width() + 1);
            }
        } else if (auto *t = qobject_cast<QToolButton *>(w)) {
            // A tool button shows its text when it has no icon or its style says so.
            const bool conTexto =
                t->icon().isNull() || t->toolButtonStyle() != Qt::ToolButtonIconOnly;
            if (conTexto && !t->text().isEmpty())
                cortado(t->icon().isNull() ? AnchoTexto(t, t->text()) + 6 : t->sizeHint().width(),
                        t->width());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty()) {
            QStyleOptionButton o;
            o.initFrom(b);
            int adorno = 8;
            if (qobject_cast<QCheckBox *>(b))
                adorno = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, b) +
                         b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, b);
            else if (qobject_cast<QRadioButton *>(b))
                adorno = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &o, b) +
                         b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &o, b);
            if (!b->icon().isNull())
                adorno += b->iconSize().width() + 4;
            cortado(AnchoTexto(b, b->text()) + adorno, b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w); g && !g->title().isEmpty()) {
            cortado(AnchoTexto(g, g->title()) + 12, g->width());
        }
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model()) {
            QHeaderView *cabecera = nullptr;
            if (auto *t = qobject_cast<QTableView *>(v))
                cabecera = t->horizontalHeader();
            else if (auto *t = qobject_cast<QTreeView *>(v))
                cabecera = t->header();
            if (cabecera && cabecera->isVisibleTo(ventana))
                for (int s = 0; s < cabecera->count(); ++s) {
                    if (cabecera->isSectionHidden(s) || cabecera->sectionSize(s) <= 2)
                        continue;
                    const QString titulo =
                        v->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
                    if (titulo.isEmpty())
                        continue;
                    const int necesita = cabecera->fontMetrics().horizontalAdvance(titulo) + 6;
                    if (necesita > cabecera->sectionSize(s) + 1)
                        faltas << nombre + QStringLiteral(" columna \"%1\" no cabe: necesita %2 "
                                                          "y tiene %3")
                                               .arg(titulo)
                                               .arg(necesita)
                                               .arg(cabecera->sectionSize(s));
                }
            if (auto *g = qobject_cast<THintStringGrid *>(v))
                for (int row = g->FixedRows(); row < g->RowCount(); ++row)
                    for (int col = g->FixedCols(); col < g->ColCount(); ++col) {
                        QString texto;
                        TColor color = 0;
                        bool derecha = false;
                        g->TextoCelda(col, row, texto, color, derecha);
                        const int ancho = g->ColWidths(col);
                        if (!texto.trimmed().isEmpty() && ancho > 2 &&
                            g->fontMetrics().horizontalAdvance(texto) + 4 > ancho)
                            faltas
                                << nombre + QStringLiteral(" celda \"%1\" no cabe: necesita %2 "
                                                           "y tiene %3")
                                                .arg(texto)
                                                .arg(g->fontMetrics().horizontalAdvance(texto) + 4)
                                                .arg(ancho);
                    }
            if (auto *arbol = qobject_cast<QTreeWidget *>(v))
                for (QTreeWidgetItemIterator i(arbol); *i; ++i)
                    if (TieneAcelerador((*i)->text(0)))
                        faltas << nombre + QStringLiteral(" elemento \"%1\" muestra su \"&\"")
                                               .arg((*i)->text(0));
        }
    }
    return faltas;
}

class Ventanas : public ::testing::Test {
protected:
    Ventanas()
    {
        AplicacionDeWidgets();
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        FicheroIni = raiz_.raiz() + QStringLiteral("/../Quantoria.ini");
        DirLocal = local_.path() + u'/';
        EmpresaCodigo = QStringLiteral("00001");
        docprueba::CrearTablas(docprueba::Ninguno);
        for (const char *t : {"CLIENTE", "PROVEEDO", "AGENTE"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        CrearTablaSiFalta(QString(), true, QString()); // the companies table
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        anteriorFin_ = FijarTerminarPrograma([] {});
        RegistrarMarco();
        RegistrarQuantoria();
        CrearImpresores();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        vqn_->resize(kPantalla - kMarco);
        MostrarActiva(vqn_.get());
    }
    ~Ventanas() override
    {
        vqn_.reset();
        LiberarImpresores();
        FijarTerminarPrograma(anteriorFin_);
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        LiberarReloj();
    }

    // Checks the window and writes its screenshot under the name.
    void Revisar(QWidget *ventana, const QString &nombre)
    {
        if (revisadas_.contains(nombre))
            return;
        revisadas_.insert(nombre);
        QCoreApplication::processEvents();
        // Each page of its tabs in turn: a page not shown hides its faults.
        QList<QPair<QTabWidget *, int>> paginas{{nullptr, 0}};
        for (QTabWidget *t : ventana->findChildren<QTabWidget *>())
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabEnabled(i) && t->isTabVisible(i) && i != t->currentIndex())
                    paginas.append({t, i});
        for (const auto &[pestanas, i] : paginas) {
            int anterior = -1;
            if (pestanas) {
                anterior = pestanas->currentIndex();
                pestanas->setCurrentIndex(i);
                QCoreApplication::processEvents();
            }
            for (const QString &f : Faltas(ventana))
                if (!faltas_.contains(nombre + QStringLiteral(": ") + f))
                    faltas_ << nombre + QStringLiteral(": ") + f;
            if (pestanas)
                pestanas->setCurrentIndex(anterior);
        }
        Guardar(ventana, QStringLiteral("ventana_") + nombre);
    }

    // While an option runs, each modal window it opens is checked and then cancelled.
    void VigilarModales(const QString &item)
    {
        vigia_ = std::make_unique<QTimer>();
        QObject::connect(vigia_.get(), &QTimer::timeout, [this, item] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || cerrando_.contains(d))
                return;
            cerrando_.insert(d);
            const QString nombre =
                item + u'_' +
                (d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className())
                                           : d->objectName()) +
                fase_;
            Revisar(d, nombre);
            d->reject();
        });
        vigia_->start(30);
    }

    // The browse windows the option opened: each checked, then its editor inserting and, with a
    // record to modify, modifying.
    void RevisarFicheros(const QString &item)
    {
        for (TFicheros *f : VentanasFicheroAbiertas()) {
            if (fichas_.contains(f))
                continue;
            fichas_.insert(f);
            QWidget *w =
                f->EsHijaMdi() && f->SubVentana() ? static_cast<QWidget *>(f->SubVentana()) : f;
            Revisar(w, item);
            if (f->Editor) {
                fase_ = QStringLiteral("_insertar");
                cerrando_.clear();
                f->Insertar();
                QCoreApplication::processEvents();
                if (f->ModificarHabilitado()) {
                    fase_ = QStringLiteral("_modificar");
                    cerrando_.clear();
                    f->Modificar();
                    QCoreApplication::processEvents();
                }
                fase_.clear();
            }
        }
    }

    RaizDePrueba raiz_;
    QTemporaryDir local_; // the program's own folder: the printers' choice of formats
    std::unique_ptr<TDM1> dm_;
    GuardaLanzadores lanzadores_;
    std::unique_ptr<TVQN> vqn_;
    TFinPrograma anteriorFin_;
    std::unique_ptr<QTimer> vigia_;
    QSet<QString> revisadas_;
    QSet<QObject *> cerrando_;
    QSet<QObject *> fichas_;
    QString fase_;
    QStringList faltas_;
};

} // namespace

TEST_F(Ventanas, EveryWindowShowsItsControlsAndCaptionsWholeOnA1366x768Screen)
{
    pruebas::CapturaMensajes mensajes(mrCancel);
    Revisar(vqn_.get(), QStringLiteral("principal"));
    const QStringList items = ItemsRegistrados();
    ASSERT_FALSE(items.isEmpty());
    for (const QString &item : items) {
        SCOPED_TRACE(item.toStdString());
        const TLanzador lanzador = Lanzador(item);
        VigilarModales(item);
        if (lanzador.Dialogo) {
            std::unique_ptr<QDialog> d(lanzador.Dialogo(vqn_.get()));
            if (!d)
                continue;
            d->setModal(false);
            d->show();
            QCoreApplication::processEvents();
            Revisar(d.get(), item);
            d->hide();
        } else if (lanzador.Accion) {
            lanzador.Accion(nullptr);
            QCoreApplication::processEvents();
            RevisarFicheros(item);
        }
        vigia_.reset();
    }
    // The main window on a 1366 x 768 screen with every browse window open: the children beyond
    // its area are reached by scrolling.
    QMdiArea *mdi = vqn_->AreaMdi();
    mdi->tileSubWindows();
    QCoreApplication::processEvents();
    for (QMdiSubWindow *s : mdi->subWindowList()) {
        s->move(mdi->viewport()->width() - 40, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(mdi->horizontalScrollBar()->isVisible())
            << s->windowTitle().toStdString() << " beyond the right edge";
        break;
    }
    Guardar(vqn_.get(), QStringLiteral("ventana_principal_con_fichas"));
    QSet<QString> pendientes;
    for (const char *p : kPendientes)
        pendientes.insert(QString::fromUtf8(p));
    QStringList nuevas;
    QSet<QString> vistas;
    for (const QString &f : std::as_const(faltas_)) {
        vistas.insert(Clave(f));
        if (!pendientes.contains(Clave(f)))
            nuevas << f;
    }
    EXPECT_TRUE(nuevas.isEmpty()) << nuevas.join(u'\n').toStdString();
    for (const QString &p : std::as_const(pendientes))
        EXPECT_TRUE(vistas.contains(p)) << p.toStdString() << " is whole now: take it off the list";
    std::cout << "Revisadas " << revisadas_.size() << " ventanas\n";
}
