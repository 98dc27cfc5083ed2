/*
 * Runs the five-page wizard that prepares form 347 and exports its file. IniciarModelo fills the
 * first page; BtnSiguienteClick and BtnAnteriorClick store what the current page holds and call
 * Entrar, which shows the next one and sets its buttons. The parties live in lista_, computed on
 * entering the names page when the year has changed, and edited first by name in the grid and then
 * one by one in a single form. Grid row i + 1, combo entry i and lista_[i] are the same party, and
 * seleccionado_ tells whose data the form holds. ExportarModelo finally hands declarant and list
 * to the file writer.
 */
#include "taxforms/vorm347/vm347.h"

#include "core/basico.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/common/paginasanual.h"
#include "taxforms/common/registro.h"
#include "taxforms/vorm347/declarados.h"
#include "taxforms/vorm347/fichero347.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The section of the company's settings from which IniciarModelo reads the delegation, the
// telephone and the contact. GuardarContacto does not pass this name on, so changing it here does
// not change where the contact is written.
const QString Seccion = QStringLiteral("Zareroz");
// Being references, these two only bind here and read the text when used, so they do not depend on
// the base class's constants being initialised before this unit's.
const QString &Siguiente = TAsistenteAnual::Siguiente;
const QString &Terminar = TAsistenteAnual::Terminar;

using RejillaNombres = TRejillaNombres;

} // namespace

TVM347::TVM347(QWidget *parent)
        : TAsistenteAnual(QStringLiteral("VM347"), QStringLiteral("Modelo 347"), parent)
{
    Montar(
        [this] {
            // The order of these calls gives the pages their indices 0 to 4, which Entrar, the two
            // navigation methods and the tests of currentIndex() use as plain numbers. A page
            // inserted here shifts all of them.
            Notebook1->addWidget(CrearPagina1());
            Notebook1->addWidget(CrearPagina2());
            Notebook1->addWidget(CrearPagina3());
            Notebook1->addWidget(CrearPagina4());
            Notebook1->addWidget(CrearPagina5());
        },
        0, QSize(760, 600));
}

TVM347::~TVM347() = default;

QWidget *TVM347::CrearPagina1()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[0] = TituloAnual(QStringLiteral(" 1. Especificar datos generales"), p);
    v->addWidget(Cabecera[0]);
    auto *f = new QFormLayout;
    LabelDeclarante = new QLabel(p);
    LabelDeclarante->setObjectName(QStringLiteral("LabelDeclarante"));
    LabelCIF = new QLabel(p);
    LabelCIF->setObjectName(QStringLiteral("LabelCIF"));
    LabelMoneda = new QLabel(QStringLiteral("Euros"), p);
    LabelMoneda->setObjectName(QStringLiteral("LabelMoneda"));
    EditEjercicio = EditAnual(p, "EditEjercicio", 4, TFiltroTeclas::ftDigitos);
    // This is the declarant's own representative, which goes into the type 1 record; the
    // representative of a party is EditNIFRepDeclarado on the data page.
    EditNIFRep = EditAnual(p, "EditNIFRep", 9, TFiltroTeclas::ftNIF);
    f->addRow(QStringLiteral("Declarante:"), LabelDeclarante);
    f->addRow(QStringLiteral("CIF:"), LabelCIF);
    f->addRow(QStringLiteral("Moneda:"), LabelMoneda);
    f->addRow(EtiquetaAnual(QStringLiteral("&Ejercicio:"), EditEjercicio, p), EditEjercicio);
    f->addRow(EtiquetaAnual(QStringLiteral("&NIF del representante legal:"), EditNIFRep, p),
              EditNIFRep);
    v->addLayout(f);
    v->addWidget(DatosAdicionales(p));
    v->addWidget(NotaAnual(QStringLiteral("Para imprimir se empleará Acrobat Reader."), p));
    v->addWidget(NotaAnual(QStringLiteral("Tenga presente que la AEAT sólo admite modelos impresos "
                                          "con impresoras láser o de tinta de al menos 300 ppp. Si "
                                          "dispone de modo económico o impresión a ambas caras, "
                                          "desactívelos. Emplee papel A4 en vertical."),
                           p));
    v->addWidget(
        NotaAnual(QStringLiteral("Los datos que usted introduzca en esta ventana no se "
                                 "almacenan. Tampoco se conservan para la siguiente ocasión "
                                 "en que la abra."),
                  p));
    v->addStretch();
    // These boxes decide whether the page can be left. The representative's NIF is not among them
    // because it may stay empty. The loop needs the boxes to exist, so it stays after the call to
    // DatosAdicionales.
    for (QLineEdit *e : {EditEjercicio, EditTelefono, EditPersona, EditPresentacion})
        connect(e, &QLineEdit::textChanged, this, &TVM347::ValidaPaso1);
    return p;
}

