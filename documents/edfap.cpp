#include "documents/edfap.h"

#include "documents/controleseditor.h"
#include "documents/guardardoc.h"
#include "documents/rejillalineas.h"

#include "output/impresor.h"

#include "core/ayudateclado.h"
#include "core/bancos.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/field.h"
#include "platform/db/writegroup.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

const char *const kTitulos[] = {"Edición de Ingresos", "Edición de Albaranes",
                                "Edición de Presupuestos"};

using controleseditor::Cifra;
using controleseditor::Enlazar;
using controleseditor::Etiqueta;

// A header field's edit under its caption, the caption's accelerator going to the edit.
db::DBEdit *Campo(QWidget *padre, db::DataSource *fuente, const QString &titulo, const char *campo,
                  int x, int y, int w, int anchoTitulo = 90)
{
    QLabel *t = Etiqueta(titulo, padre, x, y, anchoTitulo);
    auto *e = Enlazar(new db::DBEdit(padre), fuente, campo);
    e->setGeometry(x, y + 18, w, 22);
    t->setBuddy(e);
    return e;
}

// The lookup button beside a name edit: the chosen record's name goes into the edit.
TRBase *BotonBusqueda(QWidget *padre, const char *nombre, TArchivo archivo, db::DBEdit *edit)
{
    auto *b = new TRBase(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setArchivo(archivo);
    b->setDevuelve(QStringLiteral("NOMBRE"));
    b->setIndice(QStringLiteral("NOMBRE"));
    const QRect g = edit->geometry();
    b->setGeometry(g.right() + 3, g.top(), 22, 22);
    b->setCampoEdit(edit);
    return b;
}

// The tax id edit takes letters, digits, "-", "." and "/", and the editing keys Backspace,
// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z; other typed characters are dropped. Keys that type nothing
// (arrows, Delete) and the form's Tab, Enter and Escape pass.
class FiltroTeclasCIF : public QObject {
public:
    using QObject::QObject;
    static bool Admitida(const QString &texto)
    {
        if (texto.isEmpty())
            return true;
        const QChar c = texto.front();
        if (c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u'/')
            return true;
        switch (c.unicode()) {
        case 8: // Backspace
        case 3: // Ctrl+C
        case 22: // Ctrl+V
        case 24: // Ctrl+X
        case 26: // Ctrl+Z
        case 9: // Tab
        case 13: // Enter
        case 27: // Escape
            return true;
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress) {
            const auto *tecla = static_cast<QKeyEvent *>(evento);
            // Shift+Tab may carry a control character of its own: it moves, it does not type.
            if (tecla->key() != Qt::Key_Tab && tecla->key() != Qt::Key_Backtab &&
                !Admitida(tecla->text()))
                return true;
        }
        return QObject::eventFilter(objeto, evento);
    }
};

} // namespace

TEdFAP::TEdFAP(QWidget *propietario, int tipo)
        : TVEditorFAPM(propietario, TablaCabecera(tipo), QStringLiteral("NUMERO")),
          TipoDocumento(tipo), plazos_(tipo, &almacenPlazos_)
{
    Construir();
}

TEdFAP::~TEdFAP()
{
    // Nothing of the editor may run while its controls go.
    rejillaPlazos_.reset();
    Fuente->setTable(nullptr);
    if (TImpresorFAP *i = Impresor())
        i->ReiniciarFormato(false);
}

