/*
 * Raises or lowers article prices by a percentage, as a printed trial or as a real write to
 * ARTICULO. The dialog turns its controls into one TCambioPrecios holding the percentage, the
 * ticked tariffs and the selection. From there the path splits: TLModPre walks the selection and
 * prints what NuevoPrecio gives, while FijarPrecios gathers the selected records and then edits
 * them one by one inside a write group. One index, 0 to 3, ties together the headings, check
 * boxes, fields and columns of a tariff. The listing needs PrepararDatos before its rows and HTML,
 * since that step arranges the columns and opens the table.
 */
#include "listings/modpre.h"

#include "core/basico.h"
#include "core/bitbtnmenu.h"
#include "core/bloqueored.h"
#include "core/cursorespera.h"
#include "core/editbase.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/reparacion.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "masters/varticulos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"
#include "platform/report/page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Same order as CamposTarifa and Cambiar, because one index runs through all three.
const char *const kCabeceras[4] = {"Compra", "Tarifa 1", "Tarifa 2", "Tarifa 3"};
constexpr double kAnchoColumna = 20; // mm a tariff column takes, and moves left when one is off

// The text of a price as the program writes a number: the shortest that reads back the same (15
// significant digits), with the decimal comma.
QString TextoPrecio(double valor) { return QString::number(valor, 'g', 15).replace(u'.', u','); }

// The text shortened with a trailing "..." until it fits the width (mm) in the font.
QString Recortar(const QString &texto, const QFont &fuente, double ancho)
{
    // A text that fits keeps its full length; the dots appear just when something was cut.
    if (report::textWidth(fuente, texto) <= ancho)
        return texto;
    // Drops one character at a time from the end, so the first text that fits is the longest one.
    // Trimming avoids a blank before the dots.
    for (qsizetype n = texto.size() - 1; n > 0; --n) {
        const QString corto = texto.left(n).trimmed() + QStringLiteral("...");
        if (report::textWidth(fuente, corto) <= ancho)
            return corto;
    }
    // Reached when not even one character fits with the dots; they are returned even if wider than
    // the column.
    return QStringLiteral("...");
}

} // namespace

// Compares before rounding and rounds afterwards, so 0.01 + 10 % (0.011) returns true with nuevo
// back at 0.01. On false, nuevo holds the old price.
bool NuevoPrecio(double anterior, double porcentaje, double &nuevo)
{
    // 0 % skips the multiplication, so the old value comes back bit for bit and the comparison
    // below is exact.
    nuevo = porcentaje == 0 ? anterior : anterior * (1 + porcentaje / 100);
    if (nuevo == anterior)
        return false;
    // 3.2 is written with one decimal but counts as two: + 7 % gives 3.424, the scale is 100, and
    // the result is 3.42.
    const int decimales = std::max(2, DecimalesEscritos(TextoPrecio(anterior)));
    const double escala = std::pow(10.0, decimales);
    // The whole part is set aside so that just the fraction is scaled, which keeps the number to
    // round below escala. Truncating towards zero leaves a negative price's fraction negative.
    const double entero = std::trunc(nuevo);
    nuevo = entero + double(RedondearEntero((nuevo - entero) * escala)) / escala;
    return true;
}

// ---- The change ----

TSeleccionArticulos TCambioPrecios::Seleccion() const
{
    TSeleccionArticulos s;
    // The supplier decides the index when both are chosen; the family then goes into Familia as a
    // further condition instead of a range.
    if (!TodosProveedores) {
        s.Indice = TSeleccionArticulos::siProveedor;
        s.Todos = false;
        s.Desde = s.Hasta = NombreProveedor;
        if (!TodasFamilias)
            s.Familia = FamiliaSeleccion(NombreFamilia);
    } else if (!TodasFamilias) {
        s.Indice = TSeleccionArticulos::siFamilia;
        s.Todos = false;
        // Equal ends make the range a single family.
        s.Desde = s.Hasta = FamiliaSeleccion(NombreFamilia);
    }
    return s;
}