QWidget *TVM347::CrearPagina2()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[1] = TituloAnual(QStringLiteral(" 2. Edición de los nombres"), p);
    Cabecera[1]->setObjectName(QStringLiteral("Cabecera2"));
    v->addWidget(Cabecera[1]);
    v->addWidget(GrupoNombres(QStringLiteral("Declarante y declarados"), p), 1);
    // The four buttons belong to the names group, so they are connected only after GrupoNombres
    // has been called.
    connect(BtnIzq, &QPushButton::clicked, this, &TVM347::BtnIzqClick);
    connect(BtnDer, &QPushButton::clicked, this, &TVM347::BtnDerClick);
    connect(BtnMas, &QPushButton::clicked, this, &TVM347::BtnMasClick);
    connect(BtnMenos, &QPushButton::clicked, this, &TVM347::BtnMenosClick);
    return p;
}

QWidget *TVM347::CrearPagina3()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[2] = TituloAnual(QStringLiteral(" 3. Rellenar los datos"), p);
    v->addWidget(Cabecera[2]);
    auto *g = new QGridLayout;
    ComboDeclarado = ComboAnual(p, "ComboDeclarado", {});
    EditNIF = EditAnual(p, "EditNIF", 9, TFiltroTeclas::ftNIF);
    EditNIFRepDeclarado = EditAnual(p, "EditNIFRepDeclarado", 9, TFiltroTeclas::ftNIF);
    ComboProvincia = ComboAnual(p, "ComboProvincia", ListaProvincias347());
    ComboClave = ComboAnual(p, "ComboClave",
                            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                             QStringLiteral("G")});
    EditImporte = ImporteAnual(p, "EditImporte");
    // The yearly amount is the sum of the quarters, kept by EditImporte1TChange; it can be neither
    // typed nor reached with the tab key.
    EditImporte->setReadOnly(true);
    EditImporte->setFocusPolicy(Qt::NoFocus);
    const char *trimestres[4] = {"EditImporte1T", "EditImporte2T", "EditImporte3T",
                                 "EditImporte4T"};
    const QString rotulos[4] = {QStringLiteral("&1.er trimestre"), QStringLiteral("&2.º trimestre"),
                                QStringLiteral("&3.er trimestre"),
                                QStringLiteral("&4.º trimestre")};
    CheckSeguro = new QCheckBox(QStringLiteral("&Operación seguro"), p);
    CheckSeguro->setObjectName(QStringLiteral("CheckSeguro"));
    CheckLocal = new QCheckBox(QStringLiteral("Arr&endamiento local"), p);
    CheckLocal->setObjectName(QStringLiteral("CheckLocal"));
    g->addWidget(EtiquetaAnual(QStringLiteral("&Declarado"), ComboDeclarado, p), 0, 0);
    g->addWidget(ComboDeclarado, 0, 1, 1, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("&NIF Declarado"), EditNIF, p), 1, 0);
    g->addWidget(EditNIF, 1, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("N&IF Represent."), EditNIFRepDeclarado, p), 1, 2);
    g->addWidget(EditNIFRepDeclarado, 1, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("&Provincia"), ComboProvincia, p), 2, 0);
    g->addWidget(ComboProvincia, 2, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("C&lave"), ComboClave, p), 2, 2);
    g->addWidget(ComboClave, 2, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("Importe operaciones"), EditImporte, p), 3, 0);
    g->addWidget(EditImporte, 3, 1);
    g->addWidget(CheckSeguro, 3, 2);
    g->addWidget(CheckLocal, 3, 3);
    for (int t = 0; t < 4; ++t) {
        EditTrimestre[t] = ImporteAnual(p, trimestres[t]);
        // Two quarters per row, each with its label to the left: the fourth, t = 3, has its label
        // in row 5, column 2, and its box in column 3.
        g->addWidget(EtiquetaAnual(rotulos[t], EditTrimestre[t], p), 4 + t / 2, (t % 2) * 2);
        g->addWidget(EditTrimestre[t], 4 + t / 2, (t % 2) * 2 + 1);
        connect(EditTrimestre[t], &QLineEdit::textChanged, this, &TVM347::EditImporte1TChange);
    }
    v->addLayout(g);

    GroupInmueble = new QGroupBox(QStringLiteral("Datos del inmueble"), p);
    GroupInmueble->setObjectName(QStringLiteral("GroupInmueble"));
    auto *gi = new QGridLayout(GroupInmueble);
    QWidget *i = GroupInmueble;
    ComboSituacion = ComboAnual(i, "ComboSituacion", ListaSituaciones347());
    EditReferencia = EditAnual(i, "EditReferencia", 25, TFiltroTeclas::ftEntidad);
    ComboVia = ComboAnual(i, "ComboVia", ListaTiposVia347());
    EditVia = EditAnual(i, "EditVia", 50, TFiltroTeclas::ftPersona);
    EditTipoNum = EditAnual(i, "EditTipoNum", 3, TFiltroTeclas::ftEntidad);
    EditNumero = new TDLLNum(i);
    EditNumero->setObjectName(QStringLiteral("EditNumero"));
    EditNumero->setEntero(true);
    EditNumero->setMoneda(moNinguna);
    EditNumero->setNegativo(false);
    EditNumero->setMaxLength(6);
    EditCalNum = EditAnual(i, "EditCalNum", 3, TFiltroTeclas::ftEntidad);
    EditBloque = EditAnual(i, "EditBloque", 3, TFiltroTeclas::ftEntidad);
    EditPortal = EditAnual(i, "EditPortal", 3, TFiltroTeclas::ftEntidad);
    EditEscalera = EditAnual(i, "EditEscalera", 3, TFiltroTeclas::ftEntidad);
    EditPiso = EditAnual(i, "EditPiso", 3, TFiltroTeclas::ftEntidad);
    EditPuerta = EditAnual(i, "EditPuerta", 3, TFiltroTeclas::ftEntidad);
    EditComplemento = EditAnual(i, "EditComplemento", 40, TFiltroTeclas::ftEntidad);
    EditLocalidad = EditAnual(i, "EditLocalidad", 30, TFiltroTeclas::ftPersona);
    EditMunicipio = EditAnual(i, "EditMunicipio", 30, TFiltroTeclas::ftPersona);
    ComboProvInmueble = ComboAnual(i, "ComboProvInmueble", ListaProvincias347());
    EditCodMunicipio = EditAnual(i, "EditCodMunicipio", 5, TFiltroTeclas::ftEntidad);
    EditCodPostal = EditAnual(i, "EditCodPostal", 5, TFiltroTeclas::ftEntidad);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Si&tuación"), ComboSituacion, i), 0, 0);
    gi->addWidget(ComboSituacion, 0, 1, 1, 7);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Re&ferencia catastral"), EditReferencia, i), 1, 0);
    gi->addWidget(EditReferencia, 1, 1, 1, 3);
    gi->addWidget(EtiquetaAnual(QStringLiteral("S.&G."), ComboVia, i), 1, 4);
    gi->addWidget(ComboVia, 1, 5);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Nom&bre de la vía pública"), EditVia, i), 2, 0);
    gi->addWidget(EditVia, 2, 1, 1, 7);
    const std::pair<QString, QWidget *> pequenos[] = {
        {QStringLiteral("Tipo num."), EditTipoNum}, {QStringLiteral("Núme&ro"), EditNumero},
        {QStringLiteral("Cal. num."), EditCalNum},  {QStringLiteral("Bloque"), EditBloque},
        {QStringLiteral("Portal"), EditPortal},     {QStringLiteral("Es&c."), EditEscalera},
        {QStringLiteral("Piso"), EditPiso},         {QStringLiteral("Pta."), EditPuerta}};
    int n = 0;
    for (const auto &[rotulo, w] : pequenos) {
        // Four small boxes per row, in rows 3 and 5: the sixth, n = 5, has its label at row 3 + 1
        // * 2 = 5, column 2. The factor 2 leaves rows 4 and 6 empty, and the next field starts at
        // row 7.
        gi->addWidget(EtiquetaAnual(rotulo, w, i), 3 + n / 4 * 2, n % 4 * 2);
        gi->addWidget(w, 3 + n / 4 * 2, n % 4 * 2 + 1);
        ++n;
    }
    gi->addWidget(EtiquetaAnual(QStringLiteral("Complemento"), EditComplemento, i), 7, 0);
    gi->addWidget(EditComplemento, 7, 1, 1, 7);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Localidad o población"), EditLocalidad, i), 8, 0);
    gi->addWidget(EditLocalidad, 8, 1, 1, 3);
    gi->addWidget(EtiquetaAnual(QStringLiteral("&Municipio"), EditMunicipio, i), 8, 4);
    gi->addWidget(EditMunicipio, 8, 5, 1, 3);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Pro&vincia"), ComboProvInmueble, i), 9, 0);
    gi->addWidget(ComboProvInmueble, 9, 1, 1, 3);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Cod. municipio"), EditCodMunicipio, i), 9, 4);
    gi->addWidget(EditCodMunicipio, 9, 5);
    gi->addWidget(EtiquetaAnual(QStringLiteral("Cod. postal"), EditCodPostal, i), 9, 6);
    gi->addWidget(EditCodPostal, 9, 7);
    v->addWidget(GroupInmueble);
    v->addWidget(
        NotaAnual(QStringLiteral("El modelo 347 puede requerir más información de la que "
                                 "dispone Quantoria. Deberá seleccionar a los declarados uno a "
                                 "uno y completar dicha información (o incluso corregirla si "
                                 "la cree equivocada)."),
                  p));
    v->addStretch();
    // activated is emitted only when the user picks an entry, not by setCurrentIndex. Code that
    // changes the entry must therefore call ComboDeclaradoClick itself, as CalcularDeclarados
    // does.
    connect(ComboDeclarado, &QComboBox::activated, this, &TVM347::ComboDeclaradoClick);
    // Insurance and business rent exclude each other. Unticking the other box emits its toggled
    // signal too, but with false, so the two handlers do not chase each other.
    connect(CheckSeguro, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckLocal->setChecked(false);
    });
    connect(CheckLocal, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckSeguro->setChecked(false);
        ValidaInmueble();
    });
    // Unlike activated, this signal also comes when MostrarDeclarado sets the key, so the property
    // group follows both the user and the code.
    connect(ComboClave, &QComboBox::currentIndexChanged, this, &TVM347::ValidaInmueble);
    GroupInmueble->setVisible(false);
    return p;
}