void TEdFAP::Construir()
{
    setWindowTitle(QString::fromUtf8(kTitulos[TipoDocumento]));
    Panel1->setFixedSize(900, 560);
    FijarTamanoDiseno(QSize(900, 580));
    BtnAceptar->setGeometry(812, 400, 81, 26);
    BtnBorrar->setGeometry(812, 400, 81, 26);
    BtnAyuda->setGeometry(812, 464, 81, 26);
    BtnCancelar->setGeometry(812, 496, 81, 26);
    BtnImprimir->setGeometry(812, 336, 81, 26);
    BtnConfigurar->setGeometry(812, 368, 81, 26);
    BtnImprimir->setToolTip(QStringLiteral("Imprimir con"));
    BtnConfigurar->setToolTip(QStringLiteral("Configurar"));

    Fuente = new db::DataSource(&Tabla, this);
    Fuente->setAutoEdit(false);
    auto enlazar = [this](auto *control, const char *campo) {
        return Enlazar(control, Fuente, campo);
    };
    auto campo = [this](QWidget *padre, const char *titulo, const char *nombre, int x, int y, int w,
                        int anchoTitulo = 90) {
        return Campo(padre, Fuente, QString::fromUtf8(titulo), nombre, x, y, w, anchoTitulo);
    };

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 4, 804, 552);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Datos Generales"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Datos Comerciales"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Previsualizar"));

    // ---- Datos Generales ----
    QWidget *p = TabSheet1;
    Etiqueta(QStringLiteral("&Número"), p, 8, 8, 60);
    EditNUMERO = new QLineEdit(p);
    EditNUMERO->setObjectName(QStringLiteral("EditNUMERO"));
    EditNUMERO->setGeometry(8, 26, 80, 22);
    EditNUMERO->setMaxLength(7);
    connect(EditNUMERO, &QLineEdit::editingFinished, this, [this] {
        try {
            EditNUMEROExit();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditFECHA = campo(p, "&Fecha", "FECHA", 96, 8, 90, 60);
    EditNOMBREF = campo(p, "&Cliente", "NOMBREF", 194, 8, 280, 60);
    RBase1 = BotonBusqueda(p, "RBase1", arClientes, EditNOMBREF);
    EditDIRECCIONF = campo(p, "&Dirección", "DIRECCIONF", 8, 52, 250);
    EditCIUDADF = campo(p, "CP y &Población", "CIUDADF", 266, 52, 232);
    EditCIF = campo(p, "C&IF/NIF", "CIF", 506, 52, 130);
    EditCIF->installEventFilter(new FiltroTeclasCIF(EditCIF));
    EditDESCUENTO = campo(p, "Desc&uento", "DESCUENTO", 506, 8, 60);

    auto *grupoTarifa = new QGroupBox(QStringLiteral("&Tarifa"), p);
    grupoTarifa->setGeometry(644, 4, 150, 44);
    EditTARIFA = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        Tarifas[i] = new QRadioButton(QString::number(i + 1), grupoTarifa);
        Tarifas[i]->setGeometry(8 + 46 * i, 20, 40, 18);
        EditTARIFA->addButton(Tarifas[i], i);
    }
    Tarifas[0]->setChecked(true);
    connect(EditTARIFA, &QButtonGroup::idClicked, this, [this](int id) {
        if (Bloqueado())
            return;
        try {
            CambiarTarifa(id);
        } catch (...) {
            MostrarFallo();
        }
    });
    EditRE = new QCheckBox(QStringLiteral("Aco&gido al RE"), p);
    EditRE->setObjectName(QStringLiteral("EditRE"));
    EditRE->setGeometry(644, 52, 150, 18);
    EditRETIENE = new QCheckBox(QStringLiteral("&Retiene"), p);
    EditRETIENE->setObjectName(QStringLiteral("EditRETIENE"));
    EditRETIENE->setGeometry(644, 72, 80, 18);
    EditRETENCION = enlazar(new db::DBEdit(p), "RETENCION");
    EditRETENCION->setGeometry(726, 70, 60, 22);
    for (QCheckBox *c : {EditRE, EditRETIENE})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!Bloqueado())
                Calcula();
        });
    CheckEXENTO = enlazar(new db::DBCheckBox(QStringLiteral("E&xento de IVA"), p), "EXENTO");
    CheckEXENTO->setGeometry(8, 98, 150, 18);
    connect(CheckEXENTO, &QCheckBox::clicked, this, [this](bool exento) {
        if (Bloqueado())
            return;
        try {
            CambiarExento(exento);
        } catch (...) {
            MostrarFallo();
        }
    });
    CheckIVAINCL = enlazar(new db::DBCheckBox(QStringLiteral("I&VA incluido"), p), "IVAINCL");
    CheckIVAINCL->setGeometry(166, 98, 150, 18);
    connect(CheckIVAINCL, &QCheckBox::clicked, this, [this] {
        if (Bloqueado())
            return;
        try {
            RecalcularPrecios();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditPAGADO1 = new QCheckBox(QStringLiteral("P&agado"), p);
    EditPAGADO1->setObjectName(QStringLiteral("EditPAGADO1"));
    EditPAGADO1->setGeometry(324, 98, 100, 18);
    EditFRADO = nullptr;
    if (TipoDocumento != tdIngresos) {
        EditFRADO = enlazar(new db::DBCheckBox(QStringLiteral("Facturado"), p), "FACTURADO");
        EditFRADO->setObjectName(QStringLiteral("EditFRADO"));
        EditFRADO->setGeometry(432, 98, 100, 18);
    }
    Etiqueta(QStringLiteral("C&ontenido"), p, 8, 120);
    GridCont->setParent(p);
    GridCont->setGeometry(8, 138, 786, 280);
    GridCont->show();

    // The totals: three VAT groups of five figures, the withheld amount and the total.
    const int xs[] = {8, 140, 210, 330, 400};
    const char *titulos[] = {"Base Imponible", "% IVA", "IVA", "% RE", "RE"};
    const char *nombres[] = {"LabelBI", "LabelPI", "LabelIVA", "LabelPR", "LabelRE"};
    const int ws[] = {126, 64, 114, 64, 114};
    std::array<QLabel *, 3> *columnas[] = {&LabelBI, &LabelPI, &LabelIVA, &LabelPR, &LabelRE};
    for (int c = 0; c < 5; ++c) {
        auto *t = Etiqueta(QString::fromLatin1(titulos[c]), p, xs[c], 424, ws[c]);
        t->setObjectName(QStringLiteral("Titulo") + QString::fromLatin1(nombres[c]));
        for (int g = 0; g < 3; ++g)
            (*columnas[c])[g] = Cifra(p, QString::fromLatin1(nombres[c]) + QString::number(g + 1),
                                      xs[c], 444 + 20 * g, ws[c]);
    }
    LabelRetStr = Etiqueta(QStringLiteral("Retenido"), p, 530, 424, 120);
    LabelRet = Cifra(p, QStringLiteral("LabelRet"), 530, 444, 120);
    Etiqueta(QStringLiteral("TOTAL"), p, 660, 424, 120);
    LabelTotal = Cifra(p, QStringLiteral("LabelTotal"), 660, 444, 134);
    Etiqueta(QStringLiteral("Copia&s"), p, 660, 484, 60);
    EditCopias = new QSpinBox(p);
    EditCopias->setObjectName(QStringLiteral("EditCopias"));
    EditCopias->setGeometry(724, 482, 70, 22);

    // ---- Datos Comerciales ----
    p = TabSheet2;
    EditAGENTE = campo(p, "&Agente", "AGENTE", 8, 8, 250);
    RBase2 = BotonBusqueda(p, "RBase2", arAgentes, EditAGENTE);
    EditCOMISION = campo(p, "&Comisión", "COMISION", 290, 8, 60);
    EditFECHAOPERA = campo(p, "&Fecha operación", "FECHAOPERA", 360, 8, 90, 120);
    auto *forma = new QGroupBox(QStringLiteral("Forma de pago"), p);
    forma->setGeometry(8, 56, 786, 70);
    Etiqueta(QStringLiteral("A&plazamiento"), forma, 8, 20);
    EditFORMAPAGO = new QComboBox(forma);
    EditFORMAPAGO->setObjectName(QStringLiteral("EditFORMAPAGO"));
    EditFORMAPAGO->setEditable(true);
    EditFORMAPAGO->setGeometry(8, 38, 160, 22);
    EditFORMAPAGO->lineEdit()->setMaxLength(20);
    auto escribirForma = [this] {
        if (Bloqueado() || !Tabla.isOpen())
            return;
        const auto estado = Tabla.state();
        if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
            return;
        db::Field &f = Tabla.fieldByName(QStringLiteral("FORMAPAGO"));
        if (f.asString() != EditFORMAPAGO->currentText())
            f.setAsString(EditFORMAPAGO->currentText());
    };
    connect(EditFORMAPAGO->lineEdit(), &QLineEdit::editingFinished, this, escribirForma);
    connect(EditFORMAPAGO, &QComboBox::activated, this, escribirForma);
    EditDIASPAGO = campo(forma, "Día&s de pago", "DIASPAGO", 176, 20, 90);
    EditDOMICILIA = campo(forma, "&Domiciliación", "DOMICILIA", 274, 20, 180);
    EditCCC = campo(forma, "I&BAN", "CCC", 462, 20, 210);
    EditBIC = campo(forma, "B&IC (SWIFT)", "BIC", 680, 20, 98);
    LabelBanco = new QLabel(p);
    LabelBanco->setObjectName(QStringLiteral("LabelBanco"));
    LabelBanco->setGeometry(8, 128, 786, 18);
    auto *grupoPlazos = new QGroupBox(QStringLiteral("P&lazos"), p);
    grupoPlazos->setGeometry(8, 150, 786, 360);
    GridPlazos = new THintStringGrid(grupoPlazos);
    GridPlazos->setObjectName(QStringLiteral("GridPlazos"));
    GridPlazos->setGeometry(8, 20, 560, 330);
    TitulosPlazos(*GridPlazos);
    InstalarImagenesPlazos(*GridPlazos);
    AnchosPlazos(*GridPlazos, 560);
    Etiqueta(QStringLiteral("Total adeudado:"), grupoPlazos, 580, 20, 120);
    Label_Adeudado = Cifra(grupoPlazos, QStringLiteral("Label_Adeudado"), 580, 40, 190);
    BitBtn6 = new QPushButton(QStringLiteral("&Recalcular plazos"), grupoPlazos);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setGeometry(580, 70, 190, 26);
    EditPAGADO2 = new QCheckBox(QStringLiteral("Pagad&o"), grupoPlazos);
    EditPAGADO2->setObjectName(QStringLiteral("EditPAGADO2"));
    EditPAGADO2->setGeometry(580, 104, 120, 18);
    rejillaPlazos_ = std::make_unique<TRejillaPlazos>(GridPlazos, &plazos_);
    rejillaPlazos_->cambiado = [this] {
        MostrarPlazos();
        // The grid's tag follows its column: the key help follows the tag.
        if (DM1 && GridPlazos->hasFocus())
            DM1->MostrarAyudaTeclado();
    };
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        try {
            CalcPlazos();
        } catch (...) {
            MostrarFallo();
        }
    });
    for (QCheckBox *c : {EditPAGADO1, EditPAGADO2})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            if (Bloqueado())
                return;
            try {
                PagadoClick(c);
            } catch (...) {
                MostrarFallo();
            }
        });
    // ---- Field handlers ----
    Tabla.setFieldOnSetText(QStringLiteral("FECHA"),
                            [this](db::Field &f, const QString &t) { FechaTecleada(f, t); });
    Tabla.setFieldOnSetText(QStringLiteral("FECHAOPERA"), [](db::Field &f, const QString &t) {
        f.setAsDate(TextoAFecha(NormalizarFecha(t, true)));
    });
    Tabla.setFieldOnSetText(QStringLiteral("NOMBREF"), [this](db::Field &f, const QString &t) {
        nombreAnterior_ = f.asString().trimmed();
        f.setAsString(t);
    });
    Tabla.setFieldOnChange(QStringLiteral("NOMBREF"), [this](db::Field &f) {
        if (!Bloqueado() && !buscandoCliente_)
            BuscarCliente(f.asString().trimmed());
    });
    Tabla.setFieldOnChange(QStringLiteral("AGENTE"), [this](db::Field &f) {
        if (!Bloqueado())
            BuscarAgente(f.asString().trimmed());
    });
    Tabla.setFieldOnSetText(QStringLiteral("CIF"),
                            [](db::Field &f, const QString &t) { f.setAsString(CompletarNIF(t)); });
    Tabla.setFieldOnSetText(QStringLiteral("CCC"), [this](db::Field &f, const QString &t) {
        const QString iban = ValidarIBAN(t);
        f.setAsString(iban);
        Tabla.fieldByName(QStringLiteral("BIC")).setAsString(BICDeIBAN(iban));
        MostrarNombreBanco(iban, Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
    });
    Tabla.setFieldOnSetText(QStringLiteral("BIC"), [this](db::Field &f, const QString &t) {
        f.setAsString(ValidarBIC(t));
        MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(), f.asString(),
                           LabelBanco);
    });
    for (const char *campo : {"DESCUENTO", "RETENCION"})
        Tabla.setFieldOnChange(QString::fromLatin1(campo), [this](db::Field &) {
            if (!Bloqueado())
                Calcula();
        });
    for (const char *campo : {"FECHA", "FORMAPAGO", "DIASPAGO"})
        Tabla.setFieldOnChange(QString::fromLatin1(campo), [this](db::Field &) {
            if (!Bloqueado())
                CalcPlazos();
        });
    // The header's post checks the number under the network lock; a renumbering is announced
    // only after the whole document is committed.
    Tabla.setBeforePost([this](db::Table &) {
        TablaBeforePost();
        ComprobarNumeroCambiado();
    });
    Tabla.setAfterPost([](db::Table &) {});

    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        if (Bloqueado() || !isVisible())
            return;
        try {
            BarraDeEstado1CambiaMoneda();
        } catch (...) {
            MostrarFallo();
        }
    });

    // The other captions' accelerators go to their controls (a field's caption has its edit).
    const std::pair<const char *, QWidget *> companeros[] = {{"&Número", EditNUMERO},
                                                             {"C&ontenido", GridCont},
                                                             {"Copia&s", EditCopias},
                                                             {"A&plazamiento", EditFORMAPAGO}};
    for (QLabel *l : Panel1->findChildren<QLabel *>())
        for (const auto &[texto, control] : companeros)
            if (l->text() == QString::fromUtf8(texto) &&
                l->parentWidget() == control->parentWidget())
                l->setBuddy(control);

    ConstruirImpresion();
    PageControl1->setCurrentIndex(0);
}