bool TCambioPrecios::Completo() const
{
    // A name counts only while its "all" flag is off, so text left in an unused box neither blocks
    // nor permits the change.
    return Porcentaje != 0 &&
           std::any_of(Cambiar.begin(), Cambiar.end(), [](bool b) { return b; }) &&
           !(!TodosProveedores && EnBlanco(NombreProveedor)) &&
           !(!TodasFamilias && EnBlanco(NombreFamilia));
}

// Works in two passes: the selection is walked to its end first, and the records are edited
// afterwards by number, so the writes cannot disturb the walk.
int FijarPrecios(const TCambioPrecios &cambio)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    struct Articulo {
        quint32 registro;
        QString codigo;
    };
    // Holds no prices: those are read again once each record is being edited.
    QList<Articulo> articulos;
    {
        // Lives in its own block so that the selection is finished with the table before the table
        // is moved about by record number.
        TSelArticulos seleccion(t, cambio.Seleccion());
        const db::Field &codigo = t.fieldByName(QStringLiteral("CODIGO"));
        for (bool hay = seleccion.Primero(); hay; hay = seleccion.Siguiente())
            articulos.append({t.recNo(), codigo.asString()});
    }
    // Leaves before a write group is opened.
    if (articulos.isEmpty())
        return 0;
    // In code order, as every writer of articles takes them.
    std::stable_sort(articulos.begin(), articulos.end(),
                     [](const Articulo &a, const Articulo &b) { return a.codigo < b.codigo; });
    // From here records are fetched by number, so no range should still limit the table.
    t.cancelRange();
    // Looked up once; each pointer then gives the value of whatever record the table stands on.
    std::array<db::Field *, 4> campos{};
    for (int i = 0; i < 4; ++i)
        campos[i] = &t.fieldByName(QString::fromLatin1(CamposTarifa[i]));
    // Opened after the selecting and sorting, so the group spans just the edits. An exception in
    // the loop skips the commit below.
    db::WriteGroup grupo = db::joinOrBeginGroup(t);
    for (const Articulo &a : articulos) {
        if (!IrARegistro(t, a.registro))
            continue; // deleted meanwhile
        EditarConEspera(t);
        // The prices as they stand under the lock: another workstation may have changed them.
        for (int i = 0; i < 4; ++i) {
            double nuevo = 0;
            // An unticked tariff is not even calculated, and a price that stays equal is not
            // assigned.
            if (cambio.Cambiar[i] && NuevoPrecio(campos[i]->asFloat(), cambio.Porcentaje, nuevo))
                campos[i]->setAsFloat(nuevo);
        }
        // Closes the edit begun by EditarConEspera before the loop moves to another record.
        t.post();
    }
    grupo.commit();
    // Counts the articles selected, including those skipped as deleted meanwhile, so 0 comes only
    // from the empty selection above.
    return int(articulos.size());
}

// ---- The simulation ----

TLModPre::TLModPre()
{
    title = QStringLiteral("Modificación de precios (simulacro)");
    TCodigo = Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 28, 5), QStringLiteral("Código"));
    TConcepto = Etiqueta(ColumnHeaderBand1, QRectF(30, 0.5, 78, 5), QStringLiteral("Concepto"));
    Codigo = Etiqueta(DetailBand1, QRectF(0, 0.5, 28, 4.5));
    Concepto = Etiqueta(DetailBand1, QRectF(30, 0.5, 78, 4.5));
    for (int i = 0; i < 4; ++i) {
        // Tariff columns start at 110, 130, 150 and 170 mm. Heading and detail share the same left
        // edge and width, so they stay aligned.
        TCol[i] =
            Etiqueta(ColumnHeaderBand1, QRectF(110 + kAnchoColumna * i, 0.5, kAnchoColumna, 5),
                     QString::fromUtf8(kCabeceras[i]), 1);
        Col[i] =
            Etiqueta(DetailBand1, QRectF(110 + kAnchoColumna * i, 0.5, kAnchoColumna, 4.5), {}, 1);
    }
    for (TQRLabel *l : {TCodigo, TConcepto, TCol[0], TCol[1], TCol[2], TCol[3]})
        l->Font.setBold(true);
    PageFooterBand1->enabled = false;
}