QWidget *TVM347::CrearPagina4()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[3] = TituloAnual(QStringLiteral(" 4. Operaciones a realizar"), p);
    v->addWidget(Cabecera[3]);
    v->addWidget(new QLabel(
        QStringLiteral("Seleccione la operación u operaciones que desea realizar con los "
                       "resultados:"),
        p));
    CheckImp = new QCheckBox(QStringLiteral("&Imprimir"), p);
    CheckImp->setObjectName(QStringLiteral("CheckImp"));
    // Printing cannot be chosen, so the export box alone decides whether the wizard goes on to the
    // folder page or ends on this one.
    CheckImp->setEnabled(false);
    CheckExp = new QCheckBox(QStringLiteral("&Exportar datos para el programa de la AEAT"), p);
    CheckExp->setObjectName(QStringLiteral("CheckExp"));
    // Ticked before the connections below are made, so CheckImpExpClick does not run while the
    // page is being built.
    CheckExp->setChecked(true);
    v->addWidget(CheckImp);
    v->addWidget(CheckExp);
    v->addStretch();
    connect(CheckImp, &QCheckBox::toggled, this, &TVM347::CheckImpExpClick);
    connect(CheckExp, &QCheckBox::toggled, this, &TVM347::CheckImpExpClick);
    return p;
}