QString TEdFAP::Serie() const { return AjustarAncho(SerieActual[TipoDocumento], 3); }

// ---- Events ----

void TEdFAP::DesactivaEventos()
{
    ++suspendidos_;
    TVEditorFAPM::DesactivaEventos();
}

void TEdFAP::ActivaEventos()
{
    if (suspendidos_ > 0)
        --suspendidos_;
    TVEditorFAPM::ActivaEventos();
}

// ---- Opening ----

void TEdFAP::CopiarFiltroSerie()
{
    if (Fichero)
        CopiarFiltro(Fichero->TablaFichero(), Tabla);
    else
        FiltrarSerie(Tabla, Serie());
}

void TEdFAP::Preparar(int modo)
{
    modo_ = modo;
    const Suspension suspension(this);
    double adeudado = 0;
    if (modo == 1) {
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.cancel();
        CopiarFiltroSerie();
        const QString numero = SiguienteCodigo(Tabla, true);
        Tabla.append();
        BarraDeEstado1->setEuros(true);
        Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        Tabla.fieldByName(QStringLiteral("FECHA")).setAsDate(Hoy());
        Tabla.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(Hoy());
        Tarifas[0]->setChecked(true);
        Tabla.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(OpcionesDM.IvaIncluidoFAP);
        Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(RetencionEmpresa);
        if (db::Field *f = Tabla.findField(QStringLiteral("FACTURADO")))
            f->setAsBoolean(false);
        adeudado = OpcionesDM.PagoPendientePorOmision[TipoDocumento] ? 1 : 0;
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
    } else {
        if (modo == 0) {
            if (Fichero) {
                CopiarFiltroSerie();
                TVEditorFAPM::Sincronizar(Fichero->TablaFichero());
            }
            EditarConEspera(Tabla);
        }
        // The document's currency, also for a pasted one (its record is the copy's).
        BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
        adeudado = Tabla.fieldByName(QStringLiteral("PENDIENTE")).asFloat();
        db::Field &retencion = Tabla.fieldByName(QStringLiteral("RETENCION"));
        const double retenido = Tabla.fieldByName(QStringLiteral("RETENIDO")).asFloat();
        if (retencion.asFloat() == 0 && retenido != 0) {
            double bases = 0;
            for (const char *b : {"BASE1", "BASE2", "BASE3"})
                bases += Tabla.fieldByName(QString::fromLatin1(b)).asFloat();
            retencion.setAsFloat(RetencionDeRetenido(retenido, bases));
        }
    }
    const bool pagado = adeudado == 0;
    EditPAGADO1->setChecked(pagado);
    EditPAGADO2->setChecked(pagado);
    plazos_.Iniciar(pagado, adeudado, !pagado || !BorrarPlazos);
    plazos_.Filas().clear();
    EditCopias->setValue(CopiasFormato());
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    Pegado = modo == 2;
    nombreAnterior_.clear();
    MostrarPlazos();
}