// Once per report: the unticked tariffs lose their column and the ticked ones close up.
void TLModPre::Columnas()
{
    // The moves below are relative to the current position, so a second run would shift the
    // columns again.
    if (!primera_)
        return;
    primera_ = false;
    int apagadas = 0;
    for (int i = 0; i < 4; ++i) {
        if (!Cambio.Cambiar[i]) {
            TCol[i]->enabled = Col[i]->enabled = false;
            ++apagadas;
            continue;
        }
        // Moves by one width per column already switched off: without Compra and Tarifa 2, Tarifa
        // 1 goes from 130 to 110 and Tarifa 3 from 170 to 130.
        for (TQRLabel *l : {TCol[i], Col[i]})
            l->geometry.moveLeft(l->geometry.left() - kAnchoColumna * apagadas);
    }
}

int TLModPre::ColumnasHTML() const
{
    // The 2 stands for the code and description columns, which are printed whatever is ticked.
    return 2 + int(std::count(Cambio.Cambiar.begin(), Cambio.Cambiar.end(), true));
}

bool TLModPre::PrepararDatos()
{
    Columnas();
    const TCambioPrecios &c = Cambio;
    AsignarParametros(QStringLiteral("En ") +
                      (c.TodosProveedores
                           ? Resaltado(QStringLiteral("todos los proveedores"))
                           : QStringLiteral("el proveedor ") + Citado(c.NombreProveedor)) +
                      QStringLiteral(" y ") +
                      (c.TodasFamilias ? Resaltado(QStringLiteral("todas las familias"))
                                       : QStringLiteral("la familia ") + Citado(c.NombreFamilia)) +
                      QStringLiteral(".\nVariación de precio: ") +
                      Resaltado(FormatoCantidad(c.Porcentaje) + u'%') + u'.');
    tabla_ = &AbrirTabla(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    seleccion_ = std::make_unique<TSelArticulos>(*tabla_, c.Seleccion());
    // Leaves the table on the first article, ready for SiguienteFila; false means that nothing was
    // selected.
    return seleccion_->Primero();
}

// Fills the labels from the current article and then steps ahead, so while a row is printed the
// table already stands on the next one.
bool TLModPre::SiguienteFila()
{
    if (!seleccion_ || seleccion_->Fin())
        return false;
    const db::Table &t = *tabla_;
    Codigo->Caption = t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    Concepto->Caption = Recortar(t.fieldByName(QStringLiteral("DESCRIPCIO")).asString().trimmed(),
                                 Concepto->Font, Concepto->geometry.width());
    for (int i = 0; i < 4; ++i) {
        double nuevo = 0;
        // Takes the price from the stored value through the same rule that FijarPrecios uses; an
        // empty caption means unticked or unchanged.
        Col[i]->Caption =
            Cambio.Cambiar[i] &&
                    NuevoPrecio(t.fieldByName(QString::fromLatin1(CamposTarifa[i])).asFloat(),
                                Cambio.Porcentaje, nuevo)
                ? FormatoNumero(moEuros, nuevo)
                : QString();
    }
    // Must follow every field read above, since it moves the table.
    seleccion_->Siguiente();
    return true;
}

QString TLModPre::CabeceraHTML()
{
    // The count comes from Cambiar but the cells below follow enabled, so the two agree only once
    // Columnas has run.
    const int columnas = ColumnasHTML();
    // The description takes what the others leave: with four tariffs there are 6 columns, so it
    // gets 45 %, and 15 + 45 + 4 × 10 makes 100.
    QString html =
        FormatoHTML(QStringLiteral("<TR><TH WIDTH=15%%>%s</TH><TH WIDTH=%s%%>%s</TH>"),
                    {Texto(TCodigo), QString::number(105 - 10 * columnas), Texto(TConcepto)});
    for (int i = 0; i < 4; ++i)
        if (TCol[i]->enabled)
            html += FormatoHTML(QStringLiteral("<TH WIDTH=10%% ID=d>%c</TH>"), {Texto(TCol[i])});
    return html + QStringLiteral("</TR>\r\n") + FilaEspacioHTML(columnas);
}

QString TLModPre::DetalleHTML()
{
    QString html = FormatoHTML(QStringLiteral("<TR%s><TD>%s</TD><TD>%s</TD>"),
                               {ClaseFila(), Texto(Codigo), Texto(Concepto)});
    // Columnas switches heading and detail labels off together, so each row has as many cells as
    // the heading.
    for (int i = 0; i < 4; ++i)
        if (Col[i]->enabled)
            html += FormatoHTML(QStringLiteral("<TD ID=d>%s</TD>"), {Texto(Col[i])});
    return html + QStringLiteral("</TR>");
}

// ---- The dialog ----

TVModPre::TVModPre(QWidget *parent) : TVDialogoListado(parent, QStringLiteral("&Líneas resaltadas"))
{
    setObjectName(QStringLiteral("VModPre"));
    setWindowTitle(QStringLiteral("Modificación automática de precios"));
    BtnVisualizar->setText(QStringLiteral("&Visualizar simulacro"));
    BtnImprimir->setText(QStringLiteral("&Imprimir simulacro"));
    BtnPublicar->setText(QStringLiteral("&Publicar simulacro"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);

    auto *fila = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("Po&rcentaje"), Cuerpo);
    EditNum1 = new TEditNum(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    EditNum1->setUnidades(QStringLiteral("%"));
    // A zero percentage is incomplete, so a new dialog starts with BtnFijar disabled.
    EditNum1->setValor(0);
    rotulo->setBuddy(EditNum1);
    fila->addWidget(rotulo);
    fila->addWidget(EditNum1);
    fila->addStretch(1);
    principal->addLayout(fila);

    auto *proveedores = new QGroupBox(Cuerpo);
    auto *lp = new QGridLayout(proveedores);
    RadioTodosP = new QRadioButton(QStringLiteral("&Todos los proveedores"), proveedores);
    RadioUnProveedor = new QRadioButton(QStringLiteral("&Un proveedor"), proveedores);
    RadioTodosP->setChecked(true);
    EditProveedor = new TEditBase(proveedores);
    EditProveedor->setObjectName(QStringLiteral("EditProveedor"));
    EditProveedor->setMaxLength(40);
    RBase1 = new TRBase(proveedores);
    RBase1->setArchivo(arProveedores);
    // The lookup hands back NOMBRE rather than the code, because the selection goes by the
    // supplier's name.
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(EditProveedor);
    lp->addWidget(RadioTodosP, 0, 0, 1, 3);
    lp->addWidget(RadioUnProveedor, 1, 0);
    lp->addWidget(EditProveedor, 1, 1);
    lp->addWidget(RBase1, 1, 2);
    lp->setColumnStretch(1, 1);
    principal->addWidget(proveedores);

    auto *familias = new QGroupBox(Cuerpo);
    auto *lf = new QGridLayout(familias);
    RadioTodasF = new QRadioButton(QStringLiteral("T&odas las familias"), familias);
    RadioUnaFamilia = new QRadioButton(QStringLiteral("U&na familia"), familias);
    RadioTodasF->setChecked(true);
    EditFamilia = new QComboBox(familias);
    EditFamilia->setObjectName(QStringLiteral("EditFamilia"));
    EditFamilia->setEditable(true);
    // A family typed by hand is used as text but does not join the list.
    EditFamilia->setInsertPolicy(QComboBox::NoInsert);
    EditFamilia->lineEdit()->setMaxLength(20);
    lf->addWidget(RadioTodasF, 0, 0, 1, 2);
    lf->addWidget(RadioUnaFamilia, 1, 0);
    lf->addWidget(EditFamilia, 1, 1);
    lf->setColumnStretch(1, 1);
    principal->addWidget(familias);

    auto *abajo = new QHBoxLayout;
    auto *tarifas = new QGroupBox(QStringLiteral("Tarifas afectadas por el porcentaje"), Cuerpo);
    auto *lt = new QGridLayout(tarifas);
    const char *const textos[4] = {"Tarifa de &compra", "Tarifa &1", "Tarifa &2", "Tarifa &3"};
    for (int i = 0; i < 4; ++i) {
        CheckBox[i] = new QCheckBox(QString::fromUtf8(textos[i]), tarifas);
        CheckBox[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        lt->addWidget(CheckBox[i], i / 2, i % 2);
        connect(CheckBox[i], &QCheckBox::toggled, this, &TVModPre::ValidaModPre);
    }
    abajo->addWidget(tarifas, 1);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(CheckLineas);
    derecha->addStretch(1);
    BtnFijar = new QPushButton(QStringLiteral("&Fijar los cambios"), Cuerpo);
    BtnFijar->setObjectName(QStringLiteral("BtnFijar"));
    // Keeps Enter from picking this button as the dialog's default, since it writes prices.
    BtnFijar->setAutoDefault(false);
    derecha->addWidget(BtnFijar);
    abajo->addLayout(derecha);
    principal->addLayout(abajo);

    // Joined once BtnFijar exists, because the callback of radios_ is ValidaModPre, which enables
    // or disables that button.
    radios_.Unir(RadioTodosP, RadioUnProveedor, EditProveedor);
    radios_.Unir(RadioTodasF, RadioUnaFamilia, EditFamilia);
    radios_.Vigilar(EditNum1);
    // Exceptions are shown here because they must not pass through Qt's event loop. The dialog
    // closes after success, refusal or failure alike.
    connect(BtnFijar, &QPushButton::clicked, this, [this] {
        try {
            Fijar();
        } catch (...) {
            MostrarFallo();
        }
        accept();
    });
    FijarTamanoDiseno(QSize(520, 360));
    // Comes last because it reads the controls created above.
    ValidaModPre();
}

TCambioPrecios TVModPre::Cambio() const
{
    TCambioPrecios c;
    // Reads the text in the box, so the percentage is the one on screen.
    c.Porcentaje = TextoAReal(EditNum1->text());
    c.TodosProveedores = !RadioUnProveedor->isChecked();
    c.TodasFamilias = !RadioUnaFamilia->isChecked();
    c.NombreProveedor = EditProveedor->text().trimmed();
    // Seleccion applies FamiliaSeleccion again; applying it here too makes the listing's
    // parameters quote the family in that same form.
    c.NombreFamilia = FamiliaSeleccion(EditFamilia->currentText().trimmed());
    for (int i = 0; i < 4; ++i)
        c.Cambiar[i] = CheckBox[i]->isChecked();
    return c;
}

bool TVModPre::Completo() const { return Cambio().Completo(); }

void TVModPre::ValidaModPre()
{
    // Valida looks after the base dialog's buttons; BtnFijar belongs to this class and needs its
    // own line.
    Valida();
    BtnFijar->setEnabled(Completo());
}

void TVModPre::AlMostrar()
{
    // Refilling the list changes the text in the box, so what the user had is kept and put back
    // afterwards.
    const QString familia = EditFamilia->currentText();
    EditFamilia->clear();
    EditFamilia->addItems(ListaFamilias);
    EditFamilia->setEditText(familia);
    EditNum1->setFocus();
    ValidaModPre();
}

std::unique_ptr<TListado> TVModPre::CrearListado()
{
    auto l = std::make_unique<TLModPre>();
    // A copy taken now: later changes in the controls do not reach a listing already created.
    l->Cambio = Cambio();
    l->Moneda = moEuros;
    l->LineasResaltadas = CheckLineas->isChecked();
    return l;
}

QString TVModPre::Pregunta()
{
    return QStringLiteral("Antes de fijar los cambios recomendamos comprobarlos\rcon un simulacro "
                          "de los que esta misma ventana ofrece.\r\r¿Está seguro de querer fijar "
                          "los nuevos precios?");
}

void TVModPre::Fijar()
{
    // Completeness is tested first, so an incomplete change is never put to the user for
    // confirmation.
    if (!Completo() || !Confirmar(Pregunta()))
        return;
    int n = 0;
    {
        // The block ends the wait cursor before a message can appear. If FijarPrecios throws, the
        // refresh is skipped and the exception goes on to the button's handler.
        TCursorEspera espera;
        n = FijarPrecios(Cambio());
        // Refreshes the articles window only if there is one, so that it shows the new prices.
        if (TVArticulos *v = VentanaArticulos())
            v->Actualizar();
    }
    if (n == 0)
        MostrarError(QStringLiteral("No hay artículos con esas características."));
}

void RegistrarModPre()
{
    // Each call of the factory makes a new dialog, which a non-null parent owns and deletes.
    RegistrarDialogo(QStringLiteral("ModPre1"),
                     [](QWidget *propietario) { return new TVModPre(propietario); });
}