QWidget *TVM347::CrearPagina5()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[4] = TituloAnual(QStringLiteral(" 5. Crear el archivo"), p);
    v->addWidget(Cabecera[4]);
    DirTree = CrearArbolCarpetas(p);
    v->addWidget(EtiquetaAnual(QStringLiteral("Seleccione la &carpeta de destino:"), DirTree, p));
    v->addWidget(DirTree, 1);
    LabelFichero = new QLabel(p);
    LabelFichero->setObjectName(QStringLiteral("LabelFichero"));
    LabelFichero->setWordWrap(true);
    v->addWidget(LabelFichero);
    // A Qt view gets a new selection model when a model is set on it, so the tree must have its
    // model before this connection; one set later would leave the label and the button without
    // updates.
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVM347::DirTreeDirChange);
    return p;
}

// Loads what the wizard knows about the company and opens on the first page. The companies table
// is read before any box is filled, and an error from it is not caught here but reaches the
// caller.
void TVM347::IniciarModelo(const QString &raiz, const QString &empresa, int actividad, int sueldos,
                           int alquileres, int seguridadSocial)
{
    raiz_ = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    empresa_ = empresa;
    // The activity becomes the digit that ends its table names, held within 1 to 3: 0 gives "1"
    // and 7 gives "3".
    actividad_ = QChar(u'0' + char16_t(std::clamp(actividad, 1, 3)));
    sueldos_ = sueldos;
    alquileres_ = alquileres;
    seguridadSocial_ = seguridadSocial;
    {
        db::Table t;
        t.open(raiz_, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        if (t.findKey({empresa})) {
            nifDeclarante_ = LimpiarNIF(t.fieldByName(QStringLiteral("CIF")).asString());
            nombreDeclarante_ = FiltroNombrePorNIF(
                nifDeclarante_, t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed());
            provinciaDeclarante_ =
                ProvinciaDeCodigoPostal(t.fieldByName(QStringLiteral("CIUDAD")).asString());
        } else {
            // With an unknown company code only the province gets a default; the name and the NIF
            // are left as they were.
            provinciaDeclarante_ = QStringLiteral("01");
        }
    }
    EditPresentacion->setText(FechaATexto(Hoy()));
    // FicheroEmpresaIni() takes no argument that names the company, so the folder is put in
    // DirDatos first. Keep the two lines in this order.
    DirDatos = raiz_ + empresa_ + QLatin1Char('/');
    ficheroIni_ = FicheroEmpresaIni();
    if (QFileInfo::exists(ficheroIni_)) {
        text::IniFile ini(ficheroIni_);
        if (ini.sectionExists(Seccion)) {
            // A delegation in the settings takes precedence over the province derived from the
            // company's town. It is the province given to parties added by hand.
            provinciaDeclarante_ =
                ini.readString(Seccion, QStringLiteral("Delegación"), provinciaDeclarante_).left(2);
            EditTelefono->setText(ini.readString(Seccion, QStringLiteral("Teléfono")));
            EditPersona->setText(ini.readString(Seccion, QStringLiteral("Contacto")));
        }
    }
    LabelDeclarante->setText(nombreDeclarante_);
    LabelCIF->setText(nifDeclarante_);
    LabelMoneda->setText(QStringLiteral("Euros"));
    // The form declares a finished year, so the year before the current one is proposed: 2023 when
    // opened during 2024.
    EditEjercicio->setText(QString::number(Hoy().year() - 1));
    Entrar(0);
}

int TVM347::Ano() const { return AnoDeTexto(EditEjercicio->text()); }

QString TVM347::Carpeta() const { return CarpetaSeleccionada(DirTree); }

// Enables the next button only with a year of four characters that is at least 1, a telephone of
// exactly nine, some contact person and a date of ten. The button is shared by all the pages, so a
// text change that arrives while another page is shown must leave it alone.
void TVM347::ValidaPaso1()
{
    if (Notebook1->currentIndex() != 0)
        return;
    BtnSiguiente->setEnabled(EditEjercicio->text().size() == 4 && Ano() >= 1 &&
                             EditTelefono->text().size() == 9 && !EditPersona->text().isEmpty() &&
                             EditPresentacion->text().size() == 10);
}

// Applies to the boxes the same test as TDeclarado::ConInmueble(), which decides on the property
// record; the two must change together. Hiding the group does not clear its boxes, so their values
// return if the key or the mark is restored.
void TVM347::ValidaInmueble()
{
    GroupInmueble->setVisible(ComboClave->currentText() == QLatin1String("B") &&
                              CheckLocal->isChecked());
}

void TVM347::CheckImpExpClick()
{
    if (Notebook1->currentIndex() != 3)
        return;
    BtnSiguiente->setEnabled(CheckImp->isChecked() || CheckExp->isChecked());
    // Without the export there is no folder page to go to, so this page becomes the last one and
    // the button says so.
    BtnSiguiente->setText(CheckExp->isChecked() ? Siguiente : Terminar);
}

void TVM347::DirTreeDirChange()
{
    const QString carpeta = Carpeta();
    LabelFichero->setText(carpeta.isEmpty() ? QString()
                                            : QStringLiteral("Se creará el archivo \"%1\" en la "
                                                             "carpeta \"%2\"")
                                                  .arg(NombreFichero347(Ano()), carpeta));
    // The label is refreshed on any page, the button only on this one. Choosing another folder
    // also enables the button again after a successful export has disabled it.
    if (Notebook1->currentIndex() == 4)
        BtnSiguiente->setEnabled(!carpeta.isEmpty());
}

// Runs on each change of a quarter, typed or set by code. Rounding the sum to cents removes the
// residue that adding doubles can leave.
void TVM347::EditImporte1TChange()
{
    double suma = 0;
    for (TDLLNum *t : EditTrimestre)
        suma += t->Valor();
    EditImporte->AsignarValor(RedondearImporte(moEuros, suma));
}

// Shows a page and brings its buttons into line. The index is set first because ValidaPaso1,
// CheckImpExpClick and DirTreeDirChange do nothing to the button unless their own page is current.
// The button text is reset before the switch, so that pages 3 and 4 can replace it.
void TVM347::Entrar(int pagina)
{
    Notebook1->setCurrentIndex(pagina);
    BtnAnterior->setEnabled(pagina > 0);
    BtnSiguiente->setText(Siguiente);
    switch (pagina) {
    case 0:
        ValidaPaso1();
        EditEjercicio->setFocus();
        break;
    case 1:
        // The list is computed again only if the year differs from the one it was made for. Going
        // back and forth with the same year therefore keeps names, amounts and added parties;
        // changing the year discards them.
        if (Ano() != anoCalculado_)
            CalcularDeclarados();
        else
            BtnSiguiente->setEnabled(!lista_.isEmpty());
        break;
    case 2:
        BtnSiguiente->setEnabled(true);
        // The form is filled again from the list, since the parties may have been added, removed
        // or renamed on the page before.
        MostrarDeclarado(seleccionado_);
        ComboDeclarado->setFocus();
        break;
    case 3:
        CheckImpExpClick();
        break;
    case 4:
        BtnSiguiente->setText(Terminar);
        DirTreeDirChange();
        DirTree->setFocus();
        break;
    default:
        break;
    }
}

// Replaces the list with the parties of the year in the box and fills the grid and the combo from
// it. All state is emptied first, so after a failure the list is empty, the next button is
// disabled and anoCalculado_ is -1, which makes the next entry to the page try again.
void TVM347::CalcularDeclarados()
{
    lista_.clear();
    // With no party selected, the call to ComboDeclaradoClick at the end saves nothing; otherwise
    // it would write the form's old contents over the new first party.
    seleccionado_ = -1;
    anoCalculado_ = -1;
    StringGrid1->setRowCount(0);
    ComboDeclarado->clear();
    BtnSiguiente->setEnabled(false);
    GroupDeclarados->setVisible(false);
    Cabecera[1]->setText(QStringLiteral(" 2. Calculando... espere"));
    RojoAnual(Cabecera[1], true);
    // The computation below blocks the event loop, so the notice has to be painted at once; an
    // ordinary update would wait until the work was over.
    Cabecera[1]->repaint();
    const int ano = Ano();
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Its destructor restores the cursor when the block is left, whether the computation
        // returns or throws.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        TParametros347 p;
        p.CarpetaEmpresa = raiz_ + empresa_ + QLatin1Char('/');
        p.Actividad = actividad_;
        p.Ano = ano;
        p.EpigrafeSueldos = sueldos_;
        p.EpigrafeAlquileres = alquileres_;
        p.EpigrafeSeguridadSocial = seguridadSocial_;
        try {
            // The leading :: picks the free function of declarados.h; without it the name would
            // mean this method.
            lista_ = ::CalcularDeclarados(p);
        } catch (const db::EngineError &e) {
            Cabecera[1]->setText(QStringLiteral(" 2. No se han podido calcular los declarados"));
            MostrarError(e.message());
            return;
        }
    }
    // Set before the test for an empty list, so a year without parties counts as computed and is
    // not read again each time the page is entered.
    anoCalculado_ = ano;
    if (lista_.isEmpty()) {
        // The limit is kept in cents: 300506 / 100.0 is shown as 3005,06.
        Cabecera[1]->setText(QStringLiteral(" En el %1 no hay operaciones de más de %2")
                                 .arg(ano)
                                 .arg(FormatoImporte(moEuros, UmbralCentimos347 / 100.0)));
        return;
    }
    Cabecera[1]->setText(QStringLiteral(" 2. Edición de los nombres"));
    RojoAnual(Cabecera[1], false);
    GroupDeclarados->setVisible(true);
    // Row 0 is the declarant, so three parties need four rows. The table takes ownership of the
    // items given to it.
    StringGrid1->setRowCount(int(lista_.size()) + 1);
    StringGrid1->setItem(0, 0, new QTableWidgetItem(nombreDeclarante_));
    for (int i = 0; i < lista_.size(); ++i) {
        StringGrid1->setItem(i + 1, 0, new QTableWidgetItem(lista_[i].Nombre()));
        ComboDeclarado->addItem(lista_[i].Nombre());
    }
    StringGrid1->setCurrentCell(0, 0);
    ComboDeclarado->setCurrentIndex(0);
    // Called by hand because setCurrentIndex does not emit activated; it makes party 0 the
    // selected one and fills the form.
    ComboDeclaradoClick();
    BtnSiguiente->setEnabled(true);
    StringGrid1->setFocus();
}