bool TEdFAP::Editar(bool nuevo, bool modal)
{
    Preparar(Pegado ? 2 : nuevo ? 1 : 0);
    return TVEditorFAPM::Editar(nuevo, modal);
}

void TEdFAP::showEvent(QShowEvent *event)
{
    TVEditorFAPM::showEvent(event);
    // The description column takes whatever width the other columns leave.
    int otras = 0;
    for (int c = 0; c < GridCont->ColCount(); ++c)
        if (c != 2)
            otras += GridCont->ColWidths(c);
    GridCont->setColWidths(2, qMax(200, GridCont->width() - otras - 24));
    try {
        MostrarFormato();
        FormShow();
    } catch (...) {
        MostrarFallo();
    }
}

void TEdFAP::FormShow()
{
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    EditFORMAPAGO->clear();
    EditFORMAPAGO->addItems(ListaFormasPago);
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    CheckEXENTO->setText(QStringLiteral("E&xento de ") + NombreIVA);
    CheckIVAINCL->setText(PonerAcelerador(NombreIVA, u'V') + QStringLiteral(" incluido"));
    EditRE->setText(QStringLiteral("Aco&gido al ") + NombreRE);
    const std::pair<const char *, QString> titulos[] = {
        {"TituloLabelPI", QStringLiteral("% ") + NombreIVA},
        {"TituloLabelIVA", NombreIVA},
        {"TituloLabelPR", QStringLiteral("% ") + NombreRE},
        {"TituloLabelRE", NombreRE}};
    for (const auto &[nombre, texto] : titulos)
        if (auto *t = findChild<QLabel *>(QString::fromLatin1(nombre)))
            t->setText(texto);
    GridCont->setCells(ColIVA, 0, NombreIVA);
    FijarTag(GridCont, GridCont->Col() == 1 || GridCont->Col() == 2 ? 343 : 43);
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
    const bool borrado = BtnBorrar->isVisibleTo(this);
    const Suspension suspension(this);
    if (!Tabla.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed().isEmpty()) {
        ExtraeDelCliente();
    } else {
        Tarifas[0]->setChecked(true);
        EditRE->setChecked(false);
        EditRETIENE->setChecked(false);
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false);
        dtoCliente_ = QStringLiteral("0");
    }
    if (!Pegado)
        RecuperaContenido();
    if (ContarFilasDatos(*GridCont) <= 1 && UltimaFilaVacia(Filas())) {
        // A document without lines starts with one new line, never with rows of the last one.
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        LineaNormal(GridCont->FixedRows());
        IrACelda(1, GridCont->FixedRows());
    }
    plazos_.FormularioVisible = true;
    calculo_.Opciones.RecargosDocumento = RecargosDeCabecera(Tabla);
    plazos_.Iniciar(plazos_.Pagado(), plazos_.Adeudado(), plazos_.Habilitado());
    Calcula();
    if (!borrado) {
        plazos_.Numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        plazos_.RecuperaPlazos(true, Pegado);
    }
    MostrarPlazos();
    PageControl1->setCurrentIndex(0);
    if (borrado)
        BtnBorrar->setFocus();
    else if (OpcionesDM.DetenerseEnCampoLibre)
        EditNOMBREF->setFocus();
    else
        EditNUMERO->setFocus();
}

