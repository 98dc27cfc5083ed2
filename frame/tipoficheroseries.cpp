// TFicheros: the series combo of the document browses and the filter on the current series.
#include "frame/tipofichero.h"

#include "core/aplicacion.h"
#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "core/numeracion.h"
#include "core/seriesdocumentos.h"
#include "frame/barrabandas.h"
#include "frame/buscar.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTimer>

#include <utility>

namespace {

// The combo asks for its list each time it drops down.
class TComboSerie : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AlDesplegar;
    void showPopup() override
    {
        if (AlDesplegar)
            AlDesplegar();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent *evento) override
    {
        if (evento->key() == Qt::Key_Escape) {
            evento->accept(); // Escape is no key here: the window stays
            return;
        }
        QComboBox::keyPressEvent(evento);
    }
};

QString TresCaracteres(const QString &texto) { return texto.leftJustified(3, u' ', true); }

TFicheros::TPedirSerie &PedirSerie()
{
    static TFicheros::TPedirSerie pedir;
    return pedir;
}

} // namespace

void TFicheros::UsarSeries(int tipo)
{
    TipoDocumento = tipo;
    auto *combo = new TComboSerie;
    ComboSerie = combo;
    combo->setObjectName(QStringLiteral("ComboSerie"));
    combo->setEditable(false);
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->AlDesplegar = [this] { Ejecutar([this] { ListarSeries(); }); };
    connect(combo, &QComboBox::activated, this, [this] { Ejecutar([this] { SerieElegida(); }); });

    const int ancho = CoolBar1->Ancho(2);
    const int posicion = CoolBar1->AgregarBanda(QStringLiteral("Serie"), combo, true, ancho);
    CoolBar1->Mover(posicion, 2);
    CoolBar1->FijarInicia(2, true);
    CoolBar1->FijarInicia(3, false);
    CoolBar1->FijarAncho(3, ancho);
    ConectarSeries();
    AplicarSerie(tipo);
}

void TFicheros::ConectarSeries()
{
    connect(&Aplicacion(), &TAplicacion::serieCambiada, this,
            [this](int tipo, const QString &) { Ejecutar([this, tipo] { AplicarSerie(tipo); }); });
}

void TFicheros::ListarSeries()
{
    if (!ComboSerie || TipoDocumento < 0)
        return;
    const QString recordada = TresCaracteres(ComboSerie->currentText());
    QStringList series;
    {
        // A cursor of its own on the same file, unfiltered, in NUMERO order.
        db::Table t;
        t.open(Tabla.databaseName(), Tabla.tableName(), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        series = SeriesDeTabla(t);
    }
    if (!series.contains(QStringLiteral("   ")))
        series.prepend(QStringLiteral("   "));
    const QSignalBlocker callado(ComboSerie);
    ComboSerie->clear();
    ComboSerie->addItems(series);
    ComboSerie->addItem(TextoNuevaSerie);
    // New series are made by a dialog of another unit: offered once it is installed.
    if (auto *modelo = qobject_cast<QStandardItemModel *>(ComboSerie->model()))
        modelo->item(ComboSerie->count() - 1)->setEnabled(bool(PedirSerie()));
    const int i = ComboSerie->findText(recordada);
    ComboSerie->setCurrentIndex(i >= 0 ? i : 0);
}

void TFicheros::SerieElegida()
{
    if (!ComboSerie || TipoDocumento < 0)
        return;
    const QString texto = ComboSerie->currentText();
    if (texto.size() < 4) {
        EnviarSerie(TipoDocumento, TresCaracteres(texto));
        return;
    }
    if (!PedirSerie())
        return;
    QString serie;
    if (!PedirSerie()(this, serie))
        serie = SerieDeFiltro(Tabla);
    // Announced from the event loop, not from inside the combo's own signal.
    const int tipo = TipoDocumento;
    QTimer::singleShot(0, this, [tipo, serie] { EnviarSerie(tipo, TresCaracteres(serie)); });
}

TFicheros::TPedirSerie TFicheros::FijarPedirSerie(TPedirSerie pedir)
{
    return std::exchange(PedirSerie(), std::move(pedir));
}

void TFicheros::AplicarSerie(int tipo)
{
    if (tipo != TipoDocumento || tipo < 0 || tipo >= NumeroTiposSerie)
        return;
    const QString serie = TresCaracteres(SerieActual[size_t(tipo)]);
    if (ComboSerie) {
        const QSignalBlocker callado(ComboSerie);
        int i = ComboSerie->findText(serie);
        if (i < 0) {
            if (ComboSerie->count() > 0) {
                i = ComboSerie->count() - 1;
                ComboSerie->setItemText(i, serie);
                if (auto *modelo = qobject_cast<QStandardItemModel *>(ComboSerie->model()))
                    modelo->item(i)->setEnabled(true);
            } else {
                ComboSerie->addItem(serie);
                i = 0;
            }
        }
        ComboSerie->setCurrentIndex(i);
    }
    AplicarFiltroSerie(serie);
    if (ComboSerie) {
        QPalette paleta = ComboSerie->style()->standardPalette();
        if (!serie.trimmed().isEmpty()) {
            paleta.setColor(QPalette::Base, ColorSerie);
            paleta.setColor(QPalette::Button, ColorSerie);
        }
        ComboSerie->setPalette(paleta);
    }
}

void TFicheros::AplicarFiltroSerie(const QString &serie)
{
    db::Table prueba; // the filter text the series gives, made as FiltrarSerie makes it
    FiltrarSerie(prueba, serie);
    if (prueba.filter() == Tabla.filter() && Tabla.filtered())
        return;
    {
        TCursorEspera espera;
        FiltrarSerie(Tabla, serie);
    }
    if (Tabla.isOpen())
        DBGrid1->Modelo()->revalidate();
    ActualizaBotones();
    ActualizaMenuEditar();
    TVBuscar::OlvidarVentana(this);
}