// Copies the names of the grid into the list and the combo when the names page is left forwards.
// On going back it is not called, and the edits simply stay in the grid.
void TVM347::AplicarNombres()
{
    // A name still being typed is not in its cell yet; closing the editor first lets the loop read
    // it.
    static_cast<RejillaNombres *>(StringGrid1)->CerrarEditor();
    auto texto = [this](int fila) {
        const QTableWidgetItem *i = StringGrid1->item(fila, 0);
        return i ? i->text() : QString();
    };
    nombreDeclarante_ = texto(0);
    const int seleccion = ComboDeclarado->currentIndex();
    for (int i = 0; i < lista_.size(); ++i) {
        // Only the name is replaced. The key letter is taken from the old text, so a letter
        // changed on the data page survives a return to this one.
        lista_[i].Clave = lista_[i].Letra() + texto(i + 1);
        if (i < ComboDeclarado->count())
            ComboDeclarado->setItemText(i, texto(i + 1));
    }
    ComboDeclarado->setCurrentIndex(seleccion);
}

// Copies the form into one party. An index outside the list, such as the -1 of "none selected",
// does nothing, so callers need not test it. The texts are cut to the widths their fields have in
// the file.
void TVM347::GuardarDeclarado(int indice)
{
    if (indice < 0 || indice >= lista_.size())
        return;
    TDeclarado &d = lista_[indice];
    TCifras &c = d.Cifras;
    c.NIF = EditNIF->text().left(9);
    c.NIFRepresentante = EditNIFRepDeclarado->text().left(9);
    // A code missing from the list shows as no selection, index -1; the stored code is then kept
    // instead of being overwritten.
    if (ComboProvincia->currentIndex() >= 0)
        c.Provincia = CodigoDeProvincia347(ComboProvincia->currentIndex());
    if (ComboClave->currentIndex() >= 0)
        d.Clave = ComboClave->currentText().at(0) + d.Nombre();
    // Rounded and not truncated: 0.29 * 100 is slightly below 29 in a double, and a plain cast
    // would give 28 cents.
    c.Total = RedondearEntero(EditImporte->Valor() * 100);
    for (int t = 0; t < 4; ++t)
        c.Trimestres[size_t(t)] = RedondearEntero(EditTrimestre[t]->Valor() * 100);
    c.Seguro = CheckSeguro->isChecked();
    c.Arrendamiento = CheckLocal->isChecked();
    c.Situacion = std::max(0, ComboSituacion->currentIndex());
    c.ReferenciaCatastral = EditReferencia->text().left(25);
    c.TipoVia = std::max(0, ComboVia->currentIndex());
    c.NombreVia = EditVia->text().left(50);
    c.TipoNumeracion = EditTipoNum->text().left(3);
    // The limit lies above the 99999 that the file's field can hold, so a larger number reaches
    // the export and is refused there by name instead of being lowered here without notice.
    c.Numero = int(std::clamp<qint64>(RedondearEntero(EditNumero->Valor()), 0, 999999));
    c.CalificadorNumero = EditCalNum->text().left(3);
    c.Bloque = EditBloque->text().left(3);
    c.Portal = EditPortal->text().left(3);
    c.Escalera = EditEscalera->text().left(3);
    c.Piso = EditPiso->text().left(3);
    c.Puerta = EditPuerta->text().left(3);
    c.Complemento = EditComplemento->text().left(40);
    c.Localidad = EditLocalidad->text().left(30);
    c.Municipio = EditMunicipio->text().left(30);
    if (ComboProvInmueble->currentIndex() >= 0)
        c.ProvinciaInmueble = CodigoDeProvincia347(ComboProvInmueble->currentIndex());
    c.CodigoMunicipio = EditCodMunicipio->text().left(5);
    c.CodigoPostal = EditCodPostal->text().left(5);
}