void TEdFAP::RecuperaContenido()
{
    db::Table lineas;
    TFilasTexto filas;
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    if (CargarLineasDocumento(lineas, filas, Tipo().Letra, numero)) {
        PonerFilas(filas);
        IrACelda(1, GridCont->FixedRows());
        if (AvisoExistencias && Tabla.state() == db::Table::State::Edit)
            TotalizarArticulos(filas);
    } else {
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
    }
}

// ---- Lines and totals ----

int TEdFAP::Tarifa() const { return qMax(0, EditTARIFA->checkedId()); }

void TEdFAP::LineaNormal(int row)
{
    const bool exento = Tabla.isOpen() && Tabla.fieldByName(QStringLiteral("EXENTO")).asBoolean();
    GridCont->setCells(1, row, QString());
    GridCont->setCells(2, row, QString());
    GridCont->setCells(ColCantidad, row, QStringLiteral("1"));
    GridCont->setCells(ColPrecio, row, QString());
    GridCont->setCells(ColDescuento, row, DescuentoEnLineas ? dtoCliente_ : QStringLiteral("0"));
    GridCont->setCells(ColIVA, row,
                       exento ? QStringLiteral("0") : FormatoCantidad(TiposIVA[3].IVA));
    if (UsarTallasOColores) {
        GridCont->setCells(ColTallaLote, row, UsarTallas ? QStringLiteral("####") : QString());
        GridCont->setCells(ColColorCaducidad, row,
                           UsarColores ? QStringLiteral("#######") : QString());
    } else if (UsarTrazabilidad) {
        GridCont->setCells(ColTallaLote, row, QString());
        GridCont->setCells(ColColorCaducidad, row, QString());
    }
}

