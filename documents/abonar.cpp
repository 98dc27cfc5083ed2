#include "documents/abonar.h"

#include "documents/abono.h"
#include "documents/controlesimpresion.h"
#include "documents/conversor.h"
#include "documents/nuevaserie.h"
#include "documents/tiposdocumento.h"
#include "documents/vdocumentos.h"

#include "core/aplicacion.h"
#include "core/bitbtnmenu.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "output/confdorizev.h"
#include "output/impresor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A combo that tells before its list drops down and after it closes.
class TComboRectificativa : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AlDesplegar, AlCerrar;
    void showPopup() override
    {
        if (AlDesplegar)
            AlDesplegar();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // After the popup has gone: the question it may raise is a window of its own.
        if (AlCerrar)
            QTimer::singleShot(0, this, [this] { AlCerrar(); });
    }
};

QPointer<TVAbono> &Instancia()
{
    static QPointer<TVAbono> v;
    return v;
}

} // namespace

TVAbono::TVAbono(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VAbono"));
    setWindowTitle(QStringLiteral("Abonar una factura"));
    setProperty("HelpContext", 504);

    auto *vertical = new QVBoxLayout(Cuerpo);
    vertical->setContentsMargins(0, 0, 0, 0);

    auto *original = new QGroupBox(QStringLiteral("Factura original"), Cuerpo);
    auto *go = new QGridLayout(original);
    ComboSerie = new QComboBox(original);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    auto *lSerie = new QLabel(QStringLiteral("&Serie:"), original);
    lSerie->setBuddy(ComboSerie);
    Edit1 = new QLineEdit(original);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(7);
    Edit1->setValidator(new TMayusculas(Edit1));
    auto *lNumero = new QLabel(QStringLiteral("&Número:"), original);
    lNumero->setBuddy(Edit1);
    RBase1 = new TRBase(original);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setArchivo(arIngresos);
    RBase1->setDevuelve(QStringLiteral("NUMERO"));
    RBase1->setIndice(QStringLiteral("NUMERO"));
    RBase1->setCampoEdit(Edit1);
    go->addWidget(lSerie, 0, 0);
    go->addWidget(ComboSerie, 0, 1);
    go->addWidget(lNumero, 0, 2);
    auto *numero = new QHBoxLayout;
    numero->setSpacing(0);
    numero->addWidget(Edit1, 1);
    numero->addWidget(RBase1);
    go->addLayout(numero, 0, 3);
    go->setColumnStretch(3, 1);
    vertical->addWidget(original);

    auto *rectificativa = new QGroupBox(QStringLiteral("Factura rectificativa"), Cuerpo);
    auto *gr = new QGridLayout(rectificativa);
    auto *combo = new TComboRectificativa(rectificativa);
    ComboRectificativa = combo;
    ComboRectificativa->setObjectName(QStringLiteral("ComboRectificativa"));
    auto *lRect = new QLabel(QStringLiteral("Se&rie:"), rectificativa);
    lRect->setBuddy(ComboRectificativa);
    CheckBox1 = new QCheckBox(QStringLiteral("&Usar cabeceras como separadores"), rectificativa);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    gr->addWidget(lRect, 0, 0);
    gr->addWidget(ComboRectificativa, 0, 1);
    gr->addWidget(CheckBox1, 1, 0, 1, 4);
    gr->setColumnStretch(3, 1);
    vertical->addWidget(rectificativa);
    vertical->addStretch(1);

    BtnAceptar->setText(QStringLiteral("Ac&eptar"));
    disconnect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    auto *botones = qobject_cast<QHBoxLayout *>(
        static_cast<QVBoxLayout *>(Panel1->layout())->itemAt(1)->layout());
    const TControlesImpresion c = PonerImpresion(
        this, botones, [] { return ImpresoresFAP(0); }, [] { return 0; },
        [this] { return Abonar(true); });
    EditNum1 = c.Copias;
    BtnImprimir = c.Imprimir;
    BtnConfig = c.Config;
    MenuConfig = c.Menu;
    MenuImpresora = c.Impresora;
    // The copies belong with the credit note: out of the buttons' row, under its series.
    QLabel *lCopias = nullptr;
    for (QLabel *l : findChildren<QLabel *>())
        if (l->buddy() == EditNum1)
            lCopias = l;
    botones->removeWidget(EditNum1);
    if (lCopias) {
        botones->removeWidget(lCopias);
        lCopias->setText(QStringLiteral("&Copias:"));
        gr->addWidget(lCopias, 0, 2);
    }
    gr->addWidget(EditNum1, 0, 3, Qt::AlignLeft);

    combo->AlDesplegar = [this] { DesplegarRectificativa(); };
    combo->AlCerrar = [this] { CerrarRectificativa(); };

    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            Abonar(false);
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(ComboSerie, &QComboBox::currentIndexChanged, this, [this] {
        Edit1->clear();
        try {
            EnviarSerie(tsIngresos, AjustarAncho(ComboSerie->currentText(), 3));
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(&Aplicacion(), &TAplicacion::serieCambiada, this, [this](int tipo, const QString &) {
        if (tipo != tsIngresos || !isVisible() || isActiveWindow())
            return;
        try {
            LlenarSeries(ComboSerie, tsIngresos);
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Refrescar(); });
    connect(EditNum1, &QSpinBox::valueChanged, this, [this] { Refrescar(); });
    connect(RBase1, &TRBase::OnSelecciona, this, [this] {
        // The browse gives NUMERO whole: its series goes to the combo, the number to the edit.
        const QString numero = Edit1->text();
        if (numero.size() <= 7)
            return;
        const QString serie = numero.left(3);
        const QString resto = QuitarSerie(numero).trimmed();
        const int i = ComboSerie->findText(serie);
        if (i >= 0)
            ComboSerie->setCurrentIndex(i);
        else
            MostrarSerieEnCombo(ComboSerie, serie);
        Edit1->setText(resto);
    });
    connect(CheckBox1, &QCheckBox::clicked, this, [](bool marcado) { SinCabeceras = !marcado; });
    Refrescar();
    FijarTamanoDiseno(QSize(430, 230));
}

void TVAbono::Refrescar()
{
    const bool numero = !EnBlanco(Edit1->text());
    BtnAceptar->setEnabled(numero);
    BtnImprimir->setEnabled(numero && EditNum1->value() > 0);
    BtnImprimir->setDefault(BtnImprimir->isEnabled());
    BtnAceptar->setDefault(!BtnImprimir->isEnabled() && BtnAceptar->isEnabled());
}

void TVAbono::showEvent(QShowEvent *event)
{
    TVDialogo1::showEvent(event);
    CheckBox1->setChecked(!SinCabeceras);
    try {
        LlenarSeries(ComboSerie, tsIngresos);
    } catch (...) {
        MostrarFallo();
    }
    MostrarSerieEnCombo(ComboRectificativa,
                        SerieRectificativa.isEmpty() ? QStringLiteral("R  ") : SerieRectificativa);
    if (!precarga_.isEmpty()) {
        const QString numero = AjustarAncho(precarga_, 10);
        precarga_.clear();
        const QString serie = numero.left(3);
        const int i = ComboSerie->findText(serie);
        if (i >= 0)
            ComboSerie->setCurrentIndex(i);
        else
            MostrarSerieEnCombo(ComboSerie, serie);
        Edit1->setText(QuitarSerie(numero).trimmed());
        Edit1->setFocus();
    } else {
        ComboSerie->setFocus();
    }
    Refrescar();
}

void TVAbono::hideEvent(QHideEvent *event)
{
    SerieRectificativa = AjustarAncho(ComboRectificativa->currentText(), 3);
    TVDialogo1::hideEvent(event);
}

void TVAbono::Precargar(const QString &numero) { precarga_ = numero; }

void TVAbono::DesplegarRectificativa()
{
    anterior_ = AjustarAncho(ComboRectificativa->currentText(), 3);
    QStringList series;
    try {
        db::Table t;
        t.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        series = SeriesDeTabla(t);
    } catch (...) {
        series = {QStringLiteral("   ")};
    }
    if (!series.contains(anterior_))
        series.append(anterior_);
    const QSignalBlocker callado(ComboRectificativa);
    ComboRectificativa->clear();
    ComboRectificativa->addItems(series);
    ComboRectificativa->addItem(TextoNueva);
    ComboRectificativa->setCurrentIndex(ComboRectificativa->findText(anterior_));
}

void TVAbono::CerrarRectificativa()
{
    QString serie = ComboRectificativa->currentText();
    if (anterior_.isEmpty())
        anterior_ = AjustarAncho(SerieRectificativa, 3);
    if (serie.size() > 3 && !PedirNuevaSerie(this, serie))
        serie = anterior_;
    MostrarSerieEnCombo(ComboRectificativa, AjustarAncho(serie, 3));
    anterior_ = AjustarAncho(serie, 3);
}

bool TVAbono::Abonar(bool imprimir)
{
    const QString s = AjustarAncho(ComboSerie->currentText(), 3);
    const QString r = AjustarAncho(ComboRectificativa->currentText(), 3);
    if (s == r && !ConfirmarHTML(TextoMismaSerie()))
        return false;
    TAbono abono;
    abono.SerieRectificativa = r;
    abono.Separador = !SinCabeceras;
    {
        const TCursorEspera espera;
        const TFacturaAbonable f = LeerFacturaAbonable(s, Edit1->text());
        if (f.Situacion != TFacturaAbonable::Valida) {
            MostrarError(f.Mensaje);
            return true;
        }
        abono.Numero = f.Numero;
        // Asked before anything is held or written.
        if (f.Pendiente)
            abono.DejarPagada = Confirmar(TextoDejarPagada(f.Numero));
    }
    TResultadoAbono resultado;
    {
        const TCursorEspera espera;
        resultado = AbonarFactura(abono);
    }
    if (resultado.Numero.isEmpty()) {
        MostrarError(resultado.Mensaje);
        return true;
    }
    if (!resultado.Mensaje.isEmpty())
        MostrarError(resultado.Mensaje);
    TResultadoConversion hecho;
    hecho.Destinos = {resultado.Numero};
    hecho.UltimoOrigen = abono.Numero;
    AnunciarConversion(tdIngresos, tdIngresos, r, hecho);
    // Said, and the number cleared: Aceptar waits for another invoice instead of crediting this
    // one again.
    MostrarInformacion(TextoAbonoCreado(resultado.Numero));
    Edit1->clear();
    if (imprimir)
        if (TImpresorFAP *p = ImpresoresFAP(0)) {
            try {
                p->Imprimir(ModoEnvioDorizev(0, ecAbonar), resultado.Numero,
                            MonedaDocumento(tdIngresos, resultado.Numero), EditNum1->value(), 0);
            } catch (...) {
                MostrarFallo();
            }
        }
    return true;
}

// ---- Registration ----

namespace {

TVAbono *Crear(QWidget *propietario)
{
    QPointer<TVAbono> &v = Instancia();
    if (!v)
        v = new TVAbono(propietario);
    return v;
}

} // namespace

void AbonarDocumento(const QString &numero)
{
    TVAbono *v = Crear(VentanaPrincipal());
    v->Precargar(numero);
    if (auto *qn = qobject_cast<TVQN *>(VentanaPrincipal()))
        if (QAction *a = qn->Opcion(QStringLiteral("Abono1")); a && a->isEnabled()) {
            a->trigger();
            return;
        }
    v->exec();
}

void RegistrarAbonos()
{
    RegistrarDialogo(QStringLiteral("Abono1"),
                     [](QWidget *propietario) -> QDialog * { return Crear(propietario); });
    TServiciosDocumentos s = ServiciosDocumentos();
    s.Abonar = [](const QString &numero) { AbonarDocumento(numero); };
    FijarServiciosDocumentos(s);
}