// Fills the form from one party, the counterpart of GuardarDeclarado. It does not store what the
// form held before, so pending edits must have been saved by the caller.
void TVM347::MostrarDeclarado(int indice)
{
    if (indice < 0 || indice >= lista_.size())
        return;
    mostrando_ = true;
    const TDeclarado &d = lista_[indice];
    const TCifras &c = d.Cifras;
    EditNIF->setText(c.NIF);
    EditNIFRepDeclarado->setText(c.NIFRepresentante);
    ComboProvincia->setCurrentIndex(IndiceDeProvincia347(c.Provincia));
    // The letters "A" to "G" map to 0 to 6, "B" being 66 - 65 = 1; a letter outside them is
    // brought to the nearest end.
    ComboClave->setCurrentIndex(std::clamp(int(d.Letra().unicode() - u'A'), 0, 6));
    for (int t = 0; t < 4; ++t)
        EditTrimestre[t]->AsignarValor(double(c.Trimestres[size_t(t)]) / 100.0);
    // Must come after the quarters: each of them that changes makes EditImporte1TChange rewrite
    // this box, at first from a mixture of the old party's quarters and the new one's.
    EditImporte->AsignarValor(double(c.Total) / 100.0);
    CheckSeguro->setChecked(c.Seguro);
    CheckLocal->setChecked(c.Arrendamiento);
    ComboSituacion->setCurrentIndex(std::clamp(c.Situacion, 0, 4));
    EditReferencia->setText(c.ReferenciaCatastral);
    ComboVia->setCurrentIndex(c.TipoVia);
    EditVia->setText(c.NombreVia);
    EditTipoNum->setText(c.TipoNumeracion);
    EditNumero->AsignarValor(c.Numero);
    EditCalNum->setText(c.CalificadorNumero);
    EditBloque->setText(c.Bloque);
    EditPortal->setText(c.Portal);
    EditEscalera->setText(c.Escalera);
    EditPiso->setText(c.Piso);
    EditPuerta->setText(c.Puerta);
    EditComplemento->setText(c.Complemento);
    EditLocalidad->setText(c.Localidad);
    EditMunicipio->setText(c.Municipio);
    ComboProvInmueble->setCurrentIndex(IndiceDeProvincia347(c.ProvinciaInmueble));
    EditCodMunicipio->setText(c.CodigoMunicipio);
    EditCodPostal->setText(c.CodigoPostal);
    ValidaInmueble();
    mostrando_ = false;
}