void TEdFAP::Calcula()
{
    const bool borrado = BtnBorrar->isVisibleTo(this);
    if (!GridCont->isEnabled() && !borrado)
        return;
    const Suspension suspension(this);
    TOpcionesTotales &o = calculo_.Opciones;
    o.Moneda = BarraDeEstado1->MonedaActual();
    o.Descuento = Tabla.isOpen() ? Tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat() : 0;
    o.IVAIncluido = CheckIVAINCL->isChecked();
    o.Recargo = EditRE->isChecked();
    o.Retiene = EditRETIENE->isChecked();
    o.Retencion = Tabla.isOpen() ? Tabla.fieldByName(QStringLiteral("RETENCION")).asFloat() : 0;
    o.RetencionSobreTotal = RetencionSobreTotal;
    o.NombreTipo = Tipo().NombreTipo;
    const TTotalesDocumento &t = calculo_.Calcula(Filas());
    const TEtiquetasTotales e = calculo_.Etiquetas();
    for (int g = 0; g < 3; ++g) {
        LabelBI[g]->setText(e.BI[g]);
        LabelPI[g]->setText(e.PI[g]);
        LabelIVA[g]->setText(e.IVA[g]);
        LabelPR[g]->setText(e.PR[g]);
        LabelRE[g]->setText(e.RE[g]);
    }
    LabelRet->setText(e.Ret);
    LabelRet->setVisible(e.RetVisible);
    LabelRetStr->setVisible(e.RetVisible);
    EditRETENCION->setVisible(e.RetVisible);
    LabelTotal->setText(e.Total);
    EntradasPlazos();
    if (!cambiandoMoneda_ && plazos_.NuevoTotal(t.Total))
        MostrarPlazos();
}

void TEdFAP::GuardarDatosContables() { calculo_.GuardarDatosContables(Tabla, plazos_.Adeudado()); }

// ---- Instalments ----

void TEdFAP::EntradasPlazos() { EntradasPlazosDe(plazos_); }

void TEdFAP::CalcPlazos()
{
    if (!Tabla.isOpen())
        return;
    const Suspension suspension(this);
    EntradasPlazos();
    plazos_.CalcPlazos();
    MostrarPlazos();
}

void TEdFAP::MostrarPlazos() { MostrarPlazosDe(plazos_, *rejillaPlazos_, Label_Adeudado); }

void TEdFAP::BarraDeEstado1CambiaMoneda()
{
    const TMoneda nueva = BarraDeEstado1->MonedaActual();
    DesactivaEventos();
    struct Reanudar {
        TEdFAP *e;
        ~Reanudar()
        {
            e->cambiandoMoneda_ = false;
            e->ActivaEventos();
        }
    } reanudar{this};
    TFilasTexto filas = Filas();
    ConvertirColumnaMoneda(filas, ColPrecio, nueva);
    PonerFilas(filas);
    // The schedule is rebuilt once, around the paid instalments converted to the new currency.
    cambiandoMoneda_ = true;
    Calcula();
    EntradasPlazos();
    plazos_.CambiarMoneda(nueva, calculo_.Totales().Total);
    MostrarPlazos();
    GridCont->viewport()->update();
    GridPlazos->viewport()->update();
}

void TEdFAP::OrdenaPlazos()
{
    plazos_.OrdenaPlazos();
    MostrarPlazos();
}

void TEdFAP::VaciaPlazo(int row)
{
    plazos_.VaciaPlazo(row - GridPlazos->FixedRows());
    MostrarPlazos();
}

void TEdFAP::PagadoClick(QCheckBox *marcado)
{
    const bool pagado = marcado->isChecked();
    const Suspension suspension(this);
    plazos_.FormularioVisible = isVisible();
    plazos_.CambiarPagado(pagado);
    MostrarPlazos();
}

// ---- Customer and agent ----

void TEdFAP::BuscarCliente(const QString &texto)
{
    if (texto.isEmpty())
        return;
    db::Table c;
    c.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBRE"),
           db::Table::Access::ReadOnly);
    bool hallado = c.findKey({texto});
    if (!hallado) {
        c.setIndexName(QStringLiteral("CODIGO"));
        hallado = c.findKey({RellenarCeros(texto, 6)});
    }
    if (hallado)
        ClienteEncontrado(c);
    else
        CambiaDtoCli(0);
}