// Changes the party in the form. The order matters: the boxes still belong to the party in
// seleccionado_ while the combo already names the new one. Going from party 0 to party 2 first
// stores the form in lista_[0] and then shows lista_[2].
void TVM347::ComboDeclaradoClick()
{
    GuardarDeclarado(seleccionado_);
    seleccionado_ = ComboDeclarado->currentIndex();
    MostrarDeclarado(seleccionado_);
}

void TVM347::BtnIzqClick()
{
    DesplazarCeldaNombres(static_cast<RejillaNombres *>(StringGrid1), true);
}

void TVM347::BtnDerClick()
{
    DesplazarCeldaNombres(static_cast<RejillaNombres *>(StringGrid1), false);
}

// Adds a party with key "A", zero amounts and a sample name to be overwritten. It goes to the end
// of the list, not to its sorted place, and the file keeps that order.
void TVM347::BtnMasClick()
{
    static_cast<RejillaNombres *>(StringGrid1)->CerrarEditor();
    const QString nombre = QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE");
    TDeclarado d;
    d.Clave = QLatin1Char('A') + nombre;
    // A delegation that is not two characters long, for instance one left empty in the settings,
    // is replaced by "01".
    d.Cifras.Provincia =
        provinciaDeclarante_.size() == 2 ? provinciaDeclarante_ : QStringLiteral("01");
    d.Cifras.ProvinciaInmueble = d.Cifras.Provincia;
    d.Cifras.TipoVia = TipoViaCalle;
    // The party joins the list before NombreAnadido is called, because the callback passed to it
    // looks up the combo's entry in lista_.
    lista_ << d;
    NombreAnadido(ComboDeclarado, nombre, nombreDeclarante_, [this] { ComboDeclaradoClick(); });
}