void TEdFAP::ClienteEncontrado(const db::Table &c)
{
    auto s = [&c](const char *campo) -> db::Field & {
        return c.fieldByName(QString::fromLatin1(campo));
    };
    const bool conservar =
        !nombreAnterior_.isEmpty() && Confirmar(TextoConservarFacturacion + nombreAnterior_ + u'?');
    const Suspension suspension(this);
    buscandoCliente_ = true;
    auto copiar = [this, &c](const char *destino, const char *origen) {
        Tabla.fieldByName(QString::fromLatin1(destino))
            .setAsString(c.fieldByName(QString::fromLatin1(origen)).asString());
    };
    const QString nombreF = s("NOMBREF").asString().trimmed();
    Tabla.fieldByName(QStringLiteral("NOMBREF"))
        .setAsString(nombreF.isEmpty() ? s("NOMBRE").asString() : nombreF);
    buscandoCliente_ = false;
    copiar("DIRECCIONF", "DIRECCIONF");
    copiar("CIUDADF", "CIUDADF");
    copiar("CIF", "CIF");
    if (!conservar) {
        const int tarifa = int(s("TARIFA").asFloat()) - 1;
        if (tarifa >= 0 && tarifa < 3)
            Tarifas[tarifa]->setChecked(true);
    }
    EditRE->setChecked(s("RECARGO").asBoolean());
    EditRETIENE->setChecked(s("RETIENE").asBoolean());
    Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(s("EXENTO").asBoolean());
    if (!conservar) {
        if (DescuentoEnLineas)
            CambiaDtoCli(s("DESCUENTO").asFloat());
        else
            Tabla.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(s("DESCUENTO").asFloat());
        QString agente;
        const QString codigo = s("AGENTE").asString().trimmed();
        if (!codigo.isEmpty() && QFileInfo::exists(DirDatos + QStringLiteral("AGENTE.DBF"))) {
            db::Table a;
            a.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"),
                   db::Table::Access::ReadOnly);
            if (a.findKey({codigo}))
                agente = a.fieldByName(QStringLiteral("NOMBRE")).asString();
        }
        Tabla.fieldByName(QStringLiteral("AGENTE")).setAsString(agente);
        copiar("COMISION", "COMISION");
        copiar("FORMAPAGO", "FORMAPAGO");
        copiar("DIASPAGO", "DIASPAGO");
        EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    }
    copiar("DOMICILIA", "DOMICILIA");
    copiar("CCC", "CCC");
    copiar("BIC", "BIC");
    nombreAnterior_ = Tabla.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed();
    if (!conservar)
        CambiarTarifa(Tarifa());
    CambiarExento(Tabla.fieldByName(QStringLiteral("EXENTO")).asBoolean());
    Calcula();
    CalcPlazos();
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
    if (GridCont->isEnabled() && isVisible())
        GridCont->setFocus();
}

void TEdFAP::CambiaDtoCli(double descuento)
{
    dtoCliente_ = FormatoCantidad(descuento);
    if (!DescuentoEnLineas)
        return;
    TFilasTexto filas = Filas();
    for (QStringList &f : filas)
        if (f.size() > ColDescuento && !f.value(ColPrecio).trimmed().isEmpty())
            f[ColDescuento] = dtoCliente_;
    PonerFilas(filas);
    Calcula();
}

void TEdFAP::ExtraeDelCliente()
{
    double bases = 0;
    for (const char *b : {"BASE1", "BASE2", "BASE3"})
        bases += qAbs(Tabla.fieldByName(QString::fromLatin1(b)).asFloat());
    if (bases != 0) {
        bool re = false;
        for (const char *r : {"RE1", "RE2", "RE3"})
            re = re || Tabla.fieldByName(QString::fromLatin1(r)).asFloat() != 0;
        EditRE->setChecked(re);
        EditRETIENE->setChecked(Tabla.fieldByName(QStringLiteral("RETENIDO")).asFloat() != 0);
    }
    const QString nombre = Tabla.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed();
    bool hallado = false;
    db::Table c;
    if (QFileInfo::exists(DirDatos + QStringLiteral("CLIENTE.DBF"))) {
        c.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBREF"),
               db::Table::Access::ReadOnly);
        hallado = c.findKey({nombre});
        if (!hallado) {
            c.setIndexName(QStringLiteral("NOMBRE"));
            hallado = c.findKey({nombre});
        }
    }
    if (hallado) {
        const int tarifa = int(c.fieldByName(QStringLiteral("TARIFA")).asFloat()) - 1;
        Tarifas[tarifa >= 0 && tarifa < 3 ? tarifa : 0]->setChecked(true);
        if (bases == 0) {
            EditRE->setChecked(c.fieldByName(QStringLiteral("RECARGO")).asBoolean());
            EditRETIENE->setChecked(c.fieldByName(QStringLiteral("RETIENE")).asBoolean());
        }
        dtoCliente_ = FormatoCantidad(c.fieldByName(QStringLiteral("DESCUENTO")).asFloat());
    } else {
        Tarifas[0]->setChecked(true);
        dtoCliente_ = QStringLiteral("0");
    }
    nombreAnterior_ = nombre;
}