// Removes the party of the chosen grid row; a negative row means there is nothing to remove.
void TVM347::BtnMenosClick()
{
    const int fila = FilaNombreAQuitar(QStringLiteral("El declarante no puede ser suprimido."));
    if (fila < 0)
        return;
    // Stores the edits still in the form while the positions in the list are valid.
    ComboDeclaradoClick();
    // The grid counts the declarant as row 0, so row 3 is lista_[2].
    lista_.removeAt(fila - 1);
    // Later parties have moved down by one. If the form still claimed the removed position, the
    // next ComboDeclaradoClick would write the removed party's data over the one that took its
    // place.
    seleccionado_ = -1;
    NombreQuitado(ComboDeclarado, fila, [this] { ComboDeclaradoClick(); });
}

void TVM347::GuardarContacto()
{
    GuardarContactoAnual(ficheroIni_, {{QStringLiteral("Teléfono"), EditTelefono->text()},
                                       {QStringLiteral("Contacto"), EditPersona->text()}});
}

// Stores the current page and moves to the next one. The method can be called without a click, so
// it checks for itself that the button is enabled, which is how each page reports that it may be
// left.
void TVM347::BtnSiguienteClick()
{
    if (!BtnSiguiente->isEnabled())
        return;
    const int pagina = Notebook1->currentIndex();
    switch (pagina) {
    case 0:
        GuardarContacto();
        break;
    case 1:
        AplicarNombres();
        break;
    case 2:
        GuardarDeclarado(seleccionado_);
        break;
    case 3:
        if (!CheckExp->isChecked()) {
            // Without the export the wizard ends here and closes as accepted.
            accept();
            return;
        }
        break;
    case 4:
        // The last page has no successor, so it returns without Entrar. After a success the button
        // is disabled until another folder is chosen or the page is entered again; after a failure
        // it stays enabled for another try.
        if (ExportarModelo())
            BtnSiguiente->setEnabled(false);
        return;
    default:
        return;
    }
    Entrar(pagina + 1);
}

void TVM347::BtnAnteriorClick()
{
    const int pagina = Notebook1->currentIndex();
    if (pagina == 0)
        return;
    // Only the data page needs saving on the way back, because re-entering it fills the form from
    // the list and would lose unsaved changes.
    if (pagina == 2)
        GuardarDeclarado(seleccionado_);
    Entrar(pagina - 1);
}

// Gathers the declarant's data, writes the file and tells the user the result. False means that an
// error has already been shown.
bool TVM347::ExportarModelo()
{
    // Leaving the data page has stored this party already; doing it again repeats the same values,
    // and it covers a call that did not pass through the buttons.
    GuardarDeclarado(seleccionado_);
    const QString carpeta = Carpeta();
    const QString nombre = NombreFichero347(Ano());
    TDeclarante347 d;
    d.Ano = Ano();
    d.NIF = nifDeclarante_;
    d.Nombre = nombreDeclarante_;
    d.Telefono = EditTelefono->text();
    d.Contacto = EditPersona->text();
    d.NIFRepresentante = EditNIFRep->text();
    QString error;
    // With no folder the writer is not called at all, so error is still empty and the message has
    // to be supplied here.
    if (carpeta.isEmpty() ||
        !EscribirFichero347(carpeta + QLatin1Char('/') + nombre, d, lista_, true, &error)) {
        MostrarErrorExportacion(carpeta.isEmpty() ? QStringLiteral("No se ha elegido la carpeta.")
                                                  : error);
        return false;
    }
    MostrarInformacion(MensajeExportacionAnual(carpeta, nombre));
    return true;
}