void TEdFAP::BuscarAgente(const QString &texto)
{
    if (texto.isEmpty() || !QFileInfo::exists(DirDatos + QStringLiteral("AGENTE.DBF")))
        return;
    db::Table a;
    a.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("NOMBRE"),
           db::Table::Access::ReadOnly);
    bool hallado = a.findKey({texto});
    if (!hallado) {
        a.setIndexName(QStringLiteral("CODIGO"));
        hallado = a.findKey({RellenarCeros(texto, 3)});
    }
    if (!hallado)
        return;
    const Suspension suspension(this);
    Tabla.fieldByName(QStringLiteral("AGENTE"))
        .setAsString(a.fieldByName(QStringLiteral("NOMBRE")).asString());
    Tabla.fieldByName(QStringLiteral("COMISION"))
        .setAsFloat(a.fieldByName(QStringLiteral("COMISION")).asFloat());
}

// ---- Fields ----

void TEdFAP::FechaTecleada(db::Field &campo, const QString &texto)
{
    const QDate anterior = campo.asDate();
    campo.setAsDate(TextoAFecha(NormalizarFecha(texto, true)));
    db::Field &opera = Tabla.fieldByName(QStringLiteral("FECHAOPERA"));
    const QDate o = FechaOperacionTrasFecha(anterior, campo.asDate(), opera.asDate());
    if (!o.isValid())
        opera.clear();
    else if (o != opera.asDate())
        opera.setAsDate(o);
}

// ---- Number ----

void TEdFAP::EditNUMEROExit()
{
    const auto estado = Tabla.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return;
    const QString numero = NumeroDocumento(Serie(), EditNUMERO->text().trimmed());
    db::Field &campo = Tabla.fieldByName(QStringLiteral("NUMERO"));
    if (AjustarAncho(campo.asString(), 10) == AjustarAncho(numero, 10))
        return;
    campo.setAsString(numero);
    if (EditNUMERO->text().trimmed().isEmpty())
        return;
    // Another document of the kind with that number: the editor goes over to it.
    if (!NumeroOcupado(Tabla, numero))
        return;
    const Suspension suspension(this);
    QApplication::beep();
    Tabla.cancel();
    Tabla.setFiltered(false);
    CopiarFiltroSerie();
    if (!Tabla.findKey({AjustarAncho(numero, 10)}))
        return;
    if (Fichero) {
        db::Table &t = Fichero->TablaFichero();
        t.refresh();
        t.gotoBookmark(Tabla.bookmark());
    }
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    EditarConEspera(Tabla);
    modo_ = 0;
    Pegado = false;
    CargarDocumento();
}

void TEdFAP::CargarDocumento()
{
    const Suspension suspension(this);
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    const double adeudado = Tabla.fieldByName(QStringLiteral("PENDIENTE")).asFloat();
    plazos_.Iniciar(adeudado == 0, adeudado, adeudado != 0 || !BorrarPlazos);
    ExtraeDelCliente();
    RecuperaContenido();
    calculo_.Opciones.RecargosDocumento = RecargosDeCabecera(Tabla);
    Calcula();
    plazos_.Numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    plazos_.RecuperaPlazos(false, false);
    MostrarPlazos();
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
    DibujaEstado();
}

void TEdFAP::Sincronizar(db::Table &tabla)
{
    const Suspension suspension(this);
    // A move would post a typed header on its own, without its lines and instalments: what is
    // being typed is given up instead.
    const bool editando = Tabla.state() == db::Table::State::Edit;
    if (Tabla.state() != db::Table::State::Browse)
        Tabla.cancel();
    TVEditorFAPM::Sincronizar(tabla);
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    if (editando)
        EditarConEspera(Tabla);
    Pegado = false;
    CargarDocumento();
}

void TEdFAP::SeleccionarCelda(int col, int row, int anterior)
{
    // The key help: the article keys over code and description, the calculator over quantity,
    // price and discount, the plain grid keys elsewhere.
    const int tag = col == 1 || col == 2                        ? 343
                    : col >= ColCantidad && col <= ColDescuento ? 643
                                                                : 43;
    if (TagDe(GridCont) != tag) {
        FijarTag(GridCont, tag);
        if (DM1)
            DM1->MostrarAyudaTeclado();
    }
    TVEditorFAPM::SeleccionarCelda(col, row, anterior);
}

void TEdFAP::FormClose()
{
    {
        const Suspension suspension(this);
        GridCont->OcultarEditor();
        GridPlazos->OcultarEditor();
    }
    // The quantities the document took out count for no other document.
    TotalesArticulo.clear();
    TVEditorFAPM::FormClose();
}

void TEdFAP::BtnCancelarClick()
{
    GridCont->setFocus();
    TVEditorFAPM::BtnCancelarClick();
}

void TEdFAP::keyPressEvent(QKeyEvent *event)
{
    if (TeclaVista(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier) &&
        PageControl1->isEnabled()) {
        int siguiente = (PageControl1->currentIndex() + 1) % PageControl1->count();
        if (!PageControl1->isTabEnabled(siguiente))
            siguiente = 0;
        PageControl1->setCurrentIndex(siguiente);
        if (EditNUMERO->isEnabled())
            (siguiente == 0 ? static_cast<QWidget *>(EditNUMERO) : EditAGENTE)->setFocus();
        event->accept();
        return;
    }
    TVEditorFAPM::keyPressEvent(event);
}
